// The window's tables, checked without Qt for transcription slips.
#include "logic/field_id.h"
#include "ui/form1_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>
#include <string>

namespace {

// A name the table lacks ends the test with that name.
const ControlDescriptor &control(std::string_view name)
{
    const auto it = std::find_if(form1Controls.begin(), form1Controls.end(),
                                 [&](const ControlDescriptor &c) { return c.name == name; });
    if (it == form1Controls.end()) {
        throw std::out_of_range("no control named " + std::string(name));
    }
    return *it;
}

// Each control is of the kind its name says: "Label" and the totals' captions tc, gp and gpa are labels,
// "Picture" a picture box, f the frame; the text boxes are known by their fields and the buttons by their
// commands (below).
TEST(Form1Layout, SeventyEightUniquelyNamedControlsEachOfTheKindItsNameSays)
{
    std::set<std::string_view> names;
    for (const ControlDescriptor &c : form1Controls) {
        EXPECT_TRUE(names.insert(c.name).second) << c.name;
        const bool label = c.name.starts_with("Label") || c.name == "tc" || c.name == "gp" || c.name == "gpa";
        EXPECT_EQ(c.kind == ControlKind::Label, label) << c.name;
        EXPECT_EQ(c.kind == ControlKind::PictureBox, c.name.starts_with("Picture")) << c.name;
        EXPECT_EQ(c.kind == ControlKind::Frame, c.name == "f") << c.name;
    }
    EXPECT_EQ(names.size(), 78u);
}

// The window is built in one walk through the table, which needs a container made before what it holds.
TEST(Form1Layout, EveryContainerComesBeforeWhatItHolds)
{
    std::set<std::string_view> seen;
    for (const ControlDescriptor &c : form1Controls) {
        if (!c.parent.empty()) {
            EXPECT_TRUE(seen.contains(c.parent)) << c.name << " comes before its container " << c.parent;
            EXPECT_EQ(control(c.parent).kind, ControlKind::Frame) << c.name;
        }
        seen.insert(c.name);
    }
}

TEST(Form1Layout, TabIndexesArePermutationOfZeroToSeventySeven)
{
    std::set<int> indexes;
    for (const ControlDescriptor &c : form1Controls) {
        indexes.insert(c.tabIndex);
    }
    EXPECT_EQ(indexes.size(), 78u);
    EXPECT_EQ(*indexes.begin(), 0);
    EXPECT_EQ(*indexes.rbegin(), 77);
}

TEST(Form1Layout, OneTextBoxPerFieldInRowOrder)
{
    for (const FieldId field : allFields) {
        const ControlDescriptor &box = control(fieldName(field));
        EXPECT_EQ(box.kind, ControlKind::TextBox) << fieldName(field);
        EXPECT_EQ(box.field, field) << fieldName(field);
    }
    for (const ControlDescriptor &c : form1Controls) {
        EXPECT_EQ(c.field.has_value(), c.kind == ControlKind::TextBox) << c.name;
    }
    for (int n = 1; n <= rowCount; ++n) {
        SCOPED_TRACE(n);
        const ControlDescriptor &grade = control(fieldName(courseRow(n).grade));
        const ControlDescriptor &hours = control(fieldName(courseRow(n).hours));
        const ControlDescriptor &cell = control(fieldName(courseRow(n).points));
        EXPECT_EQ(grade.y, 1080 + 480 * (n - 1));
        EXPECT_EQ(hours.y, grade.y);
        EXPECT_EQ(cell.y + 960, grade.y); // the frame's client area starts at y 960
        EXPECT_EQ(cell.parent, "f");
        EXPECT_EQ(grade.tabIndex, 2 * n - 1);
        EXPECT_EQ(hours.tabIndex, 2 * n);
        EXPECT_EQ(grade.row, n);
    }
}

// Each column's controls stand where the column puts them in their row: found by row and caption, as a reader of
// the window's description finds them.
TEST(Form1Layout, EachColumnStandsInItsRow)
{
    struct Place {
        int x, y, width, height;
    };
    const auto placeOf = [](const ControlDescriptor &c) { return Place{c.x, c.y, c.width, c.height}; };
    const auto same = [](Place a, Place b) {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    };
    const ControlDescriptor &frame = control("f");
    for (int n = 1; n <= rowCount; ++n) {
        SCOPED_TRACE(n);
        const int y = 1080 + 480 * (n - 1);
        std::map<std::u16string_view, Place> labels;
        for (const ControlDescriptor &c : form1Controls) {
            if (c.row == n && c.kind == ControlKind::Label) {
                labels.emplace(c.caption, placeOf(c));
            }
        }
        std::u16string number; // "1." to "10."
        for (const char digit : std::to_string(n)) {
            number += char16_t(digit);
        }
        number += u'.';
        ASSERT_EQ(labels.size(), 3u);
        EXPECT_TRUE(same(labels.at(number), n == 10 ? Place{240, y, 330, 285} : Place{360, y, 195, 285}));
        EXPECT_TRUE(same(labels.at(u"*"), {2040, y, 105, 330}));
        // The "=" of rows 8 to 10 stands level with its row, the others 120 twips lower.
        EXPECT_TRUE(same(labels.at(u"="), {3480, n <= 7 ? y + 120 : y, 135, 285}));
        EXPECT_TRUE(same(placeOf(control(fieldName(courseRow(n).grade))), {840, y, 855, 300}));
        EXPECT_TRUE(same(placeOf(control(fieldName(courseRow(n).hours))), {2400, y, 855, 300}));
        // The cells lie in the frame, at 3960 and the row's y in the window.
        const ControlDescriptor &cell = control(fieldName(courseRow(n).points));
        EXPECT_TRUE(same(placeOf(cell), {120, 120 + 480 * (n - 1), 855, 300}));
        EXPECT_EQ(frame.x + cell.x, 3960);
        EXPECT_EQ(frame.y + cell.y, y);
    }
}

// How the other controls meet, as the window's description states it.
TEST(Form1Layout, TheOtherControlsMeetAsDescribed)
{
    // The buttons at the bottom-left corner, each overlapping its neighbour by 15 twips.
    EXPECT_EQ(control("btn_ok").x, 0);
    EXPECT_EQ(control("Command1").x, control("btn_ok").x + control("btn_ok").width - 15);
    EXPECT_EQ(control("btn_exit").x, control("Command1").x + control("Command1").width - 15);
    // gp reaches 135 twips under tbx_gp; Label34 495 under Picture2, 15 under Picture1 and under the frame.
    EXPECT_EQ(control("gp").x + control("gp").width - control("tbx_gp").x, 135);
    EXPECT_EQ(control("Label34").x + control("Label34").width - control("Picture2").x, 495);
    EXPECT_EQ(control("Label34").y + control("Label34").height - control("Picture1").y, 15);
    EXPECT_EQ(control("f").x + control("f").width - control("Label34").x, 15);
    // The totals and their captions stand in one line under the rows.
    for (const std::string_view name : {"tc", "tbx_ch", "gp", "tbx_gp", "gpa", "tbx_gpa"}) {
        EXPECT_EQ(control(name).y, 5880) << name;
    }
}

TEST(Form1Layout, EveryPlaceIsWholePixelsAndTheEdgesMeetAsDrawn)
{
    for (const ControlDescriptor &c : form1Controls) {
        EXPECT_EQ(c.x % twipsPerPixel, 0) << c.name;
        EXPECT_EQ(c.y % twipsPerPixel, 0) << c.name;
        EXPECT_EQ(c.width % twipsPerPixel, 0) << c.name;
        EXPECT_EQ(c.height % twipsPerPixel, 0) << c.name;
    }
    for (const std::string_view button : {"btn_ok", "Command1", "btn_exit"}) {
        EXPECT_EQ(control(button).y + control(button).height, form1Window.height) << button;
    }
    for (const std::string_view name : {"Picture1", "Picture2", "tbx_gpa"}) {
        EXPECT_EQ(control(name).x + control(name).width, form1Window.width - 120) << name;
    }
    EXPECT_EQ(control("Label36").x + control("Label36").width, form1Window.width + 720);
    EXPECT_EQ(form1Window.width / twipsPerPixel, 817);
    EXPECT_EQ(form1Window.height / twipsPerPixel, 465);
}

TEST(Form1Layout, CaptionsAndTheResultGroup)
{
    EXPECT_EQ(control("Label35").caption, u"Only Enter Your \" Grade \"    and    \"Cradit Hours\"");
    EXPECT_EQ(control("tc").caption, u"Total Cardit hours = ");
    EXPECT_EQ(control("gp").caption, u"Total Grade Points = ");
    EXPECT_EQ(control("btn_ok").caption, u"&OK");
    EXPECT_EQ(control("btn_exit").caption, u"E&xit");
    EXPECT_EQ(control("Label4").caption, u"10.");
    EXPECT_EQ(control("Label1").caption, u"2.");

    // One default button, and each button runs its own command.
    EXPECT_EQ(control("btn_ok").command, Command::Calculate);
    EXPECT_EQ(control("Command1").command, Command::Reset);
    EXPECT_EQ(control("btn_exit").command, Command::Exit);
    std::set<std::string_view> defaults;
    for (const ControlDescriptor &c : form1Controls) {
        EXPECT_EQ(c.command != Command::None, c.kind == ControlKind::PushButton) << c.name;
        if (c.defaultButton) {
            defaults.insert(c.name);
        }
    }
    EXPECT_EQ(defaults, (std::set<std::string_view>{"btn_ok"}));

    std::set<std::string_view> group;
    for (const ControlDescriptor &c : form1Controls) {
        if (c.resultGroup) {
            group.insert(c.name);
        }
    }
    EXPECT_EQ(group, (std::set<std::string_view>{"f", "tc", "tbx_ch", "gp", "tbx_gp", "gpa", "tbx_gpa"}));
}

} // namespace
