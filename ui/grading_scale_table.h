// The grading scale that the window's picture shows, as text: the one table that the picture is drawn from and
// that a screen reader is read.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// One column's header, on the lines it takes in the picture.
struct GradingScaleHeader {
    std::array<std::u16string_view, 2> lines; // an empty second line: the header stands on one
};

inline constexpr std::array<GradingScaleHeader, 4> gradingScaleHeaders{{
    {{u"Marks in", u"Percentage"}},
    {{u"Letter Grade", u""}},
    {{u"Numeric Value of", u"Grade"}},
    {{u"Category of", u"Performance"}},
}};

// The body, row by row; an empty text leaves its cell blank.
using GradingScaleRow = std::array<std::u16string_view, gradingScaleHeaders.size()>;

inline constexpr std::array<GradingScaleRow, 12> gradingScaleRows{{
    {u"85 and above", u"A+", u"4.00", u"Exceptional"},
    {u"80-84", u"A", u"3.70", u"Outstanding"},
    {u"75-79", u"B+", u"3.40", u"Excellent"},
    {u"70-74", u"B", u"3.00", u"Very Good"},
    {u"65-69", u"B-", u"2.50", u"Good"},
    {u"60-64", u"C+", u"2.00", u"Average"},
    {u"55-59", u"C", u"1.50", u"Satisfactory"},
    {u"50-54", u"D", u"1.00", u"Pass"},
    {u"49 and below", u"F", u"0.00", u"Fail"},
    {u"", u"W", u"", u"Withdrawal"},
    {u"", u"I", u"", u"Incomplete"},
    {u"", u"SA", u"", u"Short Attendance"},
}};

namespace gradingScaleText {

// Text made at compile time, in a buffer of a fixed size.
struct Text {
    std::array<char16_t, 1024> chars{};
    std::size_t size = 0;

    constexpr void append(std::u16string_view text)
    {
        for (const char16_t c : text) {
            chars.at(size++) = c;
        }
    }
    constexpr std::u16string_view view() const { return {chars.data(), size}; }
};

// "Grading scale. Marks in Percentage, Letter Grade, ...: 85 and above, A+, 4.00, Exceptional; ...; SA, Short
// Attendance." Blank cells are left out.
constexpr Text describe()
{
    Text text;
    text.append(u"Grading scale. ");
    for (std::size_t column = 0; column < gradingScaleHeaders.size(); ++column) {
        const auto &[first, second] = gradingScaleHeaders[column].lines;
        text.append(column == 0 ? u"" : u", ");
        text.append(first);
        if (!second.empty()) {
            text.append(u" ");
            text.append(second);
        }
    }
    text.append(u": ");
    for (std::size_t row = 0; row < gradingScaleRows.size(); ++row) {
        text.append(row == 0 ? u"" : u"; ");
        bool first = true;
        for (const std::u16string_view cell : gradingScaleRows[row]) {
            if (!cell.empty()) {
                text.append(first ? u"" : u", ");
                text.append(cell);
                first = false;
            }
        }
    }
    text.append(u".");
    return text;
}

inline constexpr Text description = describe();

} // namespace gradingScaleText

// The whole table in one sentence, for a screen reader.
inline constexpr std::u16string_view gradingScaleDescription = gradingScaleText::description.view();
