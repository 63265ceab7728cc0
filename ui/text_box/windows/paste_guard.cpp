// A text box's paste and context menu on Windows: another program's clipboard text fetched within a second, and no
// more of it than the box can take.
#include "ui/text_box/paste_guard.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QStyleHints>

#include <windows.h>

#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

// How long one paste may hold the window; an owner that answers later is taken to have no text.
constexpr auto fetchTime = 1s;

// The clipboard's text, at most `limit` units of it, read on a thread of its own. Text that its owner only
// promised is rendered on request (WM_RENDERFORMAT), and Windows waits up to 30 s for an owner that does not
// answer; Qt reads it through OLE on the window's thread and waits as long (Qt 6.4: retest with a new Qt). Past
// fetchTime the paste takes nothing, and the thread ends when Windows gives up on the owner.
std::optional<std::wstring> clipboardText(std::size_t limit)
{
    std::packaged_task<std::wstring()> read([limit] {
        std::wstring text;
        if (!OpenClipboard(nullptr)) {
            return text;
        }
        if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
            if (const auto *units = static_cast<const wchar_t *>(GlobalLock(data))) {
                const std::size_t size = GlobalSize(data) / sizeof(wchar_t);
                for (std::size_t i = 0; i < size && i < limit && units[i] != L'\0'; ++i) {
                    text.push_back(units[i]);
                }
                GlobalUnlock(data);
            }
        }
        CloseClipboard();
        return text;
    });
    std::future<std::wstring> text = read.get_future();
    std::thread(std::move(read)).detach();
    if (text.wait_for(fetchTime) != std::future_status::ready) {
        return std::nullopt;
    }
    return text.get();
}

// Whether another program holds the clipboard, which may have promised text it renders only when asked. Where
// this program holds it, Qt renders on the window's thread; where nobody does, all is rendered already.
bool anotherProgramHolds()
{
    HWND owner = GetClipboardOwner();
    DWORD process = 0;
    return owner && GetWindowThreadProcessId(owner, &process) != 0 && process != GetCurrentProcessId();
}

// As QLineEdit's paste inserts the clipboard's text: through the box's limit and validator. One more unit than
// the limit is read, so that the validator sees a character cut in half.
void paste(QLineEdit *box)
{
    if (box->isReadOnly()) {
        return;
    }
    const std::optional<std::wstring> text = clipboardText(static_cast<std::size_t>(box->maxLength()) + 1);
    if (text && (!text->empty() || box->hasSelectedText())) {
        box->insert(QString::fromStdWString(*text));
    }
}

// An item of the box's menu as QLineEdit words it, with its key where the platform shows keys in menus.
QAction *addItem(QMenu *menu, const char *text, QKeySequence::StandardKey key, bool enabled)
{
    QString caption = QCoreApplication::translate("QLineEdit", text);
    if (key != QKeySequence::UnknownKey && QGuiApplication::styleHints()->showShortcutsInContextMenus()) {
        caption += u'\t' + QKeySequence(key).toString(QKeySequence::NativeText);
    }
    QAction *action = menu->addAction(caption);
    action->setEnabled(enabled);
    return action;
}

// QLineEdit's own menu, item for item (QLineEdit::createStandardContextMenu, Qt 6.4), which asks the clipboard's
// owner for its text to enable Paste: here, where another program holds the clipboard, Paste is enabled without
// asking it for its text. Opened as QLineEdit opens it, without an event loop of its own.
void showMenu(QLineEdit *box, const QPoint &at)
{
    auto *menu = new QMenu(box);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool editable = !box->isReadOnly();
    const bool normal = box->echoMode() == QLineEdit::Normal;
    const bool selected = box->hasSelectedText();
    QObject::connect(addItem(menu, "&Undo", QKeySequence::Undo, editable && box->isUndoAvailable()),
                     &QAction::triggered, box, &QLineEdit::undo);
    QObject::connect(addItem(menu, "&Redo", QKeySequence::Redo, editable && box->isRedoAvailable()),
                     &QAction::triggered, box, &QLineEdit::redo);
    menu->addSeparator();
    QObject::connect(addItem(menu, "Cu&t", QKeySequence::Cut, editable && selected && normal), &QAction::triggered, box,
                     &QLineEdit::cut);
    QObject::connect(addItem(menu, "&Copy", QKeySequence::Copy, selected && normal), &QAction::triggered, box,
                     &QLineEdit::copy);
    // Another program holds the clipboard: what it put there is not asked for (IsClipboardFormatAvailable would
    // not ask it on Windows, but Wine asks, and waits 5 s for one that hangs).
    QObject::connect(addItem(menu, "&Paste", QKeySequence::Paste, editable), &QAction::triggered, box,
                     [box] { paste(box); });
    QObject::connect(addItem(menu, "Delete", QKeySequence::UnknownKey, editable && !box->text().isEmpty() && selected),
                     &QAction::triggered, box, [box] { box->del(); });
    menu->addSeparator();
    const bool allSelected = box->selectedText() == box->text();
    QObject::connect(addItem(menu, "Select All", QKeySequence::SelectAll, !box->text().isEmpty() && !allSelected),
                     &QAction::triggered, box, &QLineEdit::selectAll);
    menu->popup(at);
}

class PasteGuard final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Where this program or nobody holds the clipboard, Qt's own paste and menu.
        auto *box = static_cast<QLineEdit *>(watched);
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste)
            && anotherProgramHolds()) {
            paste(box);
            return true;
        }
        if (event->type() == QEvent::ContextMenu && anotherProgramHolds()) {
            showMenu(box, static_cast<QContextMenuEvent *>(event)->globalPos());
            return true;
        }
        return false;
    }
};

} // namespace

void guardPastes(QLineEdit *box)
{
    box->installEventFilter(new PasteGuard(box));
}
