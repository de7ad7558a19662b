// Timing a call of a few microseconds on a shared, busy machine: when the system takes the
// processor away in the middle of the call (an involuntary switch to another thread), the
// sample holds the other thread's time slice, milliseconds against the call's microseconds, and
// a handful of them in a run move its mean by more than the call costs. Such a sample is taken
// again; everything the call does itself, a voluntary switch (a wait, a sleep) included, counts.
#pragma once
#include <sys/resource.h>

#include <chrono>

namespace oncpu {

inline long involuntarySwitches() {
    rusage u{};
    ::getrusage(RUSAGE_THREAD, &u);
    return u.ru_nivcsw;
}

struct Sample {
    double seconds = 0;
    int retaken = 0;  // samples dropped for a switch in them
};

// Times `call` (the measured call, after which `between` puts things back, untimed) until one
// run of it kept the processor throughout. After `tries` runs the last one is taken as it is, so
// that a call that is always switched out is timed with its switches.
template <typename Call, typename Between>
Sample time(Call&& call, Between&& between, int tries = 20) {
    Sample s;
    for (int t = 1;; ++t) {
        const long before = involuntarySwitches();
        const auto t0 = std::chrono::steady_clock::now();
        call();
        const auto t1 = std::chrono::steady_clock::now();
        const bool switched = involuntarySwitches() != before;
        between();
        s.seconds = std::chrono::duration<double>(t1 - t0).count();
        if (!switched || t == tries) return s;
        ++s.retaken;
    }
}

}  // namespace oncpu
