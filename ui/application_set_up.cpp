// What the whole application sets before it makes the window.
#include "ui/application_set_up.h"

#include "ui/accessibility/accessibility_bus.h"
#include "ui/classic_style.h"
#include "ui/picture_box.h"
#include "ui/text_box/field_box.h"
#include "ui/window_font.h"

#include <QAccessible>
#include <QApplication>
#include <QFontDatabase>
#include <QStyle>

namespace {

// One look on every desktop, the message box's too: Qt's Windows style fills push buttons flat with their back
// colour and gives text and picture boxes a sunken border, and its own palette keeps the desktop's colours out
// of the bevels and selections. A desktop's style or palette (Fusion, a dark theme) would do neither.
void useClassicLook()
{
    QStyle *style = new ClassicStyle;
    QApplication::setStyle(style);
    QApplication::setPalette(style->standardPalette());
}

} // namespace

ApplicationSetUp::ApplicationSetUp()
{
    useClassicLook();
    QAccessible::installFactory(PictureBox::accessible);
    QAccessible::installFactory(FieldBox::accessible);
    QApplication::setFont(windowFont(textBoxFont, QFontDatabase::families()));
    m_busGuard = guardAccessibilityBus();
}

ApplicationSetUp::~ApplicationSetUp() = default;
