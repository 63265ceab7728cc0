// The text boxes' own way to another program's text: the keys, the middle button, the menu and drops.
#include "ui/text_box/paste_guard.h"

#include "ui/platform/x11_atoms.h"
#include "ui/platform/x11_selection.h"

#include <QAbstractNativeEventFilter>
#include <QAccessible>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalBlocker>

#include <xcb/xcb.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// How long one paste or drop may hold the window in all; an owner that answers later is taken to have no text.
constexpr auto fetchTime = 1s;

// Qt's own paste makes the pasted text an undo step of its own, apart from the editing before and after it; the
// box's public insert() does not, and only a move of the cursor or a clearing ends a step (QLineEdit has no call
// for it in Qt 6.4 to 6.8: retest with a new Qt). So the cursor steps aside and back, with the box's signals
// blocked and no news of it for assistive tools; an empty box, where it cannot, is cleared of nothing. Where the
// box holds a selection, its removal ends the step.
void endUndoStep(QLineEdit *box)
{
    if (box->hasSelectedText()) {
        return;
    }
    if (box->text().isEmpty()) {
        box->clear();
        return;
    }
    const int at = box->cursorPosition();
    const QSignalBlocker blocker(box);
    const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler([](QAccessibleEvent *) {});
    box->setCursorPosition(at > 0 ? at - 1 : at + 1);
    box->setCursorPosition(at);
    QAccessible::installUpdateHandler(previous);
}

// As QLineEdit's paste inserts the clipboard's text.
void insertPasted(QLineEdit *box, const QString &text)
{
    if (text.isEmpty() && !box->hasSelectedText()) {
        return;
    }
    endUndoStep(box);
    box->insert(text);
    endUndoStep(box);
}

// Where the owner sends no text in time, nothing changes; where it has none, a paste removes the selection, as
// Qt's does.
void pasteFrom(QLineEdit *box, X11Selection selection)
{
    if (const std::optional<QString> text =
            x11SelectionText(selection, box->maxLength(), std::chrono::steady_clock::now() + fetchTime)) {
        insertPasted(box, *text);
    }
}

// The X time of the last drop, from its XdndDrop message: a request for a drop's data is to name it, and Qt's own
// drags find their data by it.
class DropTime final : public QAbstractNativeEventFilter {
public:
    static std::uint32_t last()
    {
        static DropTime filter;
        return filter.m_time;
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        const auto *event = static_cast<const xcb_client_message_event_t *>(message);
        if (type == "xcb_generic_event_t" && (event->response_type & 0x7f) == XCB_CLIENT_MESSAGE
            && event->type == m_drop && event->format == 32) {
            m_time = event->data.data32[2];
        }
        return false;
    }

private:
    DropTime()
    {
        if (const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
            m_drop = internAtoms<1>(x11->connection(), {"XdndDrop"})[0];
            QCoreApplication::instance()->installNativeEventFilter(this);
        }
    }

    xcb_atom_t m_drop = XCB_ATOM_NONE;
    std::uint32_t m_time = 0;
};

// Qt's own menu of a text box, item for item (QLineEdit::createStandardContextMenu), but for Paste, which Qt
// enables only once it has fetched the clipboard's whole text (Qt 6.4 to 6.8: retest with a new Qt): here it is
// enabled while another program holds the clipboard.
// Qt adds a menu of Unicode control characters where right-to-left extensions are on; that menu is Qt's own
// class, not to be had outside it, and is left out here.
QMenu *boxMenu(QLineEdit *box)
{
    auto *menu = new QMenu(box);
    menu->setObjectName(QStringLiteral("qt_edit_menu"));
    // Qt's names: the item's, and its icon's in the desktop's icon theme.
    const auto add = [&](const char *text, std::optional<QKeySequence::StandardKey> key, const char *name,
                         const char *iconName, bool enabled, auto triggered) {
        QString label = QLineEdit::tr(text);
        if (key && !QCoreApplication::testAttribute(Qt::AA_DontShowShortcutsInContextMenus)) {
            label += u'\t' + QKeySequence(*key).toString(QKeySequence::NativeText);
        }
        QAction *action = menu->addAction(label);
        action->setEnabled(enabled);
        action->setObjectName(QString::fromLatin1(name));
        if (const QIcon icon = QIcon::fromTheme(QString::fromLatin1(iconName)); !icon.isNull()) {
            action->setIcon(icon);
        }
        QObject::connect(action, &QAction::triggered, box, triggered);
    };
    const bool editable = !box->isReadOnly();
    const bool selected = box->hasSelectedText();
    const bool shown = box->echoMode() == QLineEdit::Normal;
    if (editable) {
        add("&Undo", QKeySequence::Undo, "edit-undo", "edit-undo", box->isUndoAvailable(), [box] { box->undo(); });
        add("&Redo", QKeySequence::Redo, "edit-redo", "edit-redo", box->isRedoAvailable(), [box] { box->redo(); });
        menu->addSeparator();
        add("Cu&t", QKeySequence::Cut, "edit-cut", "edit-cut", selected && shown, [box] { box->cut(); });
    }
    add("&Copy", QKeySequence::Copy, "edit-copy", "edit-copy", selected && shown, [box] { box->copy(); });
    if (editable) {
        add("&Paste", QKeySequence::Paste, "edit-paste", "edit-paste", true,
            [box] { pasteFrom(box, X11Selection::Clipboard); });
        add("Delete", std::nullopt, "edit-delete", "edit-delete", !box->text().isEmpty() && selected, [box] {
            // Qt's Delete item calls this slot of the box's line control, which ends the undo step as no public
            // function of QLineEdit does (Qt 6.4 to 6.8: retest with a new Qt); del() is the nearest.
            for (QObject *child : box->children()) {
                if (child->inherits("QWidgetLineControl") && QMetaObject::invokeMethod(child, "_q_deleteSelected")) {
                    return;
                }
            }
            box->del();
        });
    }
    menu->addSeparator();
    const bool allSelected = box->selectedText().size() == box->text().size();
    add("Select All", QKeySequence::SelectAll, "select-all", "edit-select-all", !box->text().isEmpty() && !allSelected,
        [box] { box->selectAll(); });
    return menu;
}

// Which selection a paste key takes: Qt's X11 keyboard scheme pastes the primary selection on Ctrl+Shift+Insert,
// its KDE and GNOME schemes, which alone of those with that key bind Replace, the clipboard. The scheme itself is
// not public (Qt 6.4 to 6.8: retest with a new Qt).
X11Selection pastedSelection(const QKeyEvent *key)
{
    const bool primary = key->key() == Qt::Key_Insert && key->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier)
        && QKeySequence::keyBindings(QKeySequence::Replace).isEmpty();
    return primary ? X11Selection::Primary : X11Selection::Clipboard;
}

class PasteGuard final : public QObject {
public:
    explicit PasteGuard(QLineEdit *box) : QObject(box), m_box(box) {}

    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto *key = static_cast<QKeyEvent *>(event);
            if (!key->matches(QKeySequence::Paste) || m_box->isReadOnly()) {
                return false;
            }
            const X11Selection selection = pastedSelection(key);
            if (!heldByAnotherProgram(selection)) {
                return false;
            }
            pasteFrom(m_box, selection);
            key->accept();
            return true;
        }
        case QEvent::MouseButtonRelease:
            // The middle button pastes the primary selection where the platform has one, as QLineEdit's does.
            if (static_cast<QMouseEvent *>(event)->button() != Qt::MiddleButton || m_box->isReadOnly()
                || !QGuiApplication::clipboard()->supportsSelection() || !heldByAnotherProgram(X11Selection::Primary)) {
                return false;
            }
            m_box->deselect();
            pasteFrom(m_box, X11Selection::Primary);
            return true;
        case QEvent::ContextMenu:
            if (!heldByAnotherProgram(X11Selection::Clipboard)) {
                return false;
            }
            if (QMenu *menu = boxMenu(m_box)) {
                menu->setAttribute(Qt::WA_DeleteOnClose);
                menu->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
            }
            return true;
        case QEvent::DragEnter:
            DropTime::last(); // watching for the drop from here on
            return false;
        case QEvent::Drop:
            return drop(static_cast<QDropEvent *>(event));
        default:
            return false;
        }
    }

private:
    // Another program's drop: its text fetched here and handed to QLineEdit's own drop as this program's own data,
    // so that it lands where Qt would put it.
    bool drop(QDropEvent *event)
    {
        const QMimeData *data = event->mimeData();
        // A plain QMimeData is this program's own, already at hand; Qt's platform data fetches on demand.
        if (m_dropping || event->source() || !data || data->metaObject() == &QMimeData::staticMetaObject
            || !heldByAnotherProgram(X11Selection::Drop)) {
            return false;
        }
        const std::optional<QString> text = x11SelectionText(
            X11Selection::Drop, m_box->maxLength(), std::chrono::steady_clock::now() + fetchTime, DropTime::last());
        if (!text || text->isEmpty()) {
            event->ignore();
            return true;
        }
        QMimeData fetched;
        fetched.setText(*text);
        // Its proposed action is the one Qt gave the drop, made from the same actions and keys.
        QDropEvent local(event->position(), event->possibleActions(), &fetched, event->buttons(), event->modifiers());
        m_dropping = true;
        QCoreApplication::sendEvent(m_box, &local);
        m_dropping = false;
        event->setDropAction(local.dropAction());
        event->setAccepted(local.isAccepted());
        return true;
    }

    QLineEdit *m_box;
    bool m_dropping = false;
};

} // namespace

void guardPastes(QLineEdit *box)
{
    box->installEventFilter(new PasteGuard(box));
}
