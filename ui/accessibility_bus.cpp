// A filter in front of Qt's AT-SPI adaptor on the accessibility bus, for the edits Qt 6.4 makes unsafely.
#include "ui/accessibility_bus.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QPointer>

#include <dbus/dbus.h>

#include <optional>

namespace {

// Where Qt's bridge answers for every accessible object, and the name it gives its bus connection.
const QString accessiblePath = QStringLiteral("/org/a11y/atspi/accessible");
const QString connectionName = QStringLiteral("a11y");

// The argument types of each edit an assistive tool can ask for; Qt reads the arguments unchecked.
std::optional<QLatin1StringView> editSignature(const QString &method)
{
    if (method == u"SetTextContents") {
        return QLatin1StringView("s");
    }
    if (method == u"InsertText") {
        return QLatin1StringView("isi");
    }
    if (method == u"CopyText" || method == u"CutText" || method == u"DeleteText") {
        return QLatin1StringView("ii");
    }
    if (method == u"PasteText") {
        return QLatin1StringView("i");
    }
    return std::nullopt;
}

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

// Qt's adaptor resizes InsertText's text to the length the tool gives, so a length past the text's end brings
// in uninitialised memory and a huge one allocates gigabytes before the object is asked; and for an object that
// takes no edits it edits a copy of the text itself, padding it out to any offset. Here the length only ever
// shortens the text, objects that take no edits refuse them, and the other edits reach the object's own
// interface with arguments of the right types.
class EditFilter final : public QDBusVirtualObject {
public:
    EditFilter(QDBusVirtualObject *adaptor, QObject *parent) : QDBusVirtualObject(parent), m_adaptor(adaptor) {}

    QString introspect(const QString &path) const override
    {
        return m_adaptor ? m_adaptor->introspect(path) : QString();
    }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        const std::optional<QLatin1StringView> signature = message.interface() == u"org.a11y.atspi.EditableText"
                                                               ? editSignature(message.member())
                                                               : std::nullopt;
        if (!signature) {
            return m_adaptor && m_adaptor->handleMessage(message, connection);
        }
        if (message.signature() != *signature) {
            connection.send(message.createErrorReply(
                QDBusError::InvalidArgs, QStringLiteral("%1 takes (%2)").arg(message.member(), *signature)));
            return true;
        }
        QAccessibleInterface *node = accessibleAt(message.path());
        QAccessibleEditableTextInterface *editable = node ? node->editableTextInterface() : nullptr;
        const bool copy = message.member() == u"CopyText";
        if (!editable && !(copy && node && node->textInterface())) {
            connection.send(message.createReply(false));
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
            connection.send(message.createReply(accepted));
            return true;
        }
        return m_adaptor && m_adaptor->handleMessage(message, connection);
    }

private:
    QPointer<QDBusVirtualObject> m_adaptor;
};

class BusGuard final : public QObject, public QAccessible::ActivationObserver {
public:
    explicit BusGuard(QObject *owner) : QObject(owner)
    {
        QAccessible::installActivationObserver(this);
        standInFrontLater();
    }

    ~BusGuard() override
    {
        QAccessible::removeActivationObserver(this);
        // Qt's adaptor answers again, for a window made after this one.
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
    void standInFrontLater()
    {
        QMetaObject::invokeMethod(this, &BusGuard::standInFront, Qt::QueuedConnection);
    }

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
        m_filter = new EditFilter(m_adaptor, this);
        bus.unregisterObject(accessiblePath);
        if (!bus.registerVirtualObject(accessiblePath, m_filter, QDBusConnection::SubPath)) {
            bus.registerVirtualObject(accessiblePath, m_adaptor, QDBusConnection::SubPath);
            delete m_filter;
            m_filter = nullptr;
        }
    }

    QPointer<QDBusVirtualObject> m_adaptor;
    EditFilter *m_filter = nullptr;
};

} // namespace

void guardAccessibilityBus(QObject *owner)
{
    new BusGuard(owner);
}
