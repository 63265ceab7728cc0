// Reference conversions for the differential tests (strtod and printf in the "C" locale), the grade table
// written out again, and printable forms of texts and doubles.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace reference {

// The number at the start of the text after leading blanks, or 0.
double lenientNumber(std::u16string_view text);

// The number between leading and trailing blanks, or nothing.
std::optional<double> strictNumber(std::u16string_view text);

// 15 significant digits, ties to even, plain notation, no trailing zeros; "0" for both zeros.
std::u16string numberText(double value);

// The grade-point text of one of the 18 grade keys, or nothing.
std::optional<std::u16string_view> gradePoints(std::u16string_view text);

// The text as a field of the given limit keeps it.
std::u16string cut(std::u16string_view text, std::size_t limit);

// Printable forms for failure messages: escapes every unit outside printable ASCII; all 17 digits.
std::string describe(std::u16string_view text);
std::string describe(double value);

} // namespace reference
