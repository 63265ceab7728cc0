// GradePointTable and translateGrades: the 18 keys in every row, and the texts that stay.
#include "logic/grade_translation.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// clang-format off: a key and its other case side by side
const std::vector<std::pair<std::u16string, std::u16string>> keys{
    {u"A+", u"4"}, {u"a+", u"4"}, {u"A", u"3.7"}, {u"a", u"3.7"}, {u"B+", u"3.4"}, {u"b+", u"3.4"},
    {u"B", u"3"}, {u"b", u"3"}, {u"B-", u"2.5"}, {u"b-", u"2.5"}, {u"C+", u"2"}, {u"c+", u"2"},
    {u"C", u"1.5"}, {u"c", u"1.5"}, {u"D", u"1"}, {u"d", u"1"}, {u"F", u"0"}, {u"f", u"0"},
};
// clang-format on

TEST(TranslateGrades, EveryKeyInEveryRowGivesItsGradePointsAndTouchesNothingElse)
{
    // Each key and row pair gets its own state, 18 keys by 10 rows, so a leftover from one pair
    // cannot hide a failure in the next.
    for (const auto &[key, points] : keys) {
        for (int n = 1; n <= rowCount; ++n) {
            // The keys are plain ASCII, so copying them unit by unit into a narrow string loses
            // nothing.
            SCOPED_TRACE(testing::Message() << "row " << n << " key " << std::string(key.begin(), key.end()));
            CalculatorState state;
            state.setText(courseRow(n).grade, key);
            state.setText(FieldId::tbx_gpa, u"3.4");
            const CalculatorState before = state;

            translateGrades(state);

            for (const FieldId field : allFields) {
                // Only the grade of row n may differ from the snapshot. With "B-" in row 4, tbx4
                // becomes "2.5" while the other grades keep their initial "0", which is no key.
                const std::u16string expected = field == courseRow(n).grade ? points : before.text(field);
                EXPECT_EQ(state.text(field), expected) << fieldName(field);
            }
            EXPECT_FALSE(state.resultsVisible());
        }
    }
}

// Different keys in neighbouring rows show up a mix-up of rows, which the test above cannot do
// with one key at a time.
TEST(TranslateGrades, EachRowGetsTheGradePointsOfItsOwnKey)
{
    // Both arrays are read at n - 1 because rows count from 1, so they need at least rowCount
    // items in matching order: row 2 types "a" and expects "3.7".
    const std::u16string typed[] = {u"A+", u"a", u"B+", u"b", u"B-", u"c+", u"C", u"d", u"F", u"f"};
    const std::u16string expected[] = {u"4", u"3.7", u"3.4", u"3", u"2.5", u"2", u"1.5", u"1", u"0", u"0"};
    CalculatorState state;
    for (int n = 1; n <= rowCount; ++n) {
        state.setText(courseRow(n).grade, typed[n - 1]);
    }
    translateGrades(state);
    for (int n = 1; n <= rowCount; ++n) {
        EXPECT_EQ(state.text(courseRow(n).grade), expected[n - 1]) << "row " << n;
    }

    // A second run finds only grade-point texts, which are no keys.
    translateGrades(state);
    for (int n = 1; n <= rowCount; ++n) {
        EXPECT_EQ(state.text(courseRow(n).grade), expected[n - 1]) << "row " << n;
    }
}

// A key must match the whole text exactly. Nothing is trimmed, no width is folded and no prefix
// counts, so "A-" does not pass for "A". The texts have at most four units, so the grade limit
// does not cut them.
TEST(TranslateGrades, TextsThatAreNoKeyStayAsTyped)
{
    // clang-format off
    const std::u16string unchanged[] = {
        u"0", u"", u"3.5", u"4", u"2.75", u"A-", u"E", u"W", u"I", u"SA", u"AB", u"+A",
        u" A+", u"A+ ", u"a +", u"A\t", u"\uFF21",  // full-width A
        u"C-", u"D+", u"AA",
    };
    // clang-format on
    for (const std::u16string &text : unchanged) {
        CalculatorState state;
        state.setText(FieldId::tbx4, text);
        translateGrades(state);
        EXPECT_EQ(state.text(FieldId::tbx4), text);
        // The table is asked directly as well, since an unchanged field alone does not show that
        // the lookup found nothing.
        EXPECT_FALSE(GradePointTable::gradePointText(text).has_value());
    }
}

// These texts are real keys that fit their fields, so only the choice of field protects them. If
// c3 were translated, "A" would become "3.7", cut to "3".
TEST(TranslateGrades, KeysOutsideTheGradeEntriesStay)
{
    CalculatorState state;
    state.setText(FieldId::c3, u"A");
    state.setText(FieldId::t1, u"B+");
    state.setText(FieldId::tbx_ch, u"A+");
    state.setText(FieldId::tbx_gp, u"F");
    state.setText(FieldId::tbx_gpa, u"b");
    translateGrades(state);
    EXPECT_EQ(state.text(FieldId::c3), u"A");
    EXPECT_EQ(state.text(FieldId::t1), u"B+");
    EXPECT_EQ(state.text(FieldId::tbx_ch), u"A+");
    EXPECT_EQ(state.text(FieldId::tbx_gp), u"F");
    EXPECT_EQ(state.text(FieldId::tbx_gpa), u"b");
}

} // namespace
