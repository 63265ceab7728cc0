// A picture box: its built-in image unscaled from the top-left of the inner area, cut where it does not fit.
#include "ui/picture_box.h"

#include "ui/form1_layout.h"
#include "ui/images/embedded_images.h"
#include "ui/images/grading_scale.h"

#include <QAccessibleWidget>
#include <QPainter>

#include <algorithm>
#include <string_view>

// The built-in images' serif is the one the window keeps.
static_assert([] {
    const std::u16string_view images(gradingScaleFamily);
    return std::equal(images.begin(), images.end(), windowFamilies.serif.begin(), windowFamilies.serif.end());
}());

namespace {

const QString gradingScale = QStringLiteral("scale.png");

QString atDoubleRatio(QString image)
{
    return image.insert(image.lastIndexOf(u'.'), QStringLiteral("@2x"));
}

} // namespace

QPixmap builtInImage(const QString &file)
{
    const auto found = std::find_if(embeddedImages.begin(), embeddedImages.end(), [&file](const EmbeddedImage &image) {
        return QStringView(file) == QStringView(image.file);
    });
    if (found == embeddedImages.end()) {
        return {};
    }
    // Over the program's own pixels: nothing is copied before the pixmap is made.
    QImage image(found->bits, found->width, found->height, found->bytesPerLine, found->format);
    if (!found->colours.empty()) {
        image.setColorTable(QList<QRgb>(found->colours.begin(), found->colours.end()));
    }
    image.setDevicePixelRatio(found->ratio);
    return QPixmap::fromImage(image);
}

PictureBox::PictureBox(QWidget *parent, const QString &image) : QFrame(parent), m_image(image)
{
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
}

QPixmap PictureBox::imageAt(qreal ratio, int deviceHeight) const
{
    QPixmap image;
    if (ratio == 1 || ratio == 2) {
        image = builtInImage(ratio == 1 ? m_image : atDoubleRatio(m_image));
    } else if (m_image == gradingScale) {
        // Shrinking or stretching the table would break its rules and letters, so it is drawn afresh in the
        // serif of the built-in images; only here, so that the usual ratios load no font for it.
        image = QPixmap::fromImage(drawGradingScale(ratio, QString::fromUtf16(gradingScaleFamily), deviceHeight));
    } else {
        // A colour picture survives smooth scaling, best from the larger built-in image; it fills the height
        // as it does at the whole ratios.
        const QPixmap source = builtInImage(ratio > 1 ? atDoubleRatio(m_image) : m_image);
        const QSizeF size = source.deviceIndependentSize();
        image = source.scaled(qRound(size.width() * deviceHeight / size.height()), deviceHeight, Qt::IgnoreAspectRatio,
                              Qt::SmoothTransformation);
    }
    // Drawn in device pixels, whatever ratio Qt read from the file's name.
    image.setDevicePixelRatio(1);
    return image;
}

void PictureBox::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    // In device pixels, so that no fraction of a ratio resamples the image; the inner area's edges fall
    // where Qt puts them for the other controls, on the nearest device pixel.
    const QTransform toDevice = painter.deviceTransform();
    const QRectF edges = toDevice.mapRect(QRectF(contentsRect()));
    const QRect inner(QPoint(qRound(edges.left()), qRound(edges.top())),
                      QPoint(qRound(edges.right()) - 1, qRound(edges.bottom()) - 1));
    const qreal ratio = devicePixelRatioF();
    if (ratio != m_ratio || inner.height() != m_deviceHeight) {
        m_pixmap = imageAt(ratio, inner.height());
        m_ratio = ratio;
        m_deviceHeight = inner.height();
    }
    painter.setWorldTransform(toDevice.inverted());
    painter.setClipRect(inner);
    painter.drawPixmap(inner.topLeft(), m_pixmap);
}

QAccessibleInterface *PictureBox::accessible(const QString &className, QObject *object)
{
    static const QString name = QString::fromLatin1(staticMetaObject.className());
    auto *picture = className == name ? qobject_cast<PictureBox *>(object) : nullptr;
    return picture ? new QAccessibleWidget(picture, QAccessible::Graphic) : nullptr;
}
