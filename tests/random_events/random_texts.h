// Texts a user can type or paste, drawn from a seeded generator: every kind of 16-bit code unit a field can meet.
#pragma once

#include <QString>

#include <array>
#include <cstddef>
#include <random>

using Random = std::mt19937;

// A whole number from low to high, both included.
int uniform(Random &random, int low, int high);

// One of the items, each as likely. The draws of a run come in a fixed order, so a seed replays it.
template <typename T, std::size_t N>
T pick(Random &random, const std::array<T, N> &items)
{
    return items[static_cast<std::size_t>(uniform(random, 0, static_cast<int>(N) - 1))];
}

// True with the given probability.
bool chance(Random &random, double probability);

// Mostly a few units, sometimes tens, rarely thousands.
int randomLength(Random &random);

// About `length` units (a pair or a grade may run one or two past it), of one kind or mixed: digits,
// grades, blanks, control characters, direction marks and joiners, full-width digits, lone surrogates
// of either half, surrogate pairs, combining marks, non-characters and any unit at all.
QString randomText(Random &random, int length);

// Two units: the halves of one character outside the Basic Multilingual Plane.
QString surrogatePair(Random &random);

// 1 MiB of code units (2 MiB of UTF-16), mixed as randomText mixes them.
QString megabyteText(Random &random);

// The text for a log line: printable ASCII as it stands, any other unit as \uXXXX, long texts cut.
QString shownText(const QString &text);
