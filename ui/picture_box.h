// A picture box: its built-in image unscaled from the top-left of the inner area, cut where it does not fit.
#pragma once

#include <QFrame>
#include <QPixmap>
#include <QString>

class QAccessibleInterface;

class PictureBox final : public QFrame {
    Q_OBJECT

public:
    // `image` names the built-in image at ratio 1; "@2x" before the extension names the one at ratio 2.
    PictureBox(QWidget *parent, const QString &image);

    // For QAccessible::installFactory: a PictureBox read as an image, which as a plain frame a screen reader would
    // call a window frame; none for any other object.
    static QAccessibleInterface *accessible(const QString &className, QObject *object);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The image as drawn at a device pixel ratio, one image pixel to one device pixel, for an inner area
    // `deviceHeight` device pixels high.
    QPixmap imageAt(qreal ratio, int deviceHeight) const;

    QString m_image;
    QPixmap m_pixmap; // made at the first paint, and again when the ratio changes
    qreal m_ratio = 0;
    int m_deviceHeight = 0;
};

// The built-in image made from the PNG file of that name in ui/images ("scale.png", say), as Qt would decode
// that file; a null pixmap for no such image.
QPixmap builtInImage(const QString &file);
