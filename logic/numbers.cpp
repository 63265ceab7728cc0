// Text to number and back, in plain decimal notation with the full stop in every locale.
#include "logic/numbers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace {

constexpr std::u16string_view blanks = u" \t";

constexpr bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// An optional sign, then the longest run of digits and full stops holding at most one full stop.
struct ScannedNumber {
    bool negative = false;
    std::u16string_view run;
    std::size_t digits = 0;
    std::size_t end = 0;
};

ScannedNumber scanNumber(std::u16string_view text)
{
    ScannedNumber number;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        number.negative = text[i] == u'-';
        ++i;
    }
    const std::size_t start = i;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (isDigit(text[i])) {
            ++number.digits;
        } else if (text[i] == u'.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    number.run = text.substr(start, i - start);
    number.end = i;
    return number;
}

// The double nearest to the scanned number. from_chars reads 8-bit text and would also take
// "inf", "nan" or an exponent, so it is handed only the run the scanner has checked.
double decimalValue(const ScannedNumber &number)
{
    const std::string narrow(number.run.begin(), number.run.end());
    double value = 0;
    const std::from_chars_result result = std::from_chars(narrow.data(), narrow.data() + narrow.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // Hundreds of digits: above the largest double when the whole part is not zero, else below the smallest.
        const std::size_t significant = narrow.find_first_not_of('0');
        value = narrow[significant] != '.' ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return number.negative ? -value : value;
}

} // namespace

double lenientNumber(std::u16string_view text)
{
    const std::size_t start = std::min(text.find_first_not_of(blanks), text.size());
    const ScannedNumber number = scanNumber(text.substr(start));
    return number.digits > 0 ? decimalValue(number) : 0.0;
}

std::optional<double> strictNumber(std::u16string_view text)
{
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::u16string_view::npos) {
        return std::nullopt;
    }
    const std::u16string_view trimmed = text.substr(first, text.find_last_not_of(blanks) - first + 1);
    const ScannedNumber number = scanNumber(trimmed);
    if (number.digits == 0 || number.end != trimmed.size()) {
        return std::nullopt;
    }
    return decimalValue(number);
}

NumberText numberText(double value)
{
    NumberText text;
    std::size_t size = 0;
    const auto put = [&](char c) { text.m_chars[size++] = static_cast<char16_t>(c); };
    const auto putAll = [&](std::string_view chars) {
        for (const char c : chars) {
            put(c);
        }
    };

    if (std::isnan(value)) {
        putAll("nan");
    } else if (std::isinf(value)) {
        putAll(value < 0 ? "-inf" : "inf");
    } else if (value == 0) {
        put('0');
    } else {
        // "-d.dddddddddddddde-ddd": to_chars rounds to 15 significant digits as printf does.
        std::array<char, 32> scientific{};
        const char *end = std::to_chars(scientific.data(), scientific.data() + scientific.size(), value,
                                        std::chars_format::scientific, 14)
                              .ptr;
        std::string_view chars(scientific.data(), static_cast<std::size_t>(end - scientific.data()));
        if (chars.front() == '-') {
            put('-');
            chars.remove_prefix(1);
        }
        const std::size_t e = chars.find('e');
        std::string digits{chars.substr(0, 1)};
        digits += chars.substr(2, e - 2);
        digits.erase(digits.find_last_not_of('0') + 1);
        int exponent = 0;
        std::from_chars(chars.data() + e + 2, chars.data() + chars.size(), exponent);
        if (chars[e + 1] == '-') {
            exponent = -exponent;
        }

        const auto count = static_cast<int>(digits.size());
        if (exponent >= 0) {
            for (int i = 0; i <= exponent; ++i) {
                put(i < count ? digits[static_cast<std::size_t>(i)] : '0');
            }
            if (count > exponent + 1) {
                put('.');
                putAll(std::string_view(digits).substr(static_cast<std::size_t>(exponent) + 1));
            }
        } else {
            putAll("0.");
            for (int i = -1; i > exponent; --i) {
                put('0');
            }
            putAll(digits);
        }
    }
    text.m_size = size;
    return text;
}
