// Form1: widgets built once from the tables; state changes shown as they happen; events forwarded.
#include "ui/form1.h"

#include "logic/calculate.h"
#include "logic/entry_rules.h"
#include "ui/form1_layout.h"
#include "ui/picture_box.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QFontDatabase>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>

#include <algorithm>
#include <map>

#include <xcb/xcb.h>

namespace {

QString qString(std::u16string_view text)
{
    return QString(reinterpret_cast<const QChar *>(text.data()), static_cast<qsizetype>(text.size()));
}

QString qString(std::string_view text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

int pixels(int twips)
{
    return twips / twipsPerPixel;
}

QRect pixelRect(int x, int y, int width, int height)
{
    return {pixels(x), pixels(y), pixels(width), pixels(height)};
}

// Inactive caption text has no Qt role; this is the classic desktop's light grey.
QColor colour(Colour c)
{
    switch (c.role) {
    case Colour::Role::InactiveCaptionText:
        return QColor(0xD4D0C8);
    case Colour::Role::WindowText:
        return QGuiApplication::palette().color(QPalette::WindowText);
    case Colour::Role::ButtonText:
        return QGuiApplication::palette().color(QPalette::ButtonText);
    case Colour::Role::Rgb:
        break;
    }
    return QColor(static_cast<QRgb>(c.rgb));
}

// A family the font database holds itself: the typeface where it is installed, else its metric twin
// from fonts-liberation. Naming a missing family would send every look-up through fontconfig's
// aliases and fallbacks, which costs milliseconds at start-up.
QFont qFont(FontStyle style, const QStringList &installedFamilies)
{
    const QString family = qString(style.family);
    QFont font(installedFamilies.contains(family) ? family : QStringLiteral("Liberation Sans"));
    font.setPointSizeF(style.points);
    font.setBold(style.bold);
    return font;
}

// The same colours in every state, so controls in the disabled frame are not drawn greyed.
void setColours(QWidget *widget, QPalette::ColorRole foregroundRole, QColor foreground,
                QPalette::ColorRole backgroundRole, QColor background)
{
    QPalette palette = widget->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, foregroundRole, foreground);
        palette.setColor(group, backgroundRole, background);
    }
    widget->setPalette(palette);
}

// EWMH: a window that asks the desktop for no taskbar button, set before it is first mapped.
void skipTaskbar(QWidget *window)
{
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) {
        return;
    }
    xcb_connection_t *connection = x11->connection();
    // Both requests go out before either answer is awaited: one round trip to the X server, not two.
    const auto request = [connection](std::string_view name) {
        return xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data());
    };
    const auto answer = [connection](xcb_intern_atom_cookie_t cookie) {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return atom;
    };
    const xcb_intern_atom_cookie_t stateCookie = request("_NET_WM_STATE");
    const xcb_intern_atom_cookie_t skipCookie = request("_NET_WM_STATE_SKIP_TASKBAR");
    const xcb_atom_t state = answer(stateCookie);
    const xcb_atom_t skip = answer(skipCookie);
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, static_cast<xcb_window_t>(window->winId()), state,
                        XCB_ATOM_ATOM, 32, 1, &skip);
}

// Picture boxes are read as images; as plain frames a screen reader would call them window frames.
QAccessibleInterface *pictureAccessible(const QString &className, QObject *object)
{
    auto *picture = className == u"QFrame" ? dynamic_cast<PictureBox *>(object) : nullptr;
    return picture ? new QAccessibleWidget(picture, QAccessible::Graphic) : nullptr;
}

} // namespace

Form1::Form1()
{
    QAccessible::installFactory(pictureAccessible);
    // A text box lays its text out as it is made, in the font it inherits. So the application (and with
    // it the window's surface and the message box) carries the text boxes' font, and the window's own
    // font goes to the controls that have none: no box is laid out in a font it does not keep, and no
    // family is looked up that the window does not show.
    const QStringList installedFamilies = QFontDatabase::families();
    QApplication::setFont(qFont(textBoxFont, installedFamilies));
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(qString(form1Window.title));
    // Every size, at every scale: the desktop picks one for the title bar, the taskbar and the switcher.
    QIcon icon;
    for (std::string_view file : form1Window.icons) {
        icon.addPixmap(builtInImage(qString(file)));
    }
    setWindowIcon(icon);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, colour(form1Window.background));
    setPalette(palette);
    setAutoFillBackground(true);

    const QRect client = pixelRect(form1Window.x, form1Window.y, form1Window.width, form1Window.height);
    setFixedSize(client.size());
    setGeometry(client);

    buildControls(installedFamilies);
    m_state.setListener(this);
    if (QGuiApplication::platformName() == u"xcb") {
        skipTaskbar(this);
    }
}

Form1::~Form1()
{
    // Widgets going away move the focus; that is no move the rules should see.
    m_ended = true;
    m_state.setListener(nullptr);
}

void Form1::buildControls(const QStringList &installedFamilies)
{
    std::map<std::string_view, QWidget *> containers;
    std::vector<std::pair<int, QWidget *>> tabStops;
    std::size_t resultCount = 0;

    // The window's own controls first, so that the frame exists before its cells.
    std::vector<const ControlDescriptor *> order;
    for (const bool inContainer : {false, true}) {
        for (const ControlDescriptor &c : form1Controls) {
            if (c.parent.empty() != inContainer) {
                order.push_back(&c);
            }
        }
    }
    for (const ControlDescriptor *descriptor : order) {
        const ControlDescriptor &c = *descriptor;
        QWidget *parent = c.parent.empty() ? static_cast<QWidget *>(this) : containers.at(c.parent);
        QWidget *widget = nullptr;
        switch (c.kind) {
        case ControlKind::Label: {
            auto *label = new QLabel(parent);
            label->setTextFormat(Qt::PlainText);
            label->setWordWrap(!c.autoSize);
            label->setAlignment(Qt::AlignTop | (c.align == TextAlign::Centre ? Qt::AlignHCenter : Qt::AlignLeft));
            setColours(label, QPalette::WindowText, colour(c.foreground), QPalette::Window, colour(c.background));
            label->setAutoFillBackground(true);
            widget = label;
            break;
        }
        case ControlKind::TextBox: {
            const auto field = std::find_if(allFields.begin(), allFields.end(),
                                            [&](FieldId f) { return fieldName(f) == c.name; });
            auto *box = new QLineEdit(parent);
            box->setMaxLength(static_cast<int>(fieldLimit(*field)));
            box->setAlignment(c.align == TextAlign::Centre ? Qt::AlignHCenter : Qt::AlignLeft);
            setColours(box, QPalette::Text, colour(c.foreground), QPalette::Base, colour(c.background));
            // textChanged, not textEdited: assistive tools write a field through setText. The window's
            // own writes come back equal to the sheet and change nothing.
            connect(box, &QLineEdit::textChanged, this, [this, id = *field](const QString &text) {
                m_state.setText(id, text.toStdU16String());
            });
            m_boxes[fieldIndex(*field)] = box;
            tabStops.emplace_back(c.tabIndex, box);
            widget = box;
            break;
        }
        case ControlKind::Frame: {
            auto *frame = new QFrame(parent);
            frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
            frame->setAutoFillBackground(true);
            setColours(frame, QPalette::WindowText, colour(c.foreground), QPalette::Window, colour(c.background));
            frame->setEnabled(false);
            containers.emplace(c.name, frame);
            widget = frame;
            break;
        }
        case ControlKind::PictureBox: {
            auto *picture = new PictureBox(parent, qString(c.image));
            setColours(picture, QPalette::WindowText, colour(c.foreground), QPalette::Window, colour(c.background));
            if (c.image == ":/images/scale.png") {
                picture->setAccessibleDescription(qString(gradingScaleDescription));
            }
            tabStops.emplace_back(c.tabIndex, picture);
            widget = picture;
            break;
        }
        case ControlKind::PushButton: {
            auto *button = new QPushButton(parent);
            setColours(button, QPalette::ButtonText, colour(c.foreground), QPalette::Button, colour(c.background));
            tabStops.emplace_back(c.tabIndex, button);
            widget = button;
            break;
        }
        }
        widget->setObjectName(qString(c.name));
        if (c.kind != ControlKind::Frame) {
            widget->setFont(qFont(c.font.family.empty() ? form1Window.font : c.font, installedFamilies));
        }
        widget->setGeometry(pixelRect(c.x, c.y, c.width, c.height));
        // Texts after the font, so each is laid out once.
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            label->setText(qString(c.caption));
        } else if (auto *button = qobject_cast<QPushButton *>(widget)) {
            button->setText(qString(c.caption));
        } else if (const std::optional<FieldId> field = fieldOf(widget)) {
            m_boxes[fieldIndex(*field)]->setText(qString(m_state.text(*field)));
        }
        if (!c.accessibleName.empty()) {
            const QString name = qString(c.accessibleName);
            widget->setAccessibleName(c.row > 0 ? name.arg(c.row) : name);
        }
        if (c.kind == ControlKind::Label) {
            widget->lower();  // labels lie beneath every other control
        } else if (c.kind != ControlKind::Frame) {
            widget->installEventFilter(this);
        }
        if (c.resultGroup) {
            widget->setVisible(false);
            m_resultGroup[resultCount++] = widget;
        }
    }

    // A frame takes its font once its cells exist, so they are never laid out in it first.
    for (const auto &[name, container] : containers) {
        container->setFont(qFont(form1Window.font, installedFamilies));
    }

    std::sort(tabStops.begin(), tabStops.end());
    for (std::size_t i = 1; i < tabStops.size(); ++i) {
        setTabOrder(tabStops[i - 1].second, tabStops[i].second);
    }

    auto *ok = findChild<QPushButton *>(QStringLiteral("btn_ok"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] {
        if (!m_ended) {
            calculate(m_state, *this);
        }
    });
    connect(findChild<QPushButton *>(QStringLiteral("Command1")), &QPushButton::clicked, this, [this] {
        if (!m_ended) {
            resetSheet(m_state, *this);
        }
    });
    connect(findChild<QPushButton *>(QStringLiteral("btn_exit")), &QPushButton::clicked, this, [this] {
        if (!m_ended) {
            exitProgram(*this);
        }
    });
}

std::optional<FieldId> Form1::fieldOf(const QObject *control) const
{
    const auto box = std::find(m_boxes.begin(), m_boxes.end(), control);
    if (box == m_boxes.end()) {
        return std::nullopt;
    }
    return allFields[static_cast<std::size_t>(box - m_boxes.begin())];
}

// Runs the rules for a move of the focus between our controls. A switch to another window, a
// context menu or a message box takes the focus away and gives it back to the same control: no move.
void Form1::focusMovedTo(QWidget *control)
{
    if (m_ended || control == m_focusHolder) {
        return;
    }
    const std::optional<FieldId> left = fieldOf(m_focusHolder);
    m_focusHolder = control;
    if (left) {
        entryLostFocus(m_state, *left);
    }
    if (const std::optional<FieldId> entered = fieldOf(control)) {
        entryGotFocus(m_state, *entered);
    }
}

bool Form1::eventFilter(QObject *watched, QEvent *event)
{
    if (m_ended) {
        return false;
    }
    switch (event->type()) {
    case QEvent::FocusIn:
        focusMovedTo(static_cast<QWidget *>(watched));
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // Qt has already moved the focus here. In a window that is not active it sends no focus event
        // for that move, so the rules run now, before the click rule will.
        if (QWidget *focus = focusWidget()) {
            focusMovedTo(focus);
        }
        if (event->type() == QEvent::MouseButtonDblClick) {
            m_pressed = nullptr;  // the second half of a double click is no click of its own
        } else if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            m_pressed = watched;
        }
        break;
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const bool clicked = m_pressed == watched && mouse->button() == Qt::LeftButton &&
                             static_cast<QWidget *>(watched)->rect().contains(mouse->position().toPoint());
        m_pressed = nullptr;
        if (const std::optional<FieldId> field = fieldOf(watched); clicked && field) {
            entryClick(m_state, *field);
        }
        break;
    }
    case QEvent::Shortcut:
        // An access key moves the focus to its button and runs the command at once, like a click;
        // Qt's own handling would leave the focus and click a frame later.
        if (auto *button = qobject_cast<QPushButton *>(watched)) {
            button->setFocus(Qt::ShortcutFocusReason);
            focusMovedTo(button);
            button->click();
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}

void Form1::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The first focus: tbx1 is empty in the first frame, whenever the desktop activates the window.
    // Asking for activation also gives the keyboard to a window on a bare X server with no window manager.
    if (!m_focusHolder) {
        focusField(FieldId::tbx1);
        activateWindow();
    }
}

void Form1::focusField(FieldId field)
{
    QLineEdit *box = m_boxes[fieldIndex(field)];
    box->setFocus(Qt::OtherFocusReason);
    // In an inactive window setFocus sends no focus event yet; the rules run now all the same.
    focusMovedTo(box);
}

void Form1::showMessage(std::u16string_view text)
{
    repaint();  // what the command wrote so far is on screen before the box
    QMessageBox box(QMessageBox::NoIcon, windowTitle(), qString(text), QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void Form1::endProgram()
{
    m_ended = true;
    hide();
    emit programEnded();
}

// Esc and the close box end here.
void Form1::reject()
{
    if (!m_ended) {
        exitProgram(*this);
    }
}

void Form1::fieldChanged(FieldId field)
{
    QLineEdit *box = m_boxes[fieldIndex(field)];
    const QString text = qString(m_state.text(field));
    if (box->text() != text) {
        box->setText(text);
    }
}

void Form1::resultsVisibleChanged()
{
    for (QWidget *widget : m_resultGroup) {
        widget->setVisible(m_state.resultsVisible());
    }
}
