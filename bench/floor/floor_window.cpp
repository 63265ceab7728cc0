// The floor window: what any Qt Widgets program showing the calculator's window must pay at start-up. The same
// widgets, places, captions, starting texts and title, read from the window's own tables; left out are what
// the calculator chooses on top of a bare window: fonts, colours, decoded images, an icon and event wiring.
#include "floor_window.h"

#include "logic/calculator_state.h"
#include "ui/form1_layout.h"
#include "ui/qt_text.h"

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QString>

#include <algorithm>
#include <map>

namespace {

// The built-in images' sizes: the floor shows pixmaps as large as they are, filled at run time.
struct PictureStandIn {
    std::string_view image;
    int width, height;
    Qt::GlobalColor fill;
};

constexpr PictureStandIn pictureStandIns[] = {
    {"logo.png", 115, 69, Qt::darkBlue},
    {"scale.png", 488, 237, Qt::white},
};

QPixmap standInFor(std::string_view image)
{
    const auto *standIn = std::find_if(std::begin(pictureStandIns), std::end(pictureStandIns),
                                       [&](const PictureStandIn &s) { return s.image == image; });
    if (standIn == std::end(pictureStandIns)) {
        qFatal("gpa_floor: no stand-in for the picture %.*s", static_cast<int>(image.size()), image.data());
    }
    QPixmap pixmap(standIn->width, standIn->height);
    pixmap.fill(standIn->fill);
    return pixmap;
}

// A text box starts with its field's text from a fresh sheet, cut to the field's limit.
QLineEdit *textBox(QWidget *parent, FieldId field, const CalculatorState &sheet)
{
    auto *box = new QLineEdit(qString(sheet.text(field)), parent);
    box->setMaxLength(static_cast<int>(fieldLimit(field)));
    return box;
}

QWidget *control(const ControlDescriptor &c, QWidget *parent, const CalculatorState &sheet)
{
    switch (c.kind) {
    case ControlKind::Label:
        return new QLabel(qString(c.caption), parent);
    case ControlKind::TextBox:
        return textBox(parent, *c.field, sheet);
    case ControlKind::Frame: {
        auto *frame = new QFrame(parent);
        frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
        frame->setEnabled(false);
        return frame;
    }
    case ControlKind::PictureBox: {
        auto *picture = new QLabel(parent);
        picture->setPixmap(standInFor(c.image));
        return picture;
    }
    case ControlKind::PushButton: {
        auto *button = new QPushButton(qString(c.caption), parent);
        button->setDefault(c.defaultButton);
        return button;
    }
    }
    return nullptr;
}

} // namespace

void buildFloorWindow(QDialog &dialog)
{
    dialog.setWindowTitle(qString(form1Window.title));
    dialog.setFixedSize(pixels(form1Window.width), pixels(form1Window.height));
    dialog.move(pixels(form1Window.x), pixels(form1Window.y));

    const CalculatorState sheet;
    std::map<std::string_view, QWidget *> containers;
    // The table holds every container before what it holds.
    for (const ControlDescriptor &c : form1Controls) {
        QWidget *widget = control(c, c.parent.empty() ? &dialog : containers.at(c.parent), sheet);
        widget->setGeometry(pixels(c.x), pixels(c.y), pixels(c.width), pixels(c.height));
        if (c.kind == ControlKind::Frame) {
            containers.emplace(c.name, widget);
        }
        if (c.resultGroup) {
            widget->setVisible(false);
        }
    }
}
