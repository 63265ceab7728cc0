// A filter in front of Qt's AT-SPI adaptor on the accessibility bus, for the calls Qt would answer unsafely.
#include "ui/accessibility/accessibility_bus.h"

#include "ui/accessibility/atspi_calls.h"
#include "ui/platform/x11_selection.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QLineEdit>
#include <QPointer>

#include <dbus/dbus.h>

#include <algorithm>
#include <chrono>

namespace {

using namespace std::chrono_literals;

// Where Qt's bridge answers for every accessible object, and the name it gives its bus connection.
const QString accessiblePath = QStringLiteral("/org/a11y/atspi/accessible");
const QString connectionName = QStringLiteral("a11y");

// The object an AT-SPI path names, as Qt's adaptor finds it: the application at "root", else by its id.
QAccessibleInterface *accessibleAt(const QString &path)
{
    const QString last = path.section(u'/', -1);
    if (path.section(u'/', 0, -2) != accessiblePath) {
        return nullptr;
    }
    if (last == u"root") {
        return QAccessible::queryAccessibleInterface(QCoreApplication::instance());
    }
    bool isNumber = false;
    const QAccessible::Id id = last.toUInt(&isNumber);
    QAccessibleInterface *node = isNumber ? QAccessible::accessibleInterface(id) : nullptr;
    return node && node->isValid() ? node : nullptr;
}

// One range of Text.GetBoundedRanges' answer, (iisv).
struct TextRange {
    int start = 0;
    int end = 0;
    QString content;
    QDBusVariant data;
};

QDBusArgument &operator<<(QDBusArgument &argument, const TextRange &range)
{
    argument.beginStructure();
    argument << range.start << range.end << range.content << range.data;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, TextRange &range)
{
    argument.beginStructure();
    argument >> range.start >> range.end >> range.content >> range.data;
    argument.endStructure();
    return argument;
}

void answer(const QDBusConnection &connection, const QDBusMessage &message, const QDBusMessage &reply)
{
    if (message.isReplyRequired()) {
        connection.send(reply);
    }
}

// Qt's adaptor reads each call's arguments by position, unchecked, so a call with too few of them crashes it; a
// call goes on to it only with the arguments it reads (atspi_calls.cpp), and otherwise has an error for an
// answer. What it would still do wrong with well-formed ones is done here instead:
// - InsertText resizes the text to the length the tool gives, so a length past the text's end brings in
//   uninitialised memory and a huge one allocates gigabytes before the object is asked; and for an object that
//   takes no edits the adaptor edits a copy of the text itself, padding it out to any offset. Here the length
//   only ever shortens the text, and objects that take no edits refuse them.
// - GetRangeExtents asks the object for every offset from the start of the range to its end, however far past
//   the text they lie; here the range is first cut to the text.
// - GetBoundedRanges and a Set of the application's id are never answered.
// Seen in Qt 6.4 and 6.8 (qspiaccessiblebridge, atspiadaptor.cpp); retest each answer with a newer Qt by
// tst_atspi_calls and tst_atspi_hostile without the filter, and drop what Qt then does right.
class CallFilter final : public QDBusVirtualObject {
public:
    CallFilter(QDBusVirtualObject *adaptor, QObject *parent) : QDBusVirtualObject(parent), m_adaptor(adaptor)
    {
        qDBusRegisterMetaType<TextRange>();
        qDBusRegisterMetaType<QList<TextRange>>();
    }

    QString introspect(const QString &path) const override
    {
        return m_adaptor ? m_adaptor->introspect(path) : QString();
    }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (!m_adaptor) {
            return false;
        }
        // QtDBus answers these itself, from introspect().
        if (message.interface() == u"org.freedesktop.DBus.Introspectable"
            || (message.interface().isEmpty() && message.member() == u"Introspect")) {
            return false;
        }
        if (const std::optional<QDBusError> refusal = refusedCall(message)) {
            answer(connection, message, message.createErrorReply(*refusal));
            return true;
        }
        const QString &interface = message.interface();
        if (interface == u"org.a11y.atspi.EditableText") {
            return edit(message, connection);
        }
        if (interface == u"org.a11y.atspi.Text") {
            if (message.member() == u"GetRangeExtents") {
                cutRangeToText(message);
            } else if (message.member() == u"GetBoundedRanges") {
                // Qt replies with a list type it never registers with QtDBus, so the reply is never sent (Qt 6.4
                // and 6.8); retest with a newer Qt. It has no ranges to give.
                answer(connection, message, message.createReply(QVariant::fromValue(QList<TextRange>())));
                return true;
            }
        }
        const bool served = m_adaptor->handleMessage(message, connection);
        // The adaptor takes the application's id without a reply (Qt 6.4 and 6.8); retest with a newer Qt.
        if (served && interface == u"org.freedesktop.DBus.Properties" && message.member() == u"Set"
            && message.arguments().constFirst().toString() == u"org.a11y.atspi.Application") {
            answer(connection, message, message.createReply());
        }
        return served;
    }

private:
    bool edit(const QDBusMessage &message, const QDBusConnection &connection)
    {
        QAccessibleInterface *node = accessibleAt(message.path());
        QAccessibleEditableTextInterface *editable = node ? node->editableTextInterface() : nullptr;
        const bool copy = message.member() == u"CopyText";
        if (!editable && !(copy && node && node->textInterface())) {
            answer(connection, message, message.createReply(false));
            return true;
        }
        if (message.member() == u"InsertText") {
            const QVariantList arguments = message.arguments();
            const int position = arguments[0].toInt();
            const int length = arguments[2].toInt();
            const bool accepted = position >= 0 && length >= 0;
            if (accepted) {
                editable->insertText(position, arguments[1].toString().left(length));
            }
            answer(connection, message, message.createReply(accepted));
            return true;
        }
        if (message.member() == u"PasteText" && heldByAnotherProgram(X11Selection::Clipboard)) {
            // Qt's adaptor takes the clipboard's whole text, waiting up to 5 s a request for it (Qt 6.4 to 6.8:
            // retest with a new Qt); as the box's own paste, no more than the box can hold, by a second at most.
            const auto *box = qobject_cast<const QLineEdit *>(node->object());
            if (const std::optional<QString> text = x11SelectionText(
                    X11Selection::Clipboard, box ? box->maxLength() : 0, std::chrono::steady_clock::now() + 1s)) {
                editable->insertText(message.arguments().constFirst().toInt(), *text);
            }
            answer(connection, message, message.createReply(true));
            return true;
        }
        return m_adaptor->handleMessage(message, connection);
    }

    // Puts the range of a GetRangeExtents (its first two arguments) inside the object's text, -1 as its end, so
    // the adaptor asks for no offset past it. QDBusMessage is shared, not copied on write, so the adaptor reads
    // the arguments set here.
    static void cutRangeToText(const QDBusMessage &message)
    {
        QAccessibleInterface *node = accessibleAt(message.path());
        QAccessibleTextInterface *text = node ? node->textInterface() : nullptr;
        if (!text) {
            return;
        }
        const int length = text->characterCount();
        QVariantList arguments = message.arguments();
        const int end = arguments[1].toInt();
        arguments[0] = std::clamp(arguments[0].toInt(), 0, length);
        arguments[1] = end == -1 ? length : std::clamp(end, 0, length);
        QDBusMessage shared = message;
        shared.setArguments(arguments);
    }

    QPointer<QDBusVirtualObject> m_adaptor;
};

class BusGuard final : public QObject, public QAccessible::ActivationObserver {
public:
    BusGuard()
    {
        QAccessible::installActivationObserver(this);
        standInFrontLater();
    }

    ~BusGuard() override
    {
        QAccessible::removeActivationObserver(this);
        // Qt's adaptor answers again once the guard has gone.
        if (m_filter && m_adaptor) {
            QDBusConnection bus(connectionName);
            bus.unregisterObject(accessiblePath);
            bus.registerVirtualObject(accessiblePath, m_adaptor, QDBusConnection::SubPath);
        }
    }

    // Qt's bridge becomes active first and registers its adaptor right after, in the same call.
    void accessibilityActiveChanged(bool active) override
    {
        if (active) {
            standInFrontLater();
        }
    }

private:
    void standInFrontLater() { QMetaObject::invokeMethod(this, &BusGuard::standInFront, Qt::QueuedConnection); }

    void standInFront()
    {
        QDBusConnection bus(connectionName);
        if (m_filter || !bus.isConnected()) {
            return;
        }
        m_adaptor = qobject_cast<QDBusVirtualObject *>(bus.objectRegisteredAt(accessiblePath));
        if (!m_adaptor) {
            return;
        }
        // libdbus stops reading once the messages it holds pass this size, and reads again when the thread
        // that frees the last of them re-enables the socket. Qt 6.4 frees a method call on the GUI thread,
        // where its socket notifier cannot be re-enabled, so past the default of 63 MB the connection stops
        // for good. No one message can pass the 128 MiB that D-Bus allows; eight of them unanswered would.
        dbus_connection_set_max_received_size(static_cast<DBusConnection *>(bus.internalPointer()),
                                              8L * DBUS_MAXIMUM_MESSAGE_LENGTH);
        m_filter = new CallFilter(m_adaptor, this);
        bus.unregisterObject(accessiblePath);
        if (!bus.registerVirtualObject(accessiblePath, m_filter, QDBusConnection::SubPath)) {
            bus.registerVirtualObject(accessiblePath, m_adaptor, QDBusConnection::SubPath);
            delete m_filter;
            m_filter = nullptr;
        }
    }

    QPointer<QDBusVirtualObject> m_adaptor;
    CallFilter *m_filter = nullptr;
};

} // namespace

std::unique_ptr<QObject> guardAccessibilityBus()
{
    return std::make_unique<BusGuard>();
}
