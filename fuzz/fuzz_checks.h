// What every fuzz target checks, and how it stops on a finding.
#pragma once

#include "logic/numbers.h"
#include "tests/support/plain_number.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

// A broken rule is a finding: libFuzzer keeps the input that caused it.
inline void require(bool holds, const char *rule)
{
    if (!holds) {
        std::fprintf(stderr, "broken: %s\n", rule);
        std::abort();
    }
}

inline bool sameBits(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}
