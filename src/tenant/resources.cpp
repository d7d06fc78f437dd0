/*
 * Samples host load into a Resources value and compares samples by their displayed whole
 * percentages; the CPU share needs the previous tick counters, which the caller holds.
 */
#include "tenant/resources.h"

#include <cmath>

#include "sys/host_load.h"

namespace velbrin::tenant {

namespace {
long long percent(double used, double total) {
    return total > 0 ? std::llround(used / total * 100) : 0;
}
}  // namespace

bool Resources::readsAs(const Resources& o) const {
    // Compared after rounding: CPU 0.421 and 0.424 both read 42 and match, while 0.424 and 0.426
    // do not.
    return std::llround(cpu * 100) == std::llround(o.cpu * 100) &&
           percent(memUsed, memTotal) == percent(o.memUsed, o.memTotal) &&
           percent(diskUsed, diskTotal) == percent(o.diskUsed, o.diskTotal);
}

Resources Resources::read(const Env& env, std::optional<CpuSample>& previous) {
    const sys::HostLoad load = sys::readHostLoad(env);
    Resources r;
    if (load.cpu) {
        const CpuSample now{load.cpu->busy, load.cpu->total};
        // Counters that went backwards (a wrap) read 0 for this sample.
        if (previous && previous->total < now.total && previous->busy <= now.busy) {
            // The strict check on total keeps the divisor positive. The first call, with no
            // previous sample, leaves CPU at 0 but stores the counters.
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
