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

// What the registry says of keystroke listeners, asked as the bridge goes on and again whenever the registry tells
// of a listener registered or gone, or is started anew. Keys may skip the registry only while its latest answer is
// that there are none, nothing has changed since, and the bridge holds no key that took its way: a key let through
// while an earlier one still waits would overtake it. Only the registry's own signals count: any client on the bus
// may send one.
class KeystrokeListenerWatch final : public QObject, public QAccessible::ActivationObserver {
    Q_OBJECT

public:
    explicit KeystrokeListenerWatch(QObject *parent) : QObject(parent) { QAccessible::installActivationObserver(this); }

    ~KeystrokeListenerWatch() override { QAccessible::removeActivationObserver(this); }

    bool keysSkipRegistry() const { return m_noneListening && m_held == 0; }

    // A key took Qt's way at its window: the bridge holds it until the registry answers, and then passes on a
    // copy that is not spontaneous.
    void keyWaited(const QObject *receiver)
    {
        if (m_bridgeOn && receiver->isWindowType()) {
            ++m_held;
        }
    }

    void keyPassedOn(const QObject *receiver)
    {
        if (m_held > 0 && receiver->isWindowType()) {
            --m_held;
        }
    }

    void accessibilityActiveChanged(bool active) override
    {
        if (active && !m_bridgeOn) {
            m_bridgeOn = true;
            // Qt's bridge connects to the bus as it goes on, in the same call.
            QMetaObject::invokeMethod(this, &KeystrokeListenerWatch::follow, Qt::QueuedConnection);
        }
    }

private slots:
    // A listener registered or gone, or another registry: what was answered no longer holds.
    void listenersChanged()
    {
        m_noneListening = false;
        ask();
    }

private:
    void follow()
    {
        QDBusConnection bus(busName);
        if (!bus.isConnected()) {
            return;
        }
        // Followed before asking, so that no listener registers unseen between the answer and the watch; with the
        // registry's name, so that only the name's owner is heard.
        const QString listenerInterface = QStringLiteral("org.a11y.atspi.DeviceEventListener");
        for (const QString &signal :
             {QStringLiteral("KeystrokeListenerRegistered"), QStringLiteral("KeystrokeListenerDeregistered")}) {
            bus.connect(registry, controllerPath, listenerInterface, signal, this, SLOT(listenersChanged()));
        }
        auto *restarts = new QDBusServiceWatcher(registry, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(restarts, &QDBusServiceWatcher::serviceOwnerChanged, this, &KeystrokeListenerWatch::listenersChanged);
        ask();
    }

    void ask()
    {
        if (m_misunderstood) {
            return;
        }
        const quint64 question = ++m_question;
        const QDBusMessage message = QDBusMessage::createMethodCall(
            registry, controllerPath, QStringLiteral("org.a11y.atspi.DeviceEventController"),
            QStringLiteral("GetKeystrokeListeners"));
        auto *answer = new QDBusPendingCallWatcher(QDBusConnection(busName).asyncCall(message), this);
        connect(answer, &QDBusPendingCallWatcher::finished, this, [this, question](QDBusPendingCallWatcher *call) {
            call->deleteLater();
            if (question != m_question) {
                return; // asked again since
            }
            const QDBusMessage reply = call->reply();
            // An array of the listeners' (bus name, path, kind, key set, event types, synchronous, preemptive,
            // global); anything else is not understood, and keys keep waiting for good.
            if (reply.type() != QDBusMessage::ReplyMessage
                || reply.signature() != QStringLiteral("a(souua(iisi)u(bbb))")) {
                m_misunderstood = reply.type() == QDBusMessage::ReplyMessage;
                return;
            }
            const QDBusArgument listeners = reply.arguments().constFirst().value<QDBusArgument>();
            listeners.beginArray();
            m_noneListening = listeners.atEnd();
            listeners.endArray();
        });
    }

    bool m_bridgeOn = false;      // Qt's bridge has been on, so keys may have waited for the registry
    bool m_misunderstood = false; // an answer of another kind came: keys wait for the rest of the run
    bool m_noneListening = false; // the latest answer: no keystroke listener, and nothing changed since
    quint64 m_question = 0;       // the latest question; only its answer counts
    int m_held = 0;               // keys that took Qt's way and have not been passed on yet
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
    if (!isKey(event)) {
        return QApplication::notify(receiver, event);
    }
    if (!event->spontaneous()) {
        m_keystrokeListeners->keyPassedOn(receiver);
        return QApplication::notify(receiver, event);
    }
    if (!m_keystrokeListeners->keysSkipRegistry()) {
        m_keystrokeListeners->keyWaited(receiver);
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
