// The window Form1 as data: its own properties and its 78 control descriptors, places and sizes in twips.
#pragma once

#include "logic/field_id.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// 15 twips make one pixel at 96 dpi, and one device-independent pixel at any scale.
inline constexpr int twipsPerPixel = 15;

constexpr int pixels(int twips)
{
    return twips / twipsPerPixel;
}

enum class ControlKind : std::uint8_t { Label, TextBox, Frame, PictureBox, PushButton };

// A desktop colour role, or an RGB value written red first (0xC0C0FF is light blue).
struct Colour {
    enum class Role : std::uint8_t { Rgb, InactiveCaptionText, WindowText, ButtonText };
    Role role = Role::Rgb;
    std::uint32_t rgb = 0;
};

inline constexpr Colour inactiveCaptionText{Colour::Role::InactiveCaptionText};
inline constexpr Colour windowText{Colour::Role::WindowText};
inline constexpr Colour buttonText{Colour::Role::ButtonText};
constexpr Colour rgb(std::uint32_t value)
{
    return {Colour::Role::Rgb, value};
}

// An empty family takes the window's font.
struct FontStyle {
    std::string_view family;
    double points = 0;
    bool bold = false;
};

// The families the window draws in: the tables' typefaces where they are installed, else their metric twin from
// fonts-liberation, and the serif that the grading scale is drawn in at other scales (gradingScaleFamily).
struct WindowFamilies {
    std::array<std::string_view, 2> typefaces;
    std::string_view twin;
    std::string_view serif;
};
inline constexpr WindowFamilies windowFamilies{{"Arial", "MS Sans Serif"}, "Liberation Sans", "Liberation Serif"};

// The text boxes' font.
inline constexpr FontStyle textBoxFont{"MS Sans Serif", 8.25, false};

enum class TextAlign : std::uint8_t { Left, Centre };

// What a push button runs when it is clicked: one of the logic's commands.
enum class Command : std::uint8_t { None, Calculate, Reset, Exit };

struct ControlDescriptor {
    std::string_view name = {}; // objectName; a text box's name is its field's name
    ControlKind kind = ControlKind::Label;
    int x = 0, y = 0, width = 0, height = 0; // outer rectangle in the parent's client area
    std::string_view parent = {};            // empty for the window, "f" for the grade-point cells
    std::u16string_view caption = {};        // a label's or button's caption
    std::optional<FieldId> field = {};       // the field a text box shows
    FontStyle font = {};
    Colour foreground = buttonText;
    Colour background = inactiveCaptionText;
    TextAlign align = TextAlign::Left;
    bool autoSize = false;    // a label exactly as large as its one-line caption
    bool resultGroup = false; // shown and hidden with the results
    int tabIndex = -1;
    std::string_view image = {};             // a picture box's built-in image, by the name of its file in ui/images
    std::u16string_view accessibleName = {}; // "%1" stands for the row number
    std::u16string_view accessibleDescription = {};
    int row = 0;                     // 1..10 for the controls of a course row
    Command command = Command::None; // a push button's command
    bool defaultButton = false;      // the button that Enter runs
};

struct WindowDescriptor {
    std::u16string_view title;
    int x, y, width, height; // the client area on the screen
    Colour background;
    FontStyle font;                        // for the controls that have no font of their own
    std::array<std::string_view, 3> icons; // one design in 16, 32 and 48 pixels
};

inline constexpr WindowDescriptor form1Window{
    .title = u"Ostrevin \"GPA\" Calculation System",
    .x = 3555,
    .y = 4080,
    .width = 12255,
    .height = 6975,
    .background = inactiveCaptionText,
    .font = {"Arial", 9, true},
    .icons = {"icon-16.png", "icon-32.png", "icon-48.png"},
};

inline constexpr std::size_t form1ControlCount = 78;

// Every control of the window, the ten course rows expanded: the window's own controls in the order the tables list
// them, then the grade-point cells, so that every container comes before what it holds.
extern const std::array<ControlDescriptor, form1ControlCount> form1Controls;
