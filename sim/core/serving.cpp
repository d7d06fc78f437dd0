#include "sim/core/serving.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <atomic>
#include <cstdio>
#include <thread>

namespace velbrin::sim {

int serveUntilSignalled(ServerHost& host, const std::function<void()>& beforeStop, bool exitWithParent) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    // Blocked before the server starts its worker threads, so they inherit the
    // mask and only the waiter below ever takes these signals.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    if (exitWithParent) {
        pid_t parent = ::getppid();
#ifdef __linux__
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
#endif
        if (::getppid() != parent) return 0;  // the parent went before the request took hold
    }

    std::printf("listening on %s\n", host.base().c_str());
    std::fflush(stdout);

    std::atomic<bool> done{false};
    std::thread waiter([&] {
        int sig = 0;
        sigwait(&set, &sig);
        if (done.exchange(true)) return;
        if (beforeStop) beforeStop();
        host.stop();
    });
    host.serve();
    if (!done.exchange(true)) pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    return 0;
}

}  // namespace velbrin::sim
