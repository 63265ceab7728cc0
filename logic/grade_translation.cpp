// Letter grades into grade-point texts, compared code unit by code unit.
#include "logic/grade_translation.h"

std::optional<std::u16string_view> GradePointTable::gradePointText(std::u16string_view text)
{
    for (const Grade &grade : grades) {
        if (text == grade.upperKey || text == grade.lowerKey) {
            return grade.gradePoints;
        }
    }
    return std::nullopt;
}

// One exact look-up per entry is enough: no grade-point text is itself a key, so an entry once replaced
// can never match again.
void translateGrades(CalculatorState &state)
{
    for (int n = 1; n <= rowCount; ++n) {
        const FieldId grade = courseRow(n).grade;
        if (const auto points = GradePointTable::gradePointText(state.text(grade))) {
            state.setText(grade, *points);
        }
    }
}
