#include "sys/qt_executor.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace velbrin::sys {

using namespace std::chrono;

namespace {

// Utility priority for slow local work. QThread priorities do nothing under
// Linux's normal scheduler; a thread's nice value does, and every process the
// thread starts inherits it, so the tools a probe runs yield as well.
constexpr int kUtilityNice = 10;

void lowerThisThreadToUtility() {
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, tid);
    if (errno == 0 && nice < kUtilityNice) (void)::setpriority(PRIO_PROCESS, tid, kUtilityNice);
}

// Threads of their own, so no other user of Qt's global pool runs lowered.
// Never destroyed: work may still run while the process ends.
QThreadPool& utilityPool() {
    static auto* pool = new QThreadPool;
    return *pool;
}

}  // namespace

QtExecutor::QtExecutor() : context_(std::make_unique<QObject>()) {}

QtExecutor::~QtExecutor() {
    for (auto& [id, timer] : timers_) delete timer;
}

void QtExecutor::post(std::function<void()> fn) {
    QMetaObject::invokeMethod(context_.get(), std::move(fn), Qt::QueuedConnection);
}

async::TimerId QtExecutor::schedule(async::Duration after, std::function<void()> fn) {
    auto id = nextId_++;
    auto* timer = new QTimer(context_.get());
    timer->setSingleShot(true);
    // Waits of a second or more (polls, countdowns) may fire a little late and
    // be batched with other wake-ups; spinner frames keep their pace.
    timer->setTimerType(after >= std::chrono::seconds(1) ? Qt::CoarseTimer : Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, context_.get(), [this, id, fn = std::move(fn)] {
        auto it = timers_.find(id);
        if (it == timers_.end()) return;
        it->second->deleteLater();
        timers_.erase(it);
        fn();
    });
    timers_[id] = timer;
    timer->start(static_cast<int>(std::clamp<long long>(after.count(), 0, 0x7fffffff)));
    return id;
}

void QtExecutor::cancelTimer(async::TimerId id) {
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    it->second->stop();
    it->second->deleteLater();
    timers_.erase(it);
}

void QtExecutor::runInBackground(std::function<void()> work, std::function<void()> done) {
    QPointer<QObject> ctx(context_.get());
    utilityPool().start([work = std::move(work), done = std::move(done), ctx]() mutable {
        lowerThisThreadToUtility();
        work();
        if (ctx) QMetaObject::invokeMethod(ctx, std::move(done), Qt::QueuedConnection);
    });
}

async::WallTime QtExecutor::wallNow() const {
    return time_point_cast<microseconds>(system_clock::now());
}

async::MonoTime QtExecutor::monoNow() const {
    return time_point_cast<async::Duration>(steady_clock::now());
}

void pumpQtEvents(async::Duration max) {
    if (!QCoreApplication::instance()) return;
    if (max.count() <= 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(max.count()), &loop, &QEventLoop::quit);
    loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

}  // namespace velbrin::sys
