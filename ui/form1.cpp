// Form1: widgets built once from the tables; state changes shown as they happen; events forwarded.
#include "ui/form1.h"

#include "logic/calculate.h"
#include "logic/entry_rules.h"
#include "ui/accessibility/result_news.h"
#include "ui/accessibility/text_news.h"
#include "ui/picture_box.h"
#include "ui/qt_text.h"
#include "ui/text_box/field_box.h"
#include "ui/window_font.h"

#include <QAccessible>
#include <QFontDatabase>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QtMath>

#include <algorithm>
#include <map>
#include <utility>

namespace {

QRect pixelRect(int x, int y, int width, int height)
{
    return {pixels(x), pixels(y), pixels(width), pixels(height)};
}

// The system colour roles as the classic desktop has them. The design's backgrounds are fixed, so a desktop's
// own text colours (white on a dark theme) would make its text unreadable on them.
QColor colour(Colour c)
{
    switch (c.role) {
    case Colour::Role::InactiveCaptionText:
        return QColor(0xD4D0C8);
    case Colour::Role::WindowText:
    case Colour::Role::ButtonText:
        return QColor(Qt::black);
    case Colour::Role::Rgb:
        break;
    }
    return QColor(static_cast<QRgb>(c.rgb));
}

// The design's place where the client area fits on the screen; otherwise moved the least distance that shows it
// whole, or, where the screen is smaller than the window, from the screen's left or top edge, so that the entry
// fields and the buttons stay in reach. Qt keeps a scaled screen's size in device-independent pixels, rounded, and
// rounds the window's place and size each to device pixels: the window is kept within the device pixels that the
// screen has for certain, at most a pixel or two short of its edge.
QRect fitOnScreen(QRect window, const QScreen *screen)
{
    const QRect available = screen->availableGeometry();
    const qreal ratio = screen->devicePixelRatio();
    const auto fit = [ratio](int start, int length, int first, int room) {
        const int deviceRoom = qCeil((room - 0.5) * ratio - 1e-9); // the least that rounds to the room
        int placed = std::max(first, std::min(start, first + room - length));
        while (placed > first && qRound((placed - first) * ratio) + qRound(length * ratio) > deviceRoom) {
            --placed;
        }
        return placed;
    };
    window.moveTo(fit(window.x(), window.width(), available.x(), available.width()),
                  fit(window.y(), window.height(), available.y(), available.height()));
    return window;
}

Qt::Alignment horizontal(TextAlign align)
{
    return align == TextAlign::Centre ? Qt::AlignHCenter : Qt::AlignLeft;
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

} // namespace

Form1::Form1()
{
    const QStringList installedFamilies = QFontDatabase::families();
    m_resultNews = new ResultNews(this);
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(qString(form1Window.title));
    // Every size, at every scale: the desktop picks one for the title bar, the taskbar and the switcher.
    QIcon icon;
    for (std::string_view file : form1Window.icons) {
        icon.addPixmap(builtInImage(qString(file)));
    }
    setWindowIcon(icon);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, colour(form1Window.background));
    setPalette(palette);
    setAutoFillBackground(true);

    const QRect client = pixelRect(form1Window.x, form1Window.y, form1Window.width, form1Window.height);
    setFixedSize(client.size());
    setGeometry(fitOnScreen(client.translated(screen()->geometry().topLeft()), screen()));

    buildControls(installedFamilies);
    m_state.setListener(this);
}

Form1::~Form1()
{
    // Widgets going away move the focus; that is no move the rules should see.
    stopForwarding();
}

void Form1::buildControls(const QStringList &installedFamilies)
{
    std::map<std::string_view, QWidget *> containers;
    std::vector<std::pair<int, QWidget *>> tabStops;
    // The table holds every container before what it holds.
    for (const ControlDescriptor &c : form1Controls) {
        QWidget *parent = c.parent.empty() ? this : containers.at(c.parent);
        QWidget *widget = buildControl(c, parent, installedFamilies);
        widget->setObjectName(qString(c.name));
        widget->setGeometry(pixelRect(c.x, c.y, c.width, c.height));
        if (!c.accessibleName.empty()) {
            const QString name = qString(c.accessibleName);
            widget->setAccessibleName(c.row > 0 ? name.arg(c.row) : name);
        }
        if (!c.accessibleDescription.empty()) {
            widget->setAccessibleDescription(qString(c.accessibleDescription));
        }
        if (widget->focusPolicy() != Qt::NoFocus) {
            widget->installEventFilter(this);
            tabStops.emplace_back(c.tabIndex, widget);
        }
        if (c.kind == ControlKind::Frame) {
            containers.emplace(c.name, widget);
        }
        if (c.resultGroup) {
            widget->setVisible(false);
            m_resultGroup.push_back(widget);
        }
    }

    // A frame takes its font once its cells exist, so they are never laid out in it first.
    for (const auto &[name, container] : containers) {
        container->setFont(windowFont(form1Window.font, installedFamilies));
    }

    std::sort(tabStops.begin(), tabStops.end());
    for (std::size_t i = 1; i < tabStops.size(); ++i) {
        setTabOrder(tabStops[i - 1].second, tabStops[i].second);
    }
}

// One control, its font set before its text so that the text is laid out once.
QWidget *Form1::buildControl(const ControlDescriptor &c, QWidget *parent, const QStringList &installedFamilies)
{
    // Only for the controls that show text: frames and pictures take none. Those that the tables give no font of
    // their own get the window's font one by one, rather than through the window, so only families that some
    // control shows are ever looked up.
    const auto font = [&] { return windowFont(c.font.family.empty() ? form1Window.font : c.font, installedFamilies); };
    switch (c.kind) {
    case ControlKind::Label: {
        auto *label = new QLabel(parent);
        label->lower(); // labels lie beneath every other control
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(!c.autoSize);
        label->setAlignment(Qt::AlignTop | horizontal(c.align));
        setColours(label, QPalette::WindowText, colour(c.foreground), QPalette::Window, colour(c.background));
        label->setAutoFillBackground(true);
        label->setFont(font());
        label->setText(qString(c.caption));
        return label;
    }
    case ControlKind::TextBox: {
        const FieldId field = *c.field;
        auto *box = new FieldBox(parent, field);
        box->setAlignment(horizontal(c.align));
        setColours(box, QPalette::Text, colour(c.foreground), QPalette::Base, colour(c.background));
        box->setFont(font());
        box->setText(qString(m_state.text(field)));
        // textChanged, not textEdited: assistive tools write a field through setText.
        connect(box, &QLineEdit::textChanged, this,
                [this, field](const QString &text) { m_state.setText(field, text.toStdU16String()); });
        m_boxes[fieldIndex(field)] = box;
        return box;
    }
    case ControlKind::Frame: {
        auto *frame = new QFrame(parent);
        frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
        frame->setAutoFillBackground(true);
        setColours(frame, QPalette::WindowText, colour(c.foreground), QPalette::Window, colour(c.background));
        frame->setEnabled(false);
        return frame;
    }
    case ControlKind::PictureBox: {
        auto *picture = new PictureBox(parent, qString(c.image));
        setColours(picture, QPalette::WindowText, colour(c.foreground), QPalette::Window, colour(c.background));
        return picture;
    }
    case ControlKind::PushButton: {
        auto *button = new QPushButton(parent);
        setColours(button, QPalette::ButtonText, colour(c.foreground), QPalette::Button, colour(c.background));
        button->setFont(font());
        button->setText(qString(c.caption));
        button->setDefault(c.defaultButton);
        connect(button, &QPushButton::clicked, this, [this, command = c.command] { run(command); });
        return button;
    }
    }
    qFatal("unknown control kind");
}

void Form1::run(Command command)
{
    // The window behind an open message box takes no input: a command asked for meanwhile (by a screen
    // reader's press, a click() or a synthetic event) would run inside the one that waits, so it runs not at all.
    if (m_messageOpen) {
        return;
    }
    // Reset writes the sheet and then gives tbx1 the focus: screen readers hear of the focus first.
    if (QAccessible::isActive()) {
        holdTextNewsUntilFocus();
    }
    switch (command) {
    case Command::Calculate:
        m_messageShown = false;
        calculate(m_state, *this);
        // A message has been read out already; otherwise the GPA is, wherever the focus is.
        if (!m_messageShown && m_state.resultsVisible()) {
            m_resultNews->tell(qString(m_state.text(FieldId::tbx_gpa)));
        }
        break;
    case Command::Reset:
        resetSheet(m_state, *this);
        break;
    case Command::Exit:
        exitProgram(*this);
        break;
    case Command::None:
        break;
    }
    tellHeldTextNews();
}

// Runs the rules for a move of the focus between our controls. A switch to another window, a
// context menu or a message box takes the focus away and gives it back to the same control: no move.
void Form1::focusMovedTo(QWidget *control)
{
    if (control == m_focusHolder) {
        return;
    }
    // Qt tells of the focus after this; the rules below change texts first.
    if (QAccessible::isActive() && control->hasFocus()) {
        holdTextNewsUntilFocus();
    }
    const QWidget *left = std::exchange(m_focusHolder, control);
    moveFocus(m_state, fieldOf(left), fieldOf(control));
}

// Once the program has ended, or while the window is taken apart, no event is the user's: nothing more
// reaches the logic, and the sheet shows nothing more.
void Form1::stopForwarding()
{
    m_state.setListener(nullptr);
    for (QWidget *control : findChildren<QWidget *>()) {
        control->removeEventFilter(this);
        disconnect(control, nullptr, this, nullptr);
    }
}

bool Form1::eventFilter(QObject *watched, QEvent *event)
{
    if (m_messageOpen) {
        // Only events sent past the box's modality get here; like the user's, they reach no rule or command.
        return event->type() == QEvent::Shortcut;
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
            m_pressed = nullptr; // the second half of a double click is no click of its own
        } else if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            m_pressed = watched;
        }
        break;
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const bool clicked = m_pressed == watched && mouse->button() == Qt::LeftButton
            && static_cast<QWidget *>(watched)->rect().contains(mouse->position().toPoint());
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
    repaint(); // what the command wrote so far is on screen before the box
    QMessageBox box(QMessageBox::NoIcon, windowTitle(), qString(text), QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    m_messageOpen = true;
    m_messageShown = true;
    box.exec();
    m_messageOpen = false;
    // The box had the keyboard; a window manager hands it back to the window once the box has gone, but on an X
    // server without one it falls to the root window, so the window asks for it itself.
    if (isVisible() && !isActiveWindow() && QGuiApplication::platformName() == u"xcb") {
        activateWindow();
    }
}

void Form1::endProgram()
{
    stopForwarding();
    hide();
    emit programEnded();
}

// Esc and the close box end here.
void Form1::reject()
{
    run(Command::Exit);
}

void Form1::fieldChanged(FieldId field)
{
    QLineEdit *box = m_boxes[fieldIndex(field)];
    const QString text = qString(m_state.text(field));
    // The box's textChanged comes back to the sheet equal to what it holds, and changes nothing. It is not
    // blocked: whoever watches the box sees the window's own writes too.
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

std::optional<FieldId> fieldOf(const QObject *control)
{
    const auto *box = qobject_cast<const FieldBox *>(control);
    return box ? std::optional(box->field()) : std::nullopt;
}
