// gpa_picture: the calculator's first frame as one picture, painted by the lightest window Qt has (QtGui only),
// the second yardstick of bench/startup beside the floor: what showing these pixels costs at the least.
#include "ui/form1_layout.h"
#include "ui/images/embedded_images.h"
#include "ui/qt_text.h"

#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>

namespace {

class PictureWindow final : public QRasterWindow {
public:
    explicit PictureWindow(const QImage &picture) : m_picture(picture) {}

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).drawImage(0, 0, m_picture); }

private:
    QImage m_picture;
};

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    // Compiled in as pixels, as the calculator's images are, so that nothing is decoded.
    const EmbeddedImage &frame = embeddedImages.front();
    const QImage picture(frame.bits, frame.width, frame.height, frame.bytesPerLine, frame.format);
    PictureWindow window(picture);
    window.setTitle(qString(form1Window.title));
    window.setGeometry(pixels(form1Window.x), pixels(form1Window.y), frame.width, frame.height);
    window.show();
    return app.exec();
}
