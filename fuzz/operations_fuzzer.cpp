// Random sequences of the logic's operations on a headless view, with the sheet's rules checked after each.
//
// Input, read from the front: an operation byte, a field byte, and for a text its length byte and units.
// A unit byte below 0x80 is that ASCII character; any other is followed by the unit's two bytes.
#include "fuzz_checks.h"
#include "tests/support/fake_view.h"

#include "logic/calculate.h"
#include "logic/entry_rules.h"

#include <string>

namespace {

// Decodes fuzz bytes into calls on one CalculatorState and one FakeView, and aborts through
// require when a rule of the sheet breaks. Input hands out the bytes; the entry point turns them
// into an operation and a field, runs the operation and compares the outcome with copies taken
// just before it. State and view last for the whole sequence, so an operation meets the texts and
// focus that earlier ones left. A run ends when the bytes are used up or at the first Exit.
class Input {
public:
    Input(const std::uint8_t *data, std::size_t size) : m_data(data), m_size(size) {}

    bool empty() const { return m_pos >= m_size; }
    // Past the end it yields 0, so an input cut short still decodes: a lone last operation byte
    // gets field 0, tbx1.
    std::uint8_t byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }

    // The length byte counts units, not bytes, and is an upper bound of at most 255; the text ends
    // early when the input does.
    std::u16string text()
    {
        std::u16string units;
        const std::size_t length = byte();
        while (units.size() < length && !empty()) {
            const std::uint8_t first = byte();
            if (first < 0x80) {
                units.push_back(first);
            } else {
                // The first byte was only a mark and is dropped. Reading the low byte in its own
                // statement fixes the order of the two reads: 80 3D D8 gives the unit 0xD83D, so
                // half a surrogate pair can occur too.
                const std::uint8_t low = byte();
                units.push_back(static_cast<char16_t>(low | byte() << 8));
            }
        }
        return units;
    }

private:
    const std::uint8_t *m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

enum class Operation { SetText, Click, GotFocus, LostFocus, MoveFocus, Calculate, Reset, Exit };
// Must equal the number of enumerators: a smaller value would leave the last ones undrawn, a
// larger one would give values without a case.
constexpr int operationCount = 8;

bool rowField(FieldId field)
{
    // Rests on the order of FieldId, where the thirty row fields come before tbx_ch, the first of
    // the totals.
    return field < FieldId::tbx_ch;
}

void requireOnlyChanged(const CalculatorState &before, const CalculatorState &after, FieldId field)
{
    for (const FieldId other : allFields) {
        require(other == field || before.text(other) == after.text(other), "a rule touches only its own field");
    }
    require(before.resultsVisible() == after.resultsVisible(), "a rule leaves the result group alone");
}

// The cells and totals that the run wrote; which ones depends on how it ended.
void checkCalculate(const CalculatorState &before, const CalculatorState &state, const FakeView &view,
                    std::size_t messagesBefore, std::optional<FieldId> focusBefore)
{
    require(view.messages.size() <= messagesBefore + 1, "calculate shows at most one message");
    // No new message means that calculate got as far as the GPA. Its two other ways out each show
    // one message, and the text tells them apart below.
    if (view.messages.size() == messagesBefore) {
        for (int n = 1; n <= rowCount; ++n) {
            require(isPlainNumber(state.text(courseRow(n).points)), "every cell is a plain number");
        }
        require(isPlainNumber(state.text(FieldId::tbx_gp)), "the total grade points are a plain number");
        require(isPlainNumber(state.text(FieldId::tbx_ch)), "the total credit hours are a plain number");
        require(isPlainNumber(state.text(FieldId::tbx_gpa)), "the GPA is a plain number");
        require(state.resultsVisible(), "the result group is shown");
        require(view.focused == focusBefore, "the focus stays where it was");

        // OK a second time writes the same texts.
        CalculatorState again = state;
        // The second run works on a copy with a view of its own, so its messages and focus moves
        // stay out of the view being checked.
        FakeView otherView(again, view.focused);
        calculate(again, otherView);
        for (const FieldId field : allFields) {
            require(again.text(field) == state.text(field), "OK twice gives the same texts");
        }
        return;
    }

    const std::u16string &message = view.messages.back();
    // calculate clears the sheet only after the message is dismissed, so the cells it wrote can be
    // seen only in the sheet recorded at the message.
    const FakeView::Sheet &shown = view.sheetsAtMessage.back();
    require(shown.resultsVisible, "the result group is shown while the message is up");
    if (message == u"Enter Grade and Hours") {
        for (int n = 1; n <= rowCount; ++n) {
            require(isPlainNumber(shown.text(courseRow(n).points)), "every cell is a plain number");
            // An hours field holds one unit, which leaves no room for a sign, so entries cannot
            // cancel out to a total of 0.
            require(shown.text(courseRow(n).hours) == u"0", "zero hours means every entry is 0");
        }
        require(isPlainNumber(state.text(FieldId::tbx_gp)), "the total grade points are a plain number");
        require(state.text(FieldId::tbx_ch) == u"0", "the total credit hours are 0");
        require(state.text(FieldId::tbx_gpa) == before.text(FieldId::tbx_gpa), "the GPA is kept");
        for (const FieldId field : allFields) {
            // Focusing tbx1 after the clearing runs the focus-gain rule, which empties its "0". If
            // tbx1 already had the focus, no rule runs and the "0" stays, so both texts are right.
            require(!rowField(field) || state.text(field) == u"0"
                        || (field == FieldId::tbx1 && state.text(field).empty()),
                    "the sheet is cleared");
        }
        require(!state.resultsVisible(), "the result group is hidden");
        require(view.focused == FieldId::tbx1, "tbx1 has the focus");
        return;
    }

    // The row is found by building each row's message anew and comparing; 0 remains when none
    // matches.
    int failing = 0;
    for (int n = 1; n <= rowCount; ++n) {
        if (message == u"Credit hours in row " + std::u16string(numberText(n)) + u" must be one digit from 0 to 9.") {
            failing = n;
        }
    }
    require(failing != 0, "the message is one of the two");
    for (int n = 1; n < failing; ++n) {
        require(strictNumber(state.text(courseRow(n).hours)).has_value(), "the rows before it have hours");
        require(isPlainNumber(state.text(courseRow(n).points)), "every cell written is a plain number");
    }
    // calculate returns before it writes the failing row's cell. With row 4 failing, rows 1 to 3
    // have new cells and rows 4 to 10 keep theirs.
    for (int n = failing; n <= rowCount; ++n) {
        require(state.text(courseRow(n).points) == before.text(courseRow(n).points), "later cells are kept");
    }
    require(!strictNumber(state.text(courseRow(failing).hours)), "the named row's hours are no number");
    for (const FieldId field : {FieldId::tbx_ch, FieldId::tbx_gp, FieldId::tbx_gpa}) {
        // The totals are written only once all ten rows have been accepted.
        require(state.text(field) == before.text(field), "the totals are kept");
    }
    require(view.focused == courseRow(failing).hours, "the named row's hours have the focus");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Input input(data, size);
    CalculatorState state;
    FakeView view(state, FieldId::tbx1);
    // The view is built with tbx1 already focused, so the focus-gain rule that empties its initial
    // "0" has to be run by hand.
    moveFocus(state, std::nullopt, FieldId::tbx1); // the first focus at start-up

    while (!input.empty()) {
        // The remainder makes every byte a valid choice: 13 gives 5, Calculate. The field byte is
        // read even for operations that ignore it.
        const auto operation = static_cast<Operation>(input.byte() % operationCount);
        const auto field = static_cast<FieldId>(input.byte() % fieldCount);
        const CalculatorState before = state;
        const std::size_t messagesBefore = view.messages.size();
        const std::optional<FieldId> focusBefore = view.focused;

        switch (operation) {
        case Operation::SetText:
            // The text may be far longer than the field's limit, which puts setText's cutting to
            // the test of the length check below.
            state.setText(field, input.text());
            break;
        case Operation::Click:
            entryClick(state, field);
            requireOnlyChanged(before, state, field);
            break;
        case Operation::GotFocus:
            entryGotFocus(state, field);
            requireOnlyChanged(before, state, field);
            break;
        case Operation::LostFocus:
            entryLostFocus(state, field);
            requireOnlyChanged(before, state, field);
            break;
        case Operation::MoveFocus:
            // Two fields may change here, the one left and the one entered, so requireOnlyChanged
            // would not fit.
            view.focusField(field);
            break;
        case Operation::Calculate:
            calculate(state, view);
            checkCalculate(before, state, view, messagesBefore, focusBefore);
            break;
        case Operation::Reset:
            resetSheet(state, view);
            require(view.focused == FieldId::tbx1, "Reset focuses tbx1");
            require(!state.resultsVisible(), "Reset hides the result group");
            break;
        case Operation::Exit:
            exitProgram(view);
            require(view.endCount == 1, "Exit ends the program");
            for (const FieldId other : allFields) {
                require(before.text(other) == state.text(other), "Exit writes no field");
            }
            return 0; // no event comes after the end
        }

        require(view.endCount == 0, "only Exit ends the program");
        for (const FieldId checked : allFields) {
            require(state.text(checked).size() <= fieldLimit(checked), "no field is longer than its limit");
        }
    }
    return 0;
}
