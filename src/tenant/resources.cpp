#include "tenant/resources.h"

#include "sys/host_load.h"

namespace velbrin::tenant {

Resources Resources::read(const Env& env) {
    // One previous sample for the whole process; read only from the main thread.
    static std::optional<CpuSample> previous;
    return read(env, previous);
}

Resources Resources::read(const Env& env, std::optional<CpuSample>& previous) {
    const sys::HostLoad load = sys::readHostLoad(env);
    Resources r;
    if (load.cpu) {
        const CpuSample now{load.cpu->busy, load.cpu->total};
        // Counters that went backwards (a wrap) read 0 for this sample.
        if (previous && previous->total < now.total && previous->busy <= now.busy) {
            r.cpu = static_cast<double>(now.busy - previous->busy) / static_cast<double>(now.total - previous->total);
        }
        previous = now;
    }
    r.memUsed = static_cast<double>(load.memory.used.value_or(0));
    r.memTotal = static_cast<double>(load.memory.total.value_or(0));
    if (load.disk) {
        r.diskUsed = static_cast<double>(load.disk->used);
        r.diskTotal = static_cast<double>(load.disk->total);
    }
    return r;
}

}  // namespace velbrin::tenant
