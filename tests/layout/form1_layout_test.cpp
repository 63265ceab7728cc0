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

TEST(Form1Layout, HoldsSeventyEightUniquelyNamedControlsOfTheRightKinds)
{
    std::set<std::string_view> names;
    std::map<ControlKind, int> kinds;
    for (const ControlDescriptor &c : form1Controls) {
        EXPECT_TRUE(names.insert(c.name).second) << c.name;
        ++kinds[c.kind];
    }
    EXPECT_EQ(names.size(), 78u);
    EXPECT_EQ(kinds[ControlKind::TextBox], 33);
    EXPECT_EQ(kinds[ControlKind::Label], 39);
    EXPECT_EQ(kinds[ControlKind::Frame], 1);
    EXPECT_EQ(kinds[ControlKind::PictureBox], 2);
    EXPECT_EQ(kinds[ControlKind::PushButton], 3);
    for (const ControlDescriptor &c : form1Controls) {
        if (c.kind == ControlKind::Label && c.name != "tc" && c.name != "gp" && c.name != "gpa") {
            EXPECT_EQ(c.name.substr(0, 5), "Label") << c.name;
        }
    }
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
        EXPECT_EQ(cell.y + 960, grade.y);  // the frame's client area starts at y 960
        EXPECT_EQ(cell.parent, "f");
        EXPECT_EQ(grade.tabIndex, 2 * n - 1);
        EXPECT_EQ(hours.tabIndex, 2 * n);
        EXPECT_EQ(grade.row, n);
    }
}

TEST(Form1Layout, PlacesAndSizesFromTheTables)
{
    struct Case {
        std::string_view name;
        int x, y, width, height, tabIndex;
    };
    const Case cases[] = {
        {"Label13", 360, 1080, 195, 285, 42},   {"Label4", 240, 5400, 330, 285, 35},
        {"Label33", 3480, 1200, 135, 285, 62},  {"Label30", 3480, 4080, 135, 285, 59},
        {"Label29", 3480, 4440, 135, 285, 58},  {"Label26", 3480, 5400, 135, 285, 55},
        {"Label16", 2040, 5400, 105, 330, 45},  {"c10", 2400, 5400, 855, 300, 20},
        {"t5", 120, 2040, 855, 300, 72},        {"t6", 120, 2520, 855, 300, 73},
        {"f", 3840, 960, 1095, 4815, 67},       {"Label34", 4920, 1080, 6015, 1095, 27},
        {"Picture2", 10440, 1080, 1695, 1095, 28}, {"Picture1", 4920, 2160, 7215, 3615, 29},
        {"tc", 240, 5880, 1815, 255, 0},        {"tbx_gpa", 9960, 5880, 2175, 375, 32},
        {"Command1", 1320, 6480, 1335, 495, 22}, {"Label36", 4200, 6600, 8775, 375, 64},
    };
    for (const Case &c : cases) {
        const ControlDescriptor &d = control(c.name);
        EXPECT_EQ(d.x, c.x) << c.name;
        EXPECT_EQ(d.y, c.y) << c.name;
        EXPECT_EQ(d.width, c.width) << c.name;
        EXPECT_EQ(d.height, c.height) << c.name;
        EXPECT_EQ(d.tabIndex, c.tabIndex) << c.name;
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
    EXPECT_EQ(form1Window.title, u"Ostrevin \"GPA\" Calculation System");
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
