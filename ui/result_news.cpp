// The notification that tells the GPA: an accessible object of the application, shown anew after each calculation.
#include "ui/result_news.h"

#include <QAccessibleObject>
#include <QCoreApplication>

namespace {

// Shows assistive tools one childless notification whose description is read from ResultNews at
// each query, so tell() need only store the new text and then send a show event.
class ResultNewsAccessible final : public QAccessibleObject {
public:
    explicit ResultNewsAccessible(ResultNews *news) : QAccessibleObject(news), m_news(news) {}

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
            return m_news->gpa();
        default:
            return {};
        }
    }

private:
    ResultNews *m_news;
};

} // namespace

ResultNews::ResultNews(QObject *parent) : QObject(parent)
{
    // Registered here, the interface is found without a factory; Qt's accessibility cache owns it
    // and deletes it once this object is destroyed.
    QAccessible::registerAccessibleInterface(new ResultNewsAccessible(this));
}

void ResultNews::tell(const QString &gpa)
{
    // Stored before the event, since a tool may ask for the description while handling it.
    m_gpa = gpa;
    if (QAccessible::isActive()) {
        // Sent even for an unchanged text, so the same GPA twice is shown twice.
        QAccessibleEvent shown(this, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
    }
}
