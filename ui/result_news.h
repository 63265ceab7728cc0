// The GPA told to assistive tools after a calculation, wherever the focus is.
#pragma once

#include <QObject>
#include <QString>

// Qt 6.4 has no announcement of its own (Qt 6.8 brings QAccessibleAnnouncementEvent), and its AT-SPI bridge
// sends a changed name or description without the new text, which Orca cannot read. What screen readers do
// read out unasked is a notification that shows. This is one, of the application itself rather than of the
// window: inside the window, Orca would first read the whole window, its title and every caption, before it.
class ResultNews final : public QObject {
public:
    explicit ResultNews(QObject *parent);

    // Tells assistive tools of the notification "GPA", described by the GPA's text.
    void tell(const QString &gpa);

    QString gpa() const { return m_gpa; }

private:
    QString m_gpa;
};
