/*
 * Supplies the real clocks: system-clock UTC for Clock::UtcMicros, steady-clock time and sleeping
 * for MonotonicClock, and the UTC anchor for VirtualClock.
 */
#include "platform/services/Clock.h"

#include <chrono>
#include <thread>

namespace {
uint64_t SteadyMicros() {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

int64_t SystemUtcMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}
}  // namespace

int64_t Clock::UtcMicros() { return SystemUtcMicros(); }

// Anchors the calendar so that UtcMicros at startMicros equals the system time at construction;
// with a start of 5,000,000, utcAtZero_ lies five seconds earlier.
VirtualClock::VirtualClock(uint64_t startMicros, uint64_t stepPerReadMicros)
    : now_(startMicros), stepPerRead_(stepPerReadMicros),
      utcAtZero_(SystemUtcMicros() - static_cast<int64_t>(startMicros)) {}

// Counts from the system's start, as the tick counter always has.
MonotonicClock::MonotonicClock() : start_(0) {}

uint64_t MonotonicClock::NowMicros() { return SteadyMicros() - start_; }

void MonotonicClock::SleepMicros(uint64_t micros) {
    std::this_thread::sleep_for(std::chrono::microseconds(micros));
}
