#pragma once
// The CPUs the calling thread may run on, as the program's own count of workers sees them.

#include <sched.h>

#include <vector>

namespace floxwyn::testing {

// Rising; empty when the affinity cannot be read.
inline std::vector<int> allowedCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cpus;
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &set))
                cpus.push_back(cpu);
    return cpus;
}

} // namespace floxwyn::testing
