// Text and caret news held back while a box gains the focus, until Qt has told assistive tools of the focus.
#include "ui/accessibility/text_news.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QPointer>

#include <memory>
#include <utility>
#include <vector>

namespace {

struct HeldNews {
    QPointer<QObject> object;
    std::unique_ptr<QAccessibleEvent> event;
};

struct Hold {
    bool active = false;
    unsigned generation = 0;
    QAccessible::UpdateHandler previous = nullptr;
    std::vector<HeldNews> news;
};

Hold &hold()
{
    static Hold state;
    return state;
}

template <typename Event>
std::unique_ptr<QAccessibleEvent> withCursor(std::unique_ptr<Event> copy, const QAccessibleTextCursorEvent &original)
{
    copy->setCursorPosition(original.cursorPosition());
    return copy;
}

// A copy of a text box's news that can be told later; none for any other kind of event.
std::unique_ptr<QAccessibleEvent> copyOfTextNews(QAccessibleEvent *event)
{
    QObject *object = event->object();
    if (!object) {
        return nullptr;
    }
    if (const auto *e = dynamic_cast<QAccessibleTextInsertEvent *>(event)) {
        return withCursor(std::make_unique<QAccessibleTextInsertEvent>(object, e->changePosition(), e->textInserted()),
                          *e);
    }
    if (const auto *e = dynamic_cast<QAccessibleTextRemoveEvent *>(event)) {
        return withCursor(std::make_unique<QAccessibleTextRemoveEvent>(object, e->changePosition(), e->textRemoved()),
                          *e);
    }
    if (const auto *e = dynamic_cast<QAccessibleTextUpdateEvent *>(event)) {
        return withCursor(std::make_unique<QAccessibleTextUpdateEvent>(object, e->changePosition(), e->textRemoved(),
                                                                       e->textInserted()),
                          *e);
    }
    if (const auto *e = dynamic_cast<QAccessibleTextSelectionEvent *>(event)) {
        return withCursor(
            std::make_unique<QAccessibleTextSelectionEvent>(object, e->selectionStart(), e->selectionEnd()), *e);
    }
    if (const auto *e = dynamic_cast<QAccessibleTextCursorEvent *>(event);
        e && e->type() == QAccessible::TextCaretMoved) {
        return std::make_unique<QAccessibleTextCursorEvent>(object, e->cursorPosition());
    }
    return nullptr;
}

// Qt's own way on to the tools (or a handler installed before ours), for one event.
void tell(QAccessibleEvent *event, QAccessible::UpdateHandler holding)
{
    QAccessible::installUpdateHandler(hold().previous);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(holding);
}

void release()
{
    Hold &state = hold();
    if (!state.active) {
        return;
    }
    state.active = false;
    QAccessible::installUpdateHandler(state.previous);
    std::vector<HeldNews> news = std::exchange(state.news, {});
    for (HeldNews &held : news) {
        if (held.object) {
            QAccessible::updateAccessibility(held.event.get());
        }
    }
}

void holding(QAccessibleEvent *event)
{
    Hold &state = hold();
    if (event->type() == QAccessible::Focus) {
        tell(event, holding);
        release();
        return;
    }
    if (std::unique_ptr<QAccessibleEvent> copy = copyOfTextNews(event)) {
        state.news.push_back({event->object(), std::move(copy)});
        return;
    }
    tell(event, holding);
}

} // namespace

void tellHeldTextNews()
{
    release();
}

void holdTextNewsUntilFocus()
{
    Hold &state = hold();
    if (state.active) {
        return;
    }
    state.active = true;
    state.previous = QAccessible::installUpdateHandler(holding);
    // Qt tells of the focus before control returns to the event loop; should it not, the news goes out then.
    const unsigned generation = ++state.generation;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [generation] {
            if (hold().generation == generation) {
                release();
            }
        },
        Qt::QueuedConnection);
}
