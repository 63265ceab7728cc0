// Nanoseconds on CLOCK_MONOTONIC, the clock both the meter and the start-up trace stamp their events with.
#pragma once

#include <cstdint>
#include <ctime>

using Nanoseconds = std::int64_t;

inline Nanoseconds now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return Nanoseconds{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}
