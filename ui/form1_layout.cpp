// The window's tables: the ten course rows, the six column templates and the other controls.
#include "ui/form1_layout.h"

#include "ui/grading_scale_table.h"

#include <algorithm>

namespace {

// Builds, at compile time, the one table from which Form1 makes its widgets. Each course row's own
// values are poured into copies of the column templates, the remaining controls are written out in
// full, and expand() joins both into form1Controls. Form1::buildControls then walks that table
// once, front to back, so its order matters: a frame has to be made before a control that names it
// as parent. Positions and sizes stay in the design's units until pixels() converts them. Static
// assertions stop the build if a table names a font family that the window does not keep.
constexpr FontStyle arial(double points)
{
    return {"Arial", points, true};
}
// An alias, so a change to textBoxFont reaches the three text box columns and the two totals, but
// not tbx_gpa, which has arial(9.75).
constexpr FontStyle msSansSerif = textBoxFont;

// The digits run red, green, blue, as in the QRgb that colour() casts to: 0xC0C0FF is 192, 192,
// 255.
constexpr Colour lightBlue = rgb(0xC0C0FF);
constexpr Colour red = rgb(0xFF0000);

// What differs from row to row; row n stands at y(n) = 1080 + 480 (n - 1).
struct RowEntry {
    // The rows below are filled by position, so the members' order here is the order of the
    // table's columns. Two neighbouring integers swapped would still compile.
    std::string_view numberLabel;
    std::u16string_view number;
    // These vary for the sake of "10.", which starts further left and is wider: 240 + 330 ends at
    // 570, close to the 360 + 195 = 555 of the one-digit numbers.
    int numberX, numberWidth, numberTab;
    std::string_view grade;
    // Row n has 2n - 1 here and 2n in hoursTab, so Tab goes from a grade to its hours and on to
    // the next row: 5 and 6 in row 3, then 7 in row 4. The buttons follow from 21.
    int gradeTab;
    std::string_view starLabel;
    // The tab numbers of labels have no effect on the Tab key, as buildControls orders just the
    // widgets that accept focus.
    int starTab;
    std::string_view hours;
    int hoursTab;
    std::string_view equalsLabel;
    // The sign's y is listed, not computed, because its offset from the row is not constant: 120
    // below rowY(n) in rows 1 to 7 (1200 against 1080), level with it in rows 8 to 10 (4440 in
    // both).
    int equalsTab, equalsY;
    std::string_view cell;
    // The cells lie in a disabled frame, so Tab does not stop at them whatever their number.
    int cellTab;
};

// clang-format off: the tables a control a line, as the form lists them
constexpr std::array<RowEntry, rowCount> rows{{
    {"Label13", u"1.", 360, 195, 42, "tbx1", 1, "Label23", 52, "c1", 2, "Label33", 62, 1200, "t1", 77},
    {"Label1", u"2.", 360, 195, 33, "tbx2", 3, "Label14", 43, "c2", 4, "Label24", 53, 1680, "t2", 76},
    {"Label12", u"3.", 360, 195, 41, "tbx3", 5, "Label22", 51, "c3", 6, "Label32", 61, 2160, "t3", 75},
    {"Label11", u"4.", 360, 195, 40, "tbx4", 7, "Label21", 50, "c4", 8, "Label31", 60, 2640, "t4", 74},
    {"Label6", u"5.", 360, 195, 36, "tbx5", 9, "Label17", 46, "c5", 10, "Label27", 56, 3120, "t5", 72},
    {"Label3", u"6.", 360, 195, 34, "tbx6", 11, "Label15", 44, "c6", 12, "Label25", 54, 3600, "t6", 73},
    {"Label10", u"7.", 360, 195, 39, "tbx7", 13, "Label20", 49, "c7", 14, "Label30", 59, 4080, "t7", 71},
    {"Label9", u"8.", 360, 195, 38, "tbx8", 15, "Label19", 48, "c8", 16, "Label29", 58, 4440, "t8", 70},
    {"Label8", u"9.", 360, 195, 37, "tbx9", 17, "Label18", 47, "c9", 18, "Label28", 57, 4920, "t9", 69},
    {"Label4", u"10.", 240, 330, 35, "tbx10", 19, "Label16", 45, "c10", 20, "Label26", 55, 5400, "t10", 68},
}};

// Counts rows from 1. Row 10 stands at 1080 + 4320 = 5400, and its boxes, 300 high, end at 5700,
// above the totals at 5880.
constexpr int rowY(int n)
{
    return 1080 + 480 * (n - 1);
}

// What the controls of each column share.
constexpr ControlDescriptor numberColumn{
    .kind = ControlKind::Label, .height = 285, .font = arial(12), .autoSize = true};
// A text box template is incomplete until place() gives it a field, which buildControl
// dereferences without a check. The %1 becomes the row number, as in "Grade, course 3".
constexpr ControlDescriptor gradeColumn{
    .kind = ControlKind::TextBox, .x = 840, .width = 855, .height = 300, .font = msSansSerif,
    .foreground = windowText, .background = lightBlue, .accessibleName = u"Grade, course %1"};
// autoSize turns word wrap off and no more: the width and height given here are still applied.
constexpr ControlDescriptor starColumn{
    .kind = ControlKind::Label, .x = 2040, .width = 105, .height = 330, .caption = u"*", .font = arial(14.25),
    .autoSize = true};
constexpr ControlDescriptor hoursColumn{
    .kind = ControlKind::TextBox, .x = 2400, .width = 855, .height = 300, .font = msSansSerif,
    .foreground = windowText, .background = lightBlue, .accessibleName = u"Credit hours, course %1"};
constexpr ControlDescriptor equalsColumn{
    .kind = ControlKind::Label, .x = 3480, .width = 135, .height = 285, .caption = u"=", .font = arial(12),
    .autoSize = true};
// Placed in the frame f, whose client area starts 3840, 960 in the window.
constexpr ControlDescriptor cellColumn{
    .kind = ControlKind::TextBox, .x = 120, .width = 855, .height = 300, .parent = "f", .font = msSansSerif,
    .foreground = windowText, .background = lightBlue, .accessibleName = u"Grade points, course %1"};

// None of these sets a row, so their accessible names are used as written. The name "f" must match
// the parent in cellColumn, or containers.at() throws while the window is built. The members of
// the result group start hidden and appear together; the cells need no such flag, since they show
// and hide with their frame.
constexpr std::array<ControlDescriptor, 18> otherControls{{
    {.name = "Label35", .kind = ControlKind::Label, .x = 120, .y = 120, .width = 6735, .height = 375,
     .caption = u"Only Enter Your \" Grade \"    and    \"Cradit Hours\"", .font = arial(12),
     .foreground = rgb(0x0000C0), .tabIndex = 63},
    {.name = "Label37", .kind = ControlKind::Label, .x = 720, .y = 600, .width = 975, .height = 255,
     .caption = u"Enter Grade", .font = arial(8.25), .tabIndex = 65},
    {.name = "Label38", .kind = ControlKind::Label, .x = 2280, .y = 600, .width = 1215, .height = 495,
     .caption = u"Credit Hours", .font = arial(8.25), .tabIndex = 26},
    {.name = "Label39", .kind = ControlKind::Label, .x = 3720, .y = 600, .width = 1215, .height = 375,
     .caption = u"Grade Points", .font = arial(8.25), .align = TextAlign::Centre, .tabIndex = 66},
    {.name = "f", .kind = ControlKind::Frame, .x = 3840, .y = 960, .width = 1095, .height = 4815,
     .resultGroup = true, .tabIndex = 67},
    {.name = "Label34", .kind = ControlKind::Label, .x = 4920, .y = 1080, .width = 6015, .height = 1095,
     .caption = u"Grading System of Ostrevin", .font = arial(24), .foreground = rgb(0xFF8080), .tabIndex = 27},
    {.name = "Picture2", .kind = ControlKind::PictureBox, .x = 10440, .y = 1080, .width = 1695, .height = 1095,
     .tabIndex = 28, .image = "logo.png", .accessibleName = u"Ostrevin logo"},
    {.name = "Picture1", .kind = ControlKind::PictureBox, .x = 4920, .y = 2160, .width = 7215, .height = 3615,
     .background = lightBlue, .tabIndex = 29, .image = "scale.png",
     .accessibleName = u"Grading System of Ostrevin", .accessibleDescription = gradingScaleDescription},
    {.name = "tc", .kind = ControlKind::Label, .x = 240, .y = 5880, .width = 1815, .height = 255,
     .caption = u"Total Cardit hours = ", .foreground = red, .resultGroup = true, .tabIndex = 0},
    {.name = "tbx_ch", .kind = ControlKind::TextBox, .x = 2160, .y = 5880, .width = 2175, .height = 405,
     .field = FieldId::tbx_ch, .font = msSansSerif, .foreground = windowText, .background = lightBlue,
     .align = TextAlign::Centre, .resultGroup = true, .tabIndex = 30, .accessibleName = u"Total credit hours"},
    {.name = "gp", .kind = ControlKind::Label, .x = 4440, .y = 5880, .width = 1935, .height = 255,
     .caption = u"Total Grade Points = ", .foreground = red, .resultGroup = true, .tabIndex = 24},
    {.name = "tbx_gp", .kind = ControlKind::TextBox, .x = 6240, .y = 5880, .width = 2175, .height = 405,
     .field = FieldId::tbx_gp, .font = msSansSerif, .foreground = windowText, .background = lightBlue,
     .align = TextAlign::Centre, .resultGroup = true, .tabIndex = 31, .accessibleName = u"Total grade points"},
    {.name = "gpa", .kind = ControlKind::Label, .x = 8760, .y = 5880, .width = 735, .height = 375,
     .caption = u"GPA", .font = arial(14.25), .foreground = red, .resultGroup = true, .tabIndex = 25},
    {.name = "tbx_gpa", .kind = ControlKind::TextBox, .x = 9960, .y = 5880, .width = 2175, .height = 375,
     .field = FieldId::tbx_gpa, .font = arial(9.75), .foreground = red, .background = lightBlue,
     .align = TextAlign::Centre, .resultGroup = true, .tabIndex = 32, .accessibleName = u"GPA"},
    {.name = "btn_ok", .kind = ControlKind::PushButton, .x = 0, .y = 6480, .width = 1335, .height = 495,
     .caption = u"&OK", .font = arial(8.25), .background = lightBlue, .tabIndex = 21, .accessibleName = u"OK",
     .command = Command::Calculate, .defaultButton = true},
    {.name = "Command1", .kind = ControlKind::PushButton, .x = 1320, .y = 6480, .width = 1335, .height = 495,
     .caption = u"Reset", .font = arial(8.25), .background = lightBlue, .tabIndex = 22,
     .accessibleName = u"Reset", .command = Command::Reset},
    {.name = "btn_exit", .kind = ControlKind::PushButton, .x = 2640, .y = 6480, .width = 1335, .height = 495,
     .caption = u"E&xit", .font = arial(8.25), .background = lightBlue, .tabIndex = 23,
     .accessibleName = u"Exit", .command = Command::Exit},
    {.name = "Label36", .kind = ControlKind::Label, .x = 4200, .y = 6600, .width = 8775, .height = 375,
     .caption = u"Type each grade and its credit hours, then press OK.", .font = arial(11.25),
     .foreground = rgb(0x0000FF), .tabIndex = 64},
}};
// clang-format on

// The window's own controls, row by row and then the others, before the cells that lie in the frame f: a container
// comes before what it holds, so that one walk through the table can build them.
constexpr std::array<ControlDescriptor, form1ControlCount> expand()
{
    // Needs 10 × 5 + 18 + 10 = 78 slots. One control too many would index past the end, which is
    // an error in constant evaluation; one too few would leave an empty descriptor at the end.
    std::array<ControlDescriptor, form1ControlCount> controls{};
    std::size_t i = 0;
    // The cells are set aside here, as their frame enters the table after all the rows.
    std::array<ControlDescriptor, rowCount> cells{};
    for (int n = 1; n <= rowCount; ++n) {
        const RowEntry &r = rows[static_cast<std::size_t>(n - 1)];
        const CourseRow fields = courseRow(n);
        // Takes the template by value, so the shared constant stays untouched and each row gets
        // its own copy. Labels leave out the field, which then stays empty.
        const auto place = [&](ControlDescriptor c, std::string_view name, int y, int tabIndex,
                               std::optional<FieldId> field = {}) {
            c.name = name;
            c.y = y;
            c.tabIndex = tabIndex;
            c.field = field;
            c.row = n;
            return c;
        };
        ControlDescriptor number = numberColumn;
        number.x = r.numberX;
        number.width = r.numberWidth;
        number.caption = r.number;
        // The braced copies live until the loop ends, so the references into them are valid
        // throughout.
        for (const ControlDescriptor &c : {place(number, r.numberLabel, rowY(n), r.numberTab),
                                           place(gradeColumn, r.grade, rowY(n), r.gradeTab, fields.grade),
                                           place(starColumn, r.starLabel, rowY(n), r.starTab),
                                           place(hoursColumn, r.hours, rowY(n), r.hoursTab, fields.hours),
                                           place(equalsColumn, r.equalsLabel, r.equalsY, r.equalsTab)}) {
            controls[i++] = c;
        }
        // This y counts from the frame's top at 960, which puts the cell level with its row: for
        // row 3, 120 + 960 = 1080 in the frame is 2040 in the window, the same as rowY(3).
        cells[static_cast<std::size_t>(n - 1)] =
            place(cellColumn, r.cell, 120 + 480 * (n - 1), r.cellTab, fields.points);
    }
    // These take slots 50 to 67, with the frame at 54, ahead of the cells in 68 to 77.
    for (const ControlDescriptor &c : otherControls) {
        controls[i++] = c;
    }
    for (const ControlDescriptor &c : cells) {
        controls[i++] = c;
    }
    return controls;
}

// Every family the tables name is one that the window keeps, and so one the font configuration holds.
constexpr bool keptFamily(std::string_view family)
{
    const auto &kept = windowFamilies.typefaces;
    // An empty family passes: frames and pictures have no font of their own, and buildControl
    // falls back to the window's font for a control that names none.
    return family.empty() || std::find(kept.begin(), kept.end(), family) != kept.end();
}
// Covers that fallback font, which the check of the table below would let through as an empty
// name.
static_assert(keptFamily(textBoxFont.family) && keptFamily(form1Window.font.family));
static_assert(std::ranges::all_of(expand(), [](const ControlDescriptor &c) { return keptFamily(c.font.family); }));

} // namespace

// constinit guarantees that the table is complete before any code runs, so no other static
// initialiser can find it half made. The views in it point to string literals and stay valid for
// the whole run.
constinit const std::array<ControlDescriptor, form1ControlCount> form1Controls = expand();
