// GradePointTable and translateGrades: letter grades into their grade-point texts.
#pragma once

#include "logic/calculator_state.h"

#include <array>
#include <optional>
#include <string_view>

struct GradePointTable {
    struct Grade {
        std::u16string_view upperKey;
        std::u16string_view lowerKey;
        std::u16string_view gradePoints;
    };

    static constexpr std::array<Grade, 9> grades{{
        {u"A+", u"a+", u"4"},
        {u"A", u"a", u"3.7"},
        {u"B+", u"b+", u"3.4"},
        {u"B", u"b", u"3"},
        {u"B-", u"b-", u"2.5"},
        {u"C+", u"c+", u"2"},
        {u"C", u"c", u"1.5"},
        {u"D", u"d", u"1"},
        {u"F", u"f", u"0"},
    }};

    // The grade-point text of the grade one of whose keys equals the text exactly; nothing for any other text.
    static std::optional<std::u16string_view> gradePointText(std::u16string_view text);
};

// Replaces every grade entry tbx1..tbx10 that holds a key by its grade-point text; any other text stays.
void translateGrades(CalculatorState &state);
