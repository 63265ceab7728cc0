// The three conversions on any 16-bit text and any double, against the C library's reading and writing.
#include "fuzz_checks.h"
#include "tests/differential/reference.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

namespace {

void checkNumberText(double value)
{
    const NumberText text = numberText(value);
    require(text.view().size() <= NumberText::capacity, "numberText fits its buffer");
    require(text.view() == reference::numberText(value), "numberText agrees with printf");
    if (!std::isfinite(value)) {
        return;
    }
    require(isPlainNumber(text), "numberText writes a plain number");
    require(text.view().back() != u'.'
                && (text.view().size() == 1 || text.view().back() != u'0'
                    || text.view().find(u'.') == std::u16string_view::npos),
            "numberText drops trailing zeros and a trailing full stop");
    require(isPlainNumber(text.view().substr(0, 5)), "numberText cut to a cell is still a number");
    // 15 significant digits survive a reading and a second writing; near the largest double the
    // rounded text already lies beyond it.
    if (std::fabs(value) < 1e308) {
        require(numberText(*strictNumber(text)).view() == text.view(), "numberText reads back to itself");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::u16string text(size / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        text[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
    }

    const double lenient = lenientNumber(text);
    const std::optional<double> strict = strictNumber(text);
    require(!std::isnan(lenient), "lenientNumber gives a number");
    require(sameBits(lenient, reference::lenientNumber(text)), "lenientNumber agrees with strtod");
    const std::optional<double> expected = reference::strictNumber(text);
    require(strict.has_value() == expected.has_value() && (!strict || sameBits(*strict, *expected)),
            "strictNumber agrees with strtod");
    require(!strict || sameBits(*strict, lenient), "what strictNumber accepts reads the same leniently");

    checkNumberText(lenient);
    if (size >= sizeof(double)) {
        double bits = 0;
        std::memcpy(&bits, data, sizeof bits);
        checkNumberText(bits);
        // What calculate does with a grade: times a digit, and over an hour total.
        checkNumberText(lenient * static_cast<double>(data[0] % 10));
        checkNumberText(lenient / static_cast<double>(1 + data[1] % 90));
    }
    return 0;
}
