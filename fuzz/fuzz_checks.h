// What every fuzz target checks, and how it stops on a finding.
#pragma once

#include "logic/numbers.h"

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

// A minus sign or none, then digits with at most one full stop and at least one digit, which strictNumber reads.
inline bool isPlainNumber(std::u16string_view text)
{
    std::size_t i = !text.empty() && text.front() == u'-' ? 1 : 0;
    int digits = 0;
    int points = 0;
    for (; i < text.size(); ++i) {
        if (text[i] >= u'0' && text[i] <= u'9') {
            ++digits;
        } else if (text[i] == u'.') {
            ++points;
        } else {
            return false;
        }
    }
    return digits > 0 && points <= 1 && strictNumber(text).has_value();
}
