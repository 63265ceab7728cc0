// The only conversions between field texts and numbers.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The number at the start of the text after leading blanks (an optional sign, then digits with at
// most one full stop); 0 when there is none. Never fails.
double lenientNumber(std::u16string_view text);

// The number that the text holds between leading and trailing blanks, or nothing when the text
// holds anything else.
std::optional<double> strictNumber(std::u16string_view text);

// The text of a number, kept on the stack so writing a field allocates nothing.
class NumberText {
public:
    // Plain notation of any finite double: 309 integer digits or "0." and 323 zeros before 15
    // digits, with a sign.
    static constexpr std::size_t capacity = 345;

    std::u16string_view view() const { return {m_chars.data(), m_size}; }
    operator std::u16string_view() const { return view(); }

private:
    friend NumberText numberText(double value);
    std::array<char16_t, capacity> m_chars{};
    std::size_t m_size = 0;
};

// The value rounded to 15 significant digits (to nearest, ties to even), in plain decimal notation
// with no trailing zeros; zero, negative zero too, is "0". "inf", "-inf" and "nan" for the others.
NumberText numberText(double value);
