// The GPA told to assistive tools: an announcement of the window (Qt 6.8), or a notification of the application,
// an accessible object shown anew after each calculation (Qt 6.4).
#include "ui/accessibility/result_news.h"

#include <QAccessible>

#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
#include <QAccessibleObject>
#include <QCoreApplication>

namespace {

// Qt 6.8 has QAccessibleAnnouncementEvent; this branch goes with Qt 6.4 (retest Orca's reading of the GPA).
class ResultNewsAccessible final : public QAccessibleObject {
public:
    // `gpa` is the news's own, which lives as long as this.
    ResultNewsAccessible(ResultNews *news, const QString &gpa) : QAccessibleObject(news), m_gpa(gpa) {}

    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(QCoreApplication::instance());
    }
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override { return {}; }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            return QStringLiteral("GPA");
        case QAccessible::Description:
            return m_gpa;
        default:
            return {};
        }
    }

private:
    const QString &m_gpa;
};

} // namespace
#endif

ResultNews::ResultNews(QObject *window) : QObject(window)
{
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    QAccessible::registerAccessibleInterface(new ResultNewsAccessible(this, m_gpa));
#endif
}

void ResultNews::tell(const QString &gpa)
{
    m_gpa = gpa;
    if (!QAccessible::isActive()) {
        return;
    }
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // Polite: after what the reader is saying of the focus (OK, when it was clicked).
    QAccessibleAnnouncementEvent announcement(parent(), QStringLiteral("GPA %1").arg(gpa));
    QAccessible::updateAccessibility(&announcement);
#else
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
#endif
}
