// The reference conversions read the rules afresh and leave the number itself to strtod_l and snprintf,
// so they share no code and no library path with from_chars and to_chars.
#include "tests/differential/reference.h"

#include "tests/differential/c_decimal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace reference {
namespace {

bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t';
}

bool isAsciiDigit(char16_t c)
{
    return c >= 0x30 && c <= 0x39;
}

// The C library reads the decimal number, whatever locale the process may have chosen.
double readDecimal(const std::string &number)
{
    char *end = nullptr;
    const double value = cDecimal(number.c_str(), &end);
    if (end != number.c_str() + number.size()) {
        std::abort(); // the scanner handed over something that is no plain decimal
    }
    return value;
}

// Sign and number as ASCII: only units already known to be ASCII are narrowed.
struct Candidate {
    std::string ascii;
    std::size_t digits = 0;
    std::size_t points = 0;
};

// Takes an optional sign at `pos`, then units while they are digits or the first full stop.
Candidate takeNumber(std::u16string_view text, std::size_t &pos)
{
    Candidate candidate;
    if (pos < text.size() && (text[pos] == u'-' || text[pos] == u'+')) {
        candidate.ascii.push_back(static_cast<char>(text[pos]));
        ++pos;
    }
    while (pos < text.size()) {
        const char16_t c = text[pos];
        if (isAsciiDigit(c)) {
            ++candidate.digits;
        } else if (c == u'.' && candidate.points == 0) {
            ++candidate.points;
        } else {
            break;
        }
        candidate.ascii.push_back(static_cast<char>(c));
        ++pos;
    }
    return candidate;
}

} // namespace

double lenientNumber(std::u16string_view text)
{
    std::size_t pos = 0;
    while (pos < text.size() && isBlank(text[pos])) {
        ++pos;
    }
    const Candidate candidate = takeNumber(text, pos);
    if (candidate.digits == 0) {
        return 0.0;
    }
    return readDecimal(candidate.ascii);
}

std::optional<double> strictNumber(std::u16string_view text)
{
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    std::size_t pos = 0;
    const Candidate candidate = takeNumber(text, pos);
    if (candidate.digits == 0 || pos != text.size()) {
        return std::nullopt;
    }
    return readDecimal(candidate.ascii);
}

std::u16string numberText(double value)
{
    if (std::isnan(value)) {
        return u"nan";
    }
    if (std::isinf(value)) {
        return value < 0 ? u"-inf" : u"inf";
    }
    if (value == 0) {
        return u"0";
    }
    // The decimal exponent after rounding to 15 digits, as printf rounds: to nearest, ties to even.
    std::array<char, 32> scientific{};
    std::snprintf(scientific.data(), scientific.size(), "%.14e", value);
    const std::string_view sci(scientific.data());
    const int exponent = std::atoi(sci.data() + sci.find('e') + 1);

    std::string plain;
    if (exponent <= 14) {
        // Fixed notation with as many decimals as leave 15 significant digits.
        std::array<char, 400> fixed{};
        std::snprintf(fixed.data(), fixed.size(), "%.*f", 14 - exponent, value);
        plain = fixed.data();
        if (plain.find('.') != std::string::npos) {
            plain.erase(plain.find_last_not_of('0') + 1);
            if (plain.back() == '.') {
                plain.pop_back();
            }
        }
    } else {
        // Beyond 15 integer digits %f would print the exact binary value; pad the rounded digits.
        if (value < 0) {
            plain = "-";
        }
        const std::size_t first = value < 0 ? 1 : 0;
        plain += sci.substr(first, 1);
        plain += sci.substr(first + 2, 14);
        plain.append(static_cast<std::size_t>(exponent) - 14, '0');
    }
    return {plain.begin(), plain.end()};
}

std::optional<std::u16string_view> gradePoints(std::u16string_view text)
{
    struct Key {
        std::u16string_view key, points;
    };
    // clang-format off: as the grading scale reads
    static constexpr Key keys[] = {
        {u"A+", u"4"}, {u"A", u"3.7"}, {u"B+", u"3.4"}, {u"B", u"3"}, {u"B-", u"2.5"}, {u"C+", u"2"},
        {u"C", u"1.5"}, {u"D", u"1"}, {u"F", u"0"},
        {u"a+", u"4"}, {u"a", u"3.7"}, {u"b+", u"3.4"}, {u"b", u"3"}, {u"b-", u"2.5"}, {u"c+", u"2"},
        {u"c", u"1.5"}, {u"d", u"1"}, {u"f", u"0"},
    };
    // clang-format on
    for (const Key &k : keys) {
        if (k.key == text) {
            return k.points;
        }
    }
    return std::nullopt;
}

std::u16string cut(std::u16string_view text, std::size_t limit)
{
    return std::u16string(text.substr(0, std::min(limit, text.size())));
}

std::string describe(std::u16string_view text)
{
    std::string out = "u\"";
    for (const char16_t c : text) {
        if (c >= 0x20 && c < 0x7F && c != u'"' && c != u'\\') {
            out.push_back(static_cast<char>(c));
        } else {
            std::array<char, 8> escaped{};
            std::snprintf(escaped.data(), escaped.size(), "\\u%04X", static_cast<unsigned>(c));
            out += escaped.data();
        }
    }
    return out + "\"";
}

std::string describe(double value)
{
    std::array<char, 40> text{};
    std::snprintf(text.data(), text.size(), "%.17g (%a)", value, value);
    return text.data();
}

} // namespace reference
