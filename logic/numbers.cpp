// Text to number and back, in plain decimal notation with the full stop in every locale.
#include "logic/numbers.h"

#include <algorithm>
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
    std::array<char, NumberText::capacity> chars{};
    char *const first = chars.data();
    char *const last = first + chars.size();
    char *end = first;
    const auto putAll = [&](std::string_view part) { end = std::copy(part.begin(), part.end(), end); };

    if (std::isnan(value)) {
        putAll("nan");
    } else if (std::isinf(value)) {
        putAll(value < 0 ? "-inf" : "inf");
    } else if (value == 0) {
        putAll("0");
    } else {
        // "-d.dddddddddddddde-ddd": the decimal exponent once the value is rounded to 15 significant digits,
        // a carry into a new digit included.
        std::array<char, 32> scientific{};
        const std::to_chars_result written = std::to_chars(scientific.data(), scientific.data() + scientific.size(),
                                                           value, std::chars_format::scientific, 14);
        const std::string_view rounded(scientific.data(), static_cast<std::size_t>(written.ptr - scientific.data()));
        const std::size_t e = rounded.find('e');
        int exponent = 0;
        std::from_chars(rounded.data() + e + (rounded[e + 1] == '+' ? 2 : 1), rounded.data() + rounded.size(),
                        exponent);

        if (exponent <= 14) {
            // Rounding to 14 - exponent decimals rounds at the same digit as to 15 significant digits; when
            // that carried into a new digit, one decimal fewer gives the same power of ten.
            end = std::to_chars(first, last, value, std::chars_format::fixed, 14 - exponent).ptr;
            if (exponent < 14) {
                while (end[-1] == '0') {
                    --end;
                }
                if (end[-1] == '.') {
                    --end;
                }
            }
        } else {
            // A whole number of more than 15 digits, which fixed would write in full: the sign and the
            // 15 digits, then zeros.
            const std::size_t point = rounded.find('.');
            putAll(rounded.substr(0, point));
            putAll(rounded.substr(point + 1, 14));
            end = std::fill_n(end, exponent - 14, '0');
        }
    }
    text.m_size = static_cast<std::size_t>(std::copy(first, end, text.m_chars.begin()) - text.m_chars.begin());
    return text;
}
