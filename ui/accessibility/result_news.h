// The GPA told to assistive tools after a calculation, wherever the focus is.
#pragma once

#include <QObject>
#include <QString>

// Tells screen readers "GPA 3.471" unasked, without moving the focus. Qt 6.8 announces it (an AT-SPI
// announcement, read out as it is). Qt 6.4 has no announcement, and its AT-SPI bridge sends a changed name or
// description without the new text, which Orca cannot read; what screen readers do read out unasked is a
// notification that shows. So there it is one, of the application itself rather than of the window: inside
// the window, Orca would first read the whole window, its title and every caption, before it.
class ResultNews final : public QObject {
public:
    // Tells of the results of `window`.
    explicit ResultNews(QObject *window);

    void tell(const QString &gpa);

private:
    QString m_gpa;
};
