// The 33 text fields of the sheet: their ids, rows, character limits and names.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// One value per text field, named after the control that shows it.
// clang-format off: a column of the window a line
enum class FieldId : std::uint8_t {
    tbx1, tbx2, tbx3, tbx4, tbx5, tbx6, tbx7, tbx8, tbx9, tbx10,
    c1, c2, c3, c4, c5, c6, c7, c8, c9, c10,
    t1, t2, t3, t4, t5, t6, t7, t8, t9, t10,
    tbx_ch, tbx_gp, tbx_gpa,
};
// clang-format on

inline constexpr std::size_t fieldCount = 33;
inline constexpr int rowCount = 10;

constexpr std::size_t fieldIndex(FieldId field)
{
    return static_cast<std::size_t>(field);
}

inline constexpr std::array<FieldId, fieldCount> allFields = [] {
    std::array<FieldId, fieldCount> fields{};
    for (std::size_t i = 0; i < fieldCount; ++i) {
        fields[i] = static_cast<FieldId>(i);
    }
    return fields;
}();

// The three fields of course row n: grade entry, credit-hours entry and grade-point cell.
struct CourseRow {
    FieldId grade;
    FieldId hours;
    FieldId points;
};

// Rows are numbered 1 to 10.
constexpr CourseRow courseRow(int n)
{
    const auto offset = static_cast<std::uint8_t>(n - 1);
    return {static_cast<FieldId>(fieldIndex(FieldId::tbx1) + offset),
            static_cast<FieldId>(fieldIndex(FieldId::c1) + offset),
            static_cast<FieldId>(fieldIndex(FieldId::t1) + offset)};
}

// The twenty fields the user types into: tbx1..tbx10 and c1..c10.
constexpr bool isEntryField(FieldId field)
{
    return field <= FieldId::c10;
}

// The most characters (16-bit code units) the field holds.
constexpr std::size_t fieldLimit(FieldId field)
{
    if (field <= FieldId::tbx10) {
        return 4;
    }
    if (field <= FieldId::c10) {
        return 1;
    }
    return 5;
}

// The name of the field, which is also the name of its control.
constexpr std::string_view fieldName(FieldId field)
{
    // clang-format off: as the fields above
    constexpr std::array<std::string_view, fieldCount> names{
        "tbx1", "tbx2", "tbx3", "tbx4", "tbx5", "tbx6", "tbx7", "tbx8", "tbx9", "tbx10",
        "c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8", "c9", "c10",
        "t1", "t2", "t3", "t4", "t5", "t6", "t7", "t8", "t9", "t10",
        "tbx_ch", "tbx_gp", "tbx_gpa",
    };
    // clang-format on
    return names[fieldIndex(field)];
}
