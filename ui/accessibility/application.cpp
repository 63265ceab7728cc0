// Key presses past Qt's wait for the accessibility registry, while the registry has no tool that listens to keys.
#include "ui/accessibility/application.h"

#include <QAccessible>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QKeyEvent>

namespace {

// Where Qt's bridge is on the accessibility bus, and where the registry tells of keystroke listeners.
const QString busName = QStringLiteral("a11y");
const QString registry = QStringLiteral("org.a11y.atspi.Registry");
const QString controllerPath = QStringLiteral("/org/a11y/atspi/registry/deviceeventcontroller");

bool isKey(const QEvent *event)
{
    return event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
}

} // namespace

// What the registry says of keystroke listeners, asked as the bridge goes on and followed from then on. Keys may
// skip the registry only while it has answered that there are none, none has registered since, and no key has
// waited for it: a key let through while an earlier one still waits would overtake it.
class KeystrokeListenerWatch final : public QObject, public QAccessible::ActivationObserver {
    Q_OBJECT

public:
    explicit KeystrokeListenerWatch(QObject *parent) : QObject(parent) { QAccessible::installActivationObserver(this); }

    ~KeystrokeListenerWatch() override { QAccessible::removeActivationObserver(this); }

    bool keysSkipRegistry() const { return m_noneListening && !m_listenerSeen && !m_keyWaited; }

    // A key took Qt's way: from now on every key does, in its order.
    void keyWaited()
    {
        if (m_bridgeOn) {
            m_keyWaited = true;
        }
    }

    void accessibilityActiveChanged(bool active) override
    {
        if (active) {
            askLater();
        }
    }

private slots:
    void listenerRegistered() { m_listenerSeen = true; }

private:
    // Qt's bridge connects to the bus as it goes on, in the same call.
    void askLater()
    {
        m_bridgeOn = true;
        QMetaObject::invokeMethod(this, &KeystrokeListenerWatch::ask, Qt::QueuedConnection);
    }

    void ask()
    {
        QDBusConnection bus(busName);
        if (m_asked || m_listenerSeen || !bus.isConnected()) {
            return;
        }
        m_asked = true;
        // Followed before asking, so that no listener registers unseen between the answer and the watch.
        bus.connect(QString(), controllerPath, QStringLiteral("org.a11y.atspi.DeviceEventListener"),
                    QStringLiteral("KeystrokeListenerRegistered"), this, SLOT(listenerRegistered()));
        // A registry started anew knows nothing of what the last one answered.
        auto *restarts = new QDBusServiceWatcher(registry, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(restarts, &QDBusServiceWatcher::serviceOwnerChanged, this, &KeystrokeListenerWatch::listenerRegistered);
        const QDBusMessage question = QDBusMessage::createMethodCall(
            registry, controllerPath, QStringLiteral("org.a11y.atspi.DeviceEventController"),
            QStringLiteral("GetKeystrokeListeners"));
        auto *answer = new QDBusPendingCallWatcher(bus.asyncCall(question), this);
        connect(answer, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
            call->deleteLater();
            const QDBusMessage reply = call->reply();
            if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) {
                m_listenerSeen = true; // an answer not understood: keys keep waiting
                return;
            }
            const QDBusArgument listeners = reply.arguments().constFirst().value<QDBusArgument>();
            listeners.beginArray();
            m_noneListening = listeners.atEnd();
            m_listenerSeen = m_listenerSeen || !m_noneListening;
            listeners.endArray();
        });
    }

    bool m_bridgeOn = false; // Qt's bridge has been on, so a key may have waited for the registry
    bool m_asked = false;
    bool m_noneListening = false; // the registry's answer: no keystroke listener
    bool m_listenerSeen = false;  // one registered, or the registry started anew, since the answer
    bool m_keyWaited = false;
};

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv), m_keystrokeListeners(new KeystrokeListenerWatch(this))
{
}

// Qt's bridge holds a spontaneous key and, once the registry answers that no tool took it, passes on a copy that is
// not spontaneous, which the bridge lets by. This passes on that copy at once.
// Qt 6.4 to 6.8 wait even where no keystroke listener is registered; retest with each newer Qt whether its bridge
// still does (QSpiApplicationAdaptor::eventFilter), and leave this out where it asks the registry first.
bool Application::notify(QObject *receiver, QEvent *event)
{
    if (!isKey(event) || !event->spontaneous()) {
        return QApplication::notify(receiver, event);
    }
    if (!m_keystrokeListeners->keysSkipRegistry()) {
        m_keystrokeListeners->keyWaited();
        return QApplication::notify(receiver, event);
    }
    const auto *key = static_cast<const QKeyEvent *>(event);
    QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->nativeScanCode(), key->nativeVirtualKey(),
                   key->nativeModifiers(), key->text(), key->isAutoRepeat(), key->count(), key->device());
    copy.setTimestamp(key->timestamp());
    const bool handled = QApplication::notify(receiver, &copy);
    event->setAccepted(copy.isAccepted());
    return handled;
}

#include "application.moc"
