// The OK command: every number is read from a field's stored text when a step needs it.
#include "logic/calculate.h"

#include "logic/grade_translation.h"
#include "logic/numbers.h"

#include <cmath>
#include <string>

namespace {

// Reads a text that an earlier step of this command wrote, or already accepted, as a number, so it
// cannot fail; if it ever did, NaN carries the fault to the screen instead of a made-up value.
double checkedNumber(std::u16string_view text)
{
    return strictNumber(text).value_or(std::nan(""));
}

std::u16string hoursMessage(int row)
{
    return u"Credit hours in row " + std::u16string(numberText(row)) + u" must be one digit from 0 to 9.";
}

} // namespace

void calculate(CalculatorState &state, CalculatorView &view)
{
    translateGrades(state);
    state.setResultsVisible(true);

    for (int n = 1; n <= rowCount; ++n) {
        const CourseRow row = courseRow(n);
        const std::optional<double> hours = strictNumber(state.text(row.hours));
        if (!hours) {
            // The later steps need this row's hours; there is no number to put in their place.
            view.showMessage(hoursMessage(n));
            view.focusField(row.hours);
            return;
        }
        const double grade = lenientNumber(state.text(row.grade));
        state.setText(row.points, numberText(grade * *hours));
    }

    // Each sum starts from row 1 read leniently and adds rows 2 to 10 read strictly, the reads the totals have
    // always been made with; for the texts that the loop above accepted or wrote, the two reads agree.
    double points = lenientNumber(state.text(FieldId::t1));
    for (int n = 2; n <= rowCount; ++n) {
        points += checkedNumber(state.text(courseRow(n).points));
    }
    state.setText(FieldId::tbx_gp, numberText(points));

    double hours = lenientNumber(state.text(FieldId::c1));
    for (int n = 2; n <= rowCount; ++n) {
        hours += checkedNumber(state.text(courseRow(n).hours));
    }
    state.setText(FieldId::tbx_ch, numberText(hours));

    if (state.text(FieldId::tbx_ch) != u"0") {
        const double gpa = lenientNumber(state.text(FieldId::tbx_gp)) / checkedNumber(state.text(FieldId::tbx_ch));
        state.setText(FieldId::tbx_gpa, numberText(gpa));
        return;
    }

    view.showMessage(u"Enter Grade and Hours");
    state.clearSheet();
    view.focusField(FieldId::tbx1);
}
