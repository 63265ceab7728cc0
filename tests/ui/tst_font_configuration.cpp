// The program's own font configuration: the fonts the window draws with, the fallback for pasted text, and
// the system's configuration wherever FONTCONFIG_FILE or FONTCONFIG_PATH names one.
#include "ui/font_configuration.h"
#include "window_fixture.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QProcess>
#include <QRawFont>
#include <QTemporaryDir>
#include <QTextLayout>

#include <cstring>

namespace {

// What a run of this program sees, written by `--report DIR`: its font families, one a line, and the window.
struct Report {
    QStringList families;
    QImage window;
};

QImage windowPixels(Form1 &form)
{
    return form.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

int writeReport(const QString &dir)
{
    WindowFixture w;
    QFile families(dir + QStringLiteral("/families.txt"));
    if (!families.open(QIODevice::WriteOnly) ||
        families.write(QFontDatabase::families().join(u'\n').toUtf8()) < 0 ||
        !windowPixels(w.form).save(dir + QStringLiteral("/window.png"))) {
        return 1;
    }
    return 0;
}

// This test program run again with `--report`, in `environment`.
Report runReport(const QProcessEnvironment &environment)
{
    QTemporaryDir dir;
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--report"), dir.path()});
    if (!child.waitForFinished(60000) || child.exitCode() != 0) {
        qWarning() << "report failed:" << child.readAllStandardError();
        return {};
    }
    QFile families(dir.filePath(QStringLiteral("families.txt")));
    if (!families.open(QIODevice::ReadOnly)) {
        return {};
    }
    return {QString::fromUtf8(families.readAll()).split(u'\n'), QImage(dir.filePath(QStringLiteral("window.png")))};
}

// The families whose glyphs draw `text` in `font`; a glyph missing from them all counts as "missing".
QStringList drawingFamilies(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList families;
    for (const QGlyphRun &run : layout.glyphRuns()) {
        families << (run.glyphIndexes().contains(0) ? QStringLiteral("missing") : run.rawFont().familyName());
    }
    return families;
}

// A family of the system's configuration that the window's own leaves out, with the glyphs Liberation lacks
// (fonts-droid-fallback, in the test packages).
const QString cjkFamily = QStringLiteral("Droid Sans Fallback");

} // namespace

class TstFontConfiguration : public QObject {
    Q_OBJECT

private slots:
    void windowDrawsWithItsFamilies();
    void nothingLeaksIntoOtherProcesses();
    void systemConfigurationWhereTheEnvironmentNamesOne_data();
    void systemConfigurationWhereTheEnvironmentNamesOne();
    // Last: the first pasted character that the window's fonts lack brings in the system's configuration.
    void pastedTextFallsBack();
};

void TstFontConfiguration::windowDrawsWithItsFamilies()
{
    // The kept families that are installed here, and Qt's names for the generic families.
    QCOMPARE(QFontDatabase::families(),
             QStringList({QStringLiteral("Liberation Sans"), QStringLiteral("Liberation Serif"),
                          QStringLiteral("Monospace"), QStringLiteral("Sans Serif"), QStringLiteral("Serif")}));
    WindowFixture w;
    for (const char *name : {"Form1", "tbx1", "c10", "t5", "tbx_gpa", "Label34", "Label36", "btn_ok", "tc"}) {
        QCOMPARE(QFontInfo(w.control(QString::fromLatin1(name))->font()).family(), QStringLiteral("Liberation Sans"));
    }
    QCOMPARE(drawingFamilies(QStringLiteral("Grading System of Ostrevin 0.5 A+"),
                             w.control(QStringLiteral("Label34"))->font()),
             QStringList({QStringLiteral("Liberation Sans")}));
}

void TstFontConfiguration::nothingLeaksIntoOtherProcesses()
{
    QVERIFY(qEnvironmentVariableIsEmpty("FONTCONFIG_FILE"));
    QVERIFY(qEnvironmentVariableIsEmpty("FONTCONFIG_PATH"));
    QProcess fcList;
    fcList.start(QStringLiteral("fc-list"), {QStringLiteral(":"), QStringLiteral("family")});
    QVERIFY(fcList.waitForFinished(60000));
    QVERIFY(QString::fromUtf8(fcList.readAllStandardOutput()).contains(cjkFamily));
}

void TstFontConfiguration::systemConfigurationWhereTheEnvironmentNamesOne_data()
{
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("systemFonts");
    QTest::newRow("neither") << QString() << QString() << false;
    QTest::newRow("FONTCONFIG_FILE") << QStringLiteral("FONTCONFIG_FILE") << QStringLiteral("/etc/fonts/fonts.conf")
                                     << true;
    QTest::newRow("FONTCONFIG_PATH") << QStringLiteral("FONTCONFIG_PATH") << QStringLiteral("/etc/fonts") << true;
}

// The same window, pixel for pixel, from either configuration.
void TstFontConfiguration::systemConfigurationWhereTheEnvironmentNamesOne()
{
    QFETCH(QString, variable);
    QFETCH(QString, value);
    QFETCH(bool, systemFonts);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!variable.isEmpty()) {
        environment.insert(variable, value);
    }
    const Report report = runReport(environment);
    QCOMPARE(report.families.contains(cjkFamily), systemFonts);
    QVERIFY(report.families.contains(QStringLiteral("Liberation Sans")));

    WindowFixture w;
    const QImage here = windowPixels(w.form);
    QCOMPARE(report.window.convertToFormat(QImage::Format_RGB32), here);
}

void TstFontConfiguration::pastedTextFallsBack()
{
    struct Case {
        const char *box;
        QString text;
    };
    // A full-width digit first, then a Chinese character, once the system's fonts are there.
    const Case cases[] = {{"tbx1", QStringLiteral("\uFF11")}, {"tbx2", QStringLiteral("\u4E2D")}};
    WindowFixture w;
    QVERIFY(!QFontDatabase::families().contains(cjkFamily));
    for (const Case &c : cases) {
        QGuiApplication::clipboard()->setText(c.text);
        w.click(QString::fromLatin1(c.box));
        w.key(Qt::Key_V, Qt::ControlModifier);
    }
    QVERIFY(QFontDatabase::families().contains(cjkFamily));
    for (const Case &c : cases) {
        QLineEdit *box = w.box(QString::fromLatin1(c.box));
        QCOMPARE(box->text(), c.text);
        QCOMPARE(drawingFamilies(c.text, box->font()), QStringList({cjkFamily}));
        // The box shows the text as one laid out afresh would: the glyph, not the empty box drawn before.
        const QImage shown = box->grab().toImage();
        QEvent fontChange(QEvent::FontChange);
        QCoreApplication::sendEvent(box, &fontChange);
        QCOMPARE(box->grab().toImage(), shown);
    }
}

int main(int argc, char *argv[])
{
    useWindowFontConfiguration();
    QApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--report") == 0) {
        return writeReport(QString::fromLocal8Bit(argv[2]));
    }
    TstFontConfiguration test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_font_configuration.moc"
