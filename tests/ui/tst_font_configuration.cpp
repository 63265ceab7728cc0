// The program's own font configuration: the fonts the window draws with, a typeface installed or removed, the
// folders it keeps between starts, the fallback for pasted text and the system's configuration wherever
// FONTCONFIG_FILE or FONTCONFIG_PATH names one.
#include "tests/support/window_fixture.h"
#include "ui/platform/program_names.h"
#include "ui/window_font.h"

#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QProcess>
#include <QRawFont>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextLayout>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <ctime>
#include <optional>

namespace {

// Controls of each of the design's typefaces: Arial (labels, buttons, tbx_gpa) and MS Sans Serif (text boxes).
// The window's own surface and the message box take the text boxes' font.
const QStringList arialControls = {QStringLiteral("Label34"), QStringLiteral("Label36"), QStringLiteral("btn_ok"),
                                   QStringLiteral("tc"), QStringLiteral("tbx_gpa")};
const QStringList msSansSerifControls = {QStringLiteral("Form1"), QStringLiteral("tbx1"), QStringLiteral("c10"),
                                         QStringLiteral("t5")};

// What a run of this program sees, written by `--report DIR`: its font families, one a line, each control's
// family as "name family" lines, and the window.
struct Report {
    QStringList families;
    QMap<QString, QString> controls;
    QImage window;
};

QImage windowPixels(Form1 &form)
{
    return form.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

int writeReport(const QString &dir)
{
    WindowFixture w;
    QStringList controls;
    for (const QString &name : arialControls + msSansSerifControls) {
        controls << name + u' ' + QFontInfo(w.control(name)->font()).family();
    }
    QFile families(dir + QStringLiteral("/families.txt"));
    QFile fonts(dir + QStringLiteral("/controls.txt"));
    if (!families.open(QIODevice::WriteOnly) || families.write(QFontDatabase::families().join(u'\n').toUtf8()) < 0
        || !fonts.open(QIODevice::WriteOnly) || fonts.write(controls.join(u'\n').toUtf8()) < 0
        || !windowPixels(w.form).save(dir + QStringLiteral("/window.png"))) {
        return 1;
    }
    return 0;
}

QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// This test program run again with `--report`, in `environment`; in `workingFolder` where one is given, and with
// every file it writes before QApplication limited to `fileSizeLimit` bytes where that is set.
Report runReport(const QProcessEnvironment &environment, const QString &workingFolder = {},
                 std::optional<rlim_t> fileSizeLimit = {})
{
    QTemporaryDir dir;
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setWorkingDirectory(workingFolder);
    if (fileSizeLimit) {
        // As a full file system refuses a write: it fails (EFBIG), with SIGXFSZ ignored rather than ending the child.
        child.setChildProcessModifier([limit = *fileSizeLimit] {
            const rlimit small{limit, RLIM_INFINITY};
            setrlimit(RLIMIT_FSIZE, &small);
            std::signal(SIGXFSZ, SIG_IGN);
        });
    }
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--report"), dir.path()});
    if (!child.waitForFinished(60000) || child.exitCode() != 0) {
        qWarning() << "report failed:" << child.readAllStandardError();
        return {};
    }
    Report report{readText(dir.filePath(QStringLiteral("families.txt"))).split(u'\n'),
                  {},
                  QImage(dir.filePath(QStringLiteral("window.png"))).convertToFormat(QImage::Format_RGB32)};
    for (const QString &line : readText(dir.filePath(QStringLiteral("controls.txt"))).split(u'\n')) {
        report.controls.insert(line.section(u' ', 0, 0), line.section(u' ', 1));
    }
    return report;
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

// The file of the system's own best match for `pattern`, asked of fontconfig's command, which this program's
// configuration does not reach.
QString systemFontFile(const QString &pattern)
{
    QProcess match;
    match.start(QStringLiteral("fc-match"), {QStringLiteral("--format=%{file}"), pattern});
    return match.waitForFinished(60000) ? QString::fromLocal8Bit(match.readAllStandardOutput()) : QString();
}

// A real "Arial", regular and bold, written into `folder`: Liberation Serif with its names changed by fontTools.
// A serif, so that the window's pixels show which font drew its labels.
bool makeArial(const QString &folder)
{
    static const char rename[] = R"(
import sys
from fontTools.ttLib import TTFont
source, target, style = sys.argv[1:]
font = TTFont(source)
names = {1: 'Arial', 2: style, 3: 'Arial ' + style + ' (a test font)', 4: 'Arial ' + style, 6: 'Arial-' + style}
for record in font['name'].names:
    if record.nameID in (16, 17, 21, 22):
        record.string = names[1] if record.nameID in (16, 21) else style
    elif record.nameID in names:
        record.string = names[record.nameID]
font.save(target)
)";
    for (const QString &style : {QStringLiteral("Regular"), QStringLiteral("Bold")}) {
        const QString source = systemFontFile(QStringLiteral("Liberation Serif:style=") + style);
        if (!source.contains(QStringLiteral("LiberationSerif"))) {
            qWarning() << "no Liberation Serif" << style << "to make an Arial of:" << source;
            return false;
        }
        // Debian's interpreter, which python3-fonttools is installed for; another python3 first on the PATH
        // (pyenv's, say) has no fontTools.
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"), QString::fromLatin1(rename), source,
                      folder + QStringLiteral("/Arial-") + style + QStringLiteral(".ttf"), style});
        if (!python.waitForFinished(60000) || python.exitCode() != 0) {
            qWarning() << "fontTools failed:" << python.readAllStandardError();
            return false;
        }
    }
    return true;
}

// A family of the system's configuration that the window's own leaves out (fonts-droid-fallback, in the test
// packages), so that other programs' view of the fonts can be told from the window's.
const QString systemOnlyFamily = QStringLiteral("Droid Sans Fallback");

} // namespace

class TstFontConfiguration : public QObject {
    Q_OBJECT

private slots:
    void windowDrawsWithItsFamilies();
    void nothingLeaksIntoOtherProcesses();
    void systemConfigurationWhereTheEnvironmentNamesOne_data();
    void systemConfigurationWhereTheEnvironmentNamesOne();
    void sameWindowWhateverWasKeptOfEarlierStarts_data();
    void sameWindowWhateverWasKeptOfEarlierStarts();
    void typefaceInstalledOrRemovedIsSeenAtTheNextStart_data();
    void typefaceInstalledOrRemovedIsSeenAtTheNextStart();
    void nothingKeptOfAFolderChangedWhileItLooked();
    void startMendsWhatWasPlantedAtTheRecord_data();
    void startMendsWhatWasPlantedAtTheRecord();
    void recordWhereTheEnvironmentPutsIt_data();
    void recordWhereTheEnvironmentPutsIt();
    // Last: the first pasted character that the window's fonts lack brings in the system's configuration.
    void pastedTextFallsBack();
};

void TstFontConfiguration::windowDrawsWithItsFamilies()
{
    // The kept families that are installed here, and Qt's names for the generic families.
    const QStringList families = QFontDatabase::families();
    const QStringList kept = {QStringLiteral("Arial"),
                              QStringLiteral("MS Sans Serif"),
                              QStringLiteral("Liberation Sans"),
                              QStringLiteral("Liberation Serif"),
                              QStringLiteral("Monospace"),
                              QStringLiteral("Sans Serif"),
                              QStringLiteral("Serif")};
    for (const QString &family : families) {
        QVERIFY2(kept.contains(family), qPrintable(family));
    }
    QVERIFY(families.contains(QStringLiteral("Liberation Sans")));
    QVERIFY(families.contains(QStringLiteral("Liberation Serif")));

    // Each typeface where this machine has it, else its metric twin.
    const auto drawnIn = [&](const QString &typeface) {
        return families.contains(typeface) ? typeface : QStringLiteral("Liberation Sans");
    };
    WindowFixture w;
    for (const QString &name : arialControls) {
        QCOMPARE(QFontInfo(w.control(name)->font()).family(), drawnIn(QStringLiteral("Arial")));
    }
    for (const QString &name : msSansSerifControls) {
        QCOMPARE(QFontInfo(w.control(name)->font()).family(), drawnIn(QStringLiteral("MS Sans Serif")));
    }
    QCOMPARE(drawingFamilies(QStringLiteral("Grading System of Ostrevin 0.5 A+"),
                             w.control(QStringLiteral("Label34"))->font()),
             QStringList({drawnIn(QStringLiteral("Arial"))}));
}

void TstFontConfiguration::nothingLeaksIntoOtherProcesses()
{
    QVERIFY(qEnvironmentVariableIsEmpty("FONTCONFIG_FILE"));
    QVERIFY(qEnvironmentVariableIsEmpty("FONTCONFIG_PATH"));
    QProcess fcList;
    fcList.start(QStringLiteral("fc-list"), {QStringLiteral(":"), QStringLiteral("family")});
    QVERIFY(fcList.waitForFinished(60000));
    QVERIFY(QString::fromUtf8(fcList.readAllStandardOutput()).contains(systemOnlyFamily));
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
    QCOMPARE(report.families.contains(systemOnlyFamily), systemFonts);
    QVERIFY(report.families.contains(QStringLiteral("Liberation Sans")));

    WindowFixture w;
    QCOMPARE(report.window, windowPixels(w.form));
}

void TstFontConfiguration::sameWindowWhateverWasKeptOfEarlierStarts_data()
{
    QTest::addColumn<QByteArray>("kept");
    QTest::newRow("first start: nothing kept") << QByteArray();
    QTest::newRow("a record it cannot read") << QByteArray("font folders 2\nwindow\n\x01\xFF\n");
    QTest::newRow("a record of an older kind") << QByteArray("font folders 1\nwindow /nowhere\n");
    // Of this environment, but with a folder as it was at an earlier start, and no folder of the window's fonts.
    QTest::newRow("a record that no longer holds") << QByteArray("font folders 2\n%ENVIRONMENT%"
                                                                 "checked 1 /etc/fonts/conf.d\nfonts 1 /nowhere\n"
                                                                 "window /nowhere\nend 9\n");
    // The same, for places that the environment no longer names.
    QTest::newRow("a record of other places") << QByteArray("font folders 2\nenvironment HOME /nowhere\n"
                                                            "fonts 1 /nowhere\nwindow /nowhere\nend 4\n");
}

// Whatever the user's cache folder holds of earlier starts, the window draws with the same fonts as this
// program, whose record was made at its own start. The first start leaves a sound record, which the next takes
// as it is: it neither looks at the system again nor writes the record anew.
void TstFontConfiguration::sameWindowWhateverWasKeptOfEarlierStarts()
{
    QFETCH(QByteArray, kept);
    QTemporaryDir cache;
    QByteArray environmentLines;
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "FONTCONFIG_SYSROOT"}) {
        const QByteArray value = qstrcmp(name, "XDG_CACHE_HOME") == 0 ? cache.path().toLocal8Bit() : qgetenv(name);
        environmentLines += "environment " + QByteArray(name) + ' ' + value.toPercentEncoding("/") + '\n';
    }
    kept.replace("%ENVIRONMENT%", environmentLines);
    if (!kept.isEmpty()) {
        QVERIFY(QDir().mkpath(cache.filePath(QStringLiteral(GPA_PACKAGE))));
        QFile record(cache.filePath(QStringLiteral(GPA_PACKAGE "/font-folders")));
        QVERIFY(record.open(QIODevice::WriteOnly));
        QCOMPARE(record.write(kept), kept.size());
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), cache.path());
    const QString recordPath = cache.filePath(QStringLiteral(GPA_PACKAGE "/font-folders"));
    // What identifies the file the record is: a new one, or one written again, differs in one of them.
    const auto fileOf = [&recordPath] {
        struct stat status{};
        if (stat(QFile::encodeName(recordPath).constData(), &status) != 0) {
            return QByteArray();
        }
        return QByteArray::number(static_cast<qulonglong>(status.st_ino)) + ' '
            + QByteArray::number(static_cast<qlonglong>(status.st_mtim.tv_sec)) + '.'
            + QByteArray::number(static_cast<qlonglong>(status.st_mtim.tv_nsec));
    };
    const Report first = runReport(environment);
    const QByteArray leftByFirst = fileOf();
    QVERIFY2(!leftByFirst.isEmpty(), "the first start left no record");
    const Report again = runReport(environment); // from what the first kept
    QCOMPARE(fileOf(), leftByFirst);

    WindowFixture w;
    const QImage here = windowPixels(w.form);
    QCOMPARE(first.families, QFontDatabase::families());
    QCOMPARE(first.window, here);
    QCOMPARE(again.families, QFontDatabase::families());
    QCOMPARE(again.window, here);
}

void TstFontConfiguration::typefaceInstalledOrRemovedIsSeenAtTheNextStart_data()
{
    QTest::addColumn<bool>("folderBefore");
    QTest::newRow("the user's font folder made with it") << false;
    QTest::newRow("into the user's font folder") << true;
}

// A real Arial in a font folder of the system's configuration, here the user's ($XDG_DATA_HOME/fonts): the
// window draws its labels and buttons with it from the next start on, and without it again once it is gone.
void TstFontConfiguration::typefaceInstalledOrRemovedIsSeenAtTheNextStart()
{
    QFETCH(bool, folderBefore);
    QTemporaryDir home;
    const QString fonts = home.filePath(QStringLiteral("data/fonts"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    if (folderBefore) {
        QVERIFY(QDir().mkpath(fonts));
    }
    const Report before = runReport(environment);
    QVERIFY(!before.window.isNull());
    if (before.families.contains(QStringLiteral("Arial"))) {
        QSKIP("This machine has an Arial of its own; which of two the window draws with is fontconfig's choice.");
    }

    QVERIFY(QDir().mkpath(fonts));
    QVERIFY(makeArial(fonts));
    const Report with = runReport(environment);
    QVERIFY(with.families.contains(QStringLiteral("Arial")));
    for (const QString &name : arialControls) {
        QCOMPARE(with.controls.value(name), QStringLiteral("Arial"));
    }
    for (const QString &name : msSansSerifControls) {
        QCOMPARE(with.controls.value(name), before.controls.value(name));
    }
    // Drawn with it: the labels in its serif glyphs, the text boxes as before.
    WindowFixture w;
    const QRect label = w.control(QStringLiteral("Label34"))->geometry();
    const QRect box = w.control(QStringLiteral("c1"))->geometry();
    QVERIFY(with.window.copy(label) != before.window.copy(label));
    QCOMPARE(with.window.copy(box), before.window.copy(box));

    QVERIFY(QDir(fonts).removeRecursively());
    if (folderBefore) {
        QVERIFY(QDir().mkpath(fonts));
    }
    const Report after = runReport(environment);
    QVERIFY(!after.families.contains(QStringLiteral("Arial")));
    QCOMPARE(after.controls, before.controls);
    QCOMPARE(after.window, before.window);
}

// A font folder whose time is not yet past, as when a font is installed while the program starts: what was read
// of it may be from before the change, so nothing is kept, and the next start looks again.
void TstFontConfiguration::nothingKeptOfAFolderChangedWhileItLooked()
{
    QTemporaryDir home;
    const QString fonts = home.filePath(QStringLiteral("data/fonts"));
    QVERIFY(QDir().mkpath(fonts));
    const auto setTime = [&](time_t seconds) {
        const timespec times[2] = {{seconds, 0}, {seconds, 0}};
        return utimensat(AT_FDCWD, QFile::encodeName(fonts).constData(), times, 0) == 0;
    };
    QVERIFY(setTime(time(nullptr) + 3600));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    const QString record = home.filePath(QStringLiteral("cache/" GPA_PACKAGE "/font-folders"));

    WindowFixture w;
    const QImage here = windowPixels(w.form);
    const Report changing = runReport(environment);
    QCOMPARE(changing.window, here);
    QVERIFY(!QFile::exists(record));

    QVERIFY(setTime(time(nullptr) - 3600));
    const Report settled = runReport(environment);
    QCOMPARE(settled.window, here);
    QVERIFY(QFile::exists(record));
}

namespace {

// A file as it stands: which file it is and when it was last written; all zero where there is none.
struct FileStamp {
    ino_t inode = 0;
    long long written = 0;
    bool operator==(const FileStamp &) const = default;
};

FileStamp stampOf(const QString &path)
{
    struct stat status{};
    if (lstat(QFile::encodeName(path).constData(), &status) != 0) {
        return {};
    }
    return {status.st_ino, static_cast<long long>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec};
}

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void TstFontConfiguration::startMendsWhatWasPlantedAtTheRecord_data()
{
    // What stands at the record's place: made by a shell command in the record's folder, where "precious" and
    // "missing" name files beside it in the test's folder, and where font-folders already holds the record that a
    // first start made.
    QTest::addColumn<QString>("plant");
    QTest::addColumn<bool>("fileSystemFull");
    QTest::addColumn<bool>("mended"); // a record the next start keeps is there afterwards
    // A folder of the test's own, "forged", named in the record as a font folder with its time and as the window's.
    const QString forge = QStringLiteral(
        "f=$(cd ../../forged && pwd -P) && t=$(stat -c %Y \"$f\")$(stat -c %y \"$f\" | sed 's/.*\\.\\([0-9]*\\) "
        ".*/\\1/')"
        " && sed -i '$d' font-folders && printf 'fonts %s %s\\nwindow %s\\n' \"$t\" \"$f\" \"$f\" >> font-folders"
        " && echo end $(wc -l < font-folders) >> font-folders");
    QTest::newRow("a symlink to a file of the user's") << "ln -sf ../precious font-folders" << false << true;
    QTest::newRow("a dangling symlink") << "ln -sf ../missing font-folders" << false << true;
    QTest::newRow("a FIFO") << "rm font-folders && mkfifo font-folders" << false << true;
    QTest::newRow("a symlink to /dev/zero") << "ln -sf /dev/zero font-folders" << false << true;
    QTest::newRow("a sparse file of 1 GiB") << "truncate -s 1G font-folders" << false << true;
    QTest::newRow("the record cut before its last line") << "sed -i '$d' font-folders" << false << true;
    QTest::newRow("the record cut inside its font folders")
        << "head -c $(($(grep -m1 -b ^fonts font-folders | cut -d: -f1) + 20)) font-folders > cut &&"
           " mv cut font-folders"
        << false << true;
    QTest::newRow("a window folder added that it never checked")
        << "sed -i '$s|.*|window /nowhere|' font-folders && echo end $(wc -l < font-folders) >> font-folders" << false
        << true;
    QTest::newRow("a forged font folder of the window's, a FIFO in it")
        << "mkdir ../../forged && mkfifo ../../forged/a.ttf && " + forge << false << true;
    QTest::newRow("a forged font folder of the window's, a font in it")
        << "mkdir ../../forged && cp \"$(fc-match -f %{file} 'Liberation Sans')\" ../../forged/ && " + forge << false
        << true;
    QTest::newRow("a full file system, a record out of date")
        << "sed -i 's/^environment HOME .*/environment HOME \\/nowhere/' font-folders" << true << false;
    QTest::newRow("a full file system, no record") << "rm font-folders" << true << false;
}

// Whatever was planted at the record's place, the start neither waits on it nor reads it without end, writes
// through no link and trusts no cut or forged record: the window draws with its own fonts, a sound record replaces
// what was there, and the next start keeps that one. Where the file system takes no record, the old one stays as
// it was, or none.
void TstFontConfiguration::startMendsWhatWasPlantedAtTheRecord()
{
    QFETCH(QString, plant);
    QFETCH(bool, fileSystemFull);
    QFETCH(bool, mended);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("cache/" GPA_PACKAGE));
    const QString record = folder + QStringLiteral("/font-folders");
    const QString precious = dir.filePath(QStringLiteral("precious"));
    {
        QFile file(precious);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write("the user's own words\n") > 0);
        QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral("cache")));
    QVERIFY(!runReport(environment).window.isNull());
    QVERIFY(QFile::exists(record));

    QProcess shell;
    shell.setWorkingDirectory(folder);
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), plant});
    QVERIFY(shell.waitForFinished(60000));
    QCOMPARE(shell.exitCode(), 0);
    // Read only where it is a plain file: the test would wait on a FIFO for good.
    const QByteArray planted = mended ? QByteArray() : contentsOf(record);
    const QStringList plantedNames = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    const FileStamp plantedStamp = stampOf(record);

    const std::optional<rlim_t> limit = fileSystemFull ? std::optional<rlim_t>(0) : std::nullopt;
    const Report started = runReport(environment, {}, limit);
    // No fontconfig cache of a folder that only the record named, where root's or the user's caches are kept.
    const QByteArray forged = QFile::encodeName(dir.filePath(QStringLiteral("forged")));
    for (const QString &caches :
         {QStringLiteral("/var/cache/fontconfig"), dir.filePath(QStringLiteral("cache/fontconfig"))}) {
        for (QDirIterator cache(caches, QDir::Files); cache.hasNext();) {
            QVERIFY2(!contentsOf(cache.next()).contains(forged), qPrintable(cache.filePath()));
        }
    }
    WindowFixture w;
    const QImage here = windowPixels(w.form);
    QCOMPARE(started.families, QFontDatabase::families());
    QCOMPARE(started.window, here);
    QCOMPARE(contentsOf(precious), QByteArray("the user's own words\n"));
    struct stat status{};
    QVERIFY(stat(QFile::encodeName(precious).constData(), &status) == 0);
    QCOMPARE(status.st_mode & 0777, 0600u);
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("missing"))));
    if (mended) {
        QVERIFY(QFileInfo(record).isFile() && !QFileInfo(record).isSymLink());
        const FileStamp stamp = stampOf(record);
        QVERIFY(stamp != plantedStamp);
        QCOMPARE(runReport(environment).window, here);
        QCOMPARE(stampOf(record), stamp);
    } else {
        QCOMPARE(contentsOf(record), planted);
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), plantedNames);
    }
}

void TstFontConfiguration::recordWhereTheEnvironmentPutsIt_data()
{
    // Values with HOME/ and WORK/ for the test's home and working folders; a null value unsets the variable.
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("cacheHome");
    QTest::addColumn<QString>("record"); // where the record then is, or empty for nowhere
    QTest::newRow("XDG_CACHE_HOME relative, ignored")
        << "HOME" << "relcache" << "HOME/.cache/" GPA_PACKAGE "/font-folders";
    QTest::newRow("XDG_CACHE_HOME empty") << "HOME" << "" << "HOME/.cache/" GPA_PACKAGE "/font-folders";
    QTest::newRow("no HOME") << QString() << QString() << QString();
    QTest::newRow("no HOME, XDG_CACHE_HOME relative") << QString() << "relcache" << QString();
}

// The start works wherever the environment points, and keeps its record only where the XDG rule puts it: never
// in the working folder, and nowhere without a HOME (not in a /.cache of the file system's root).
void TstFontConfiguration::recordWhereTheEnvironmentPutsIt()
{
    QFETCH(QString, home);
    QFETCH(QString, cacheHome);
    QFETCH(QString, record);
    QTemporaryDir dir;
    const QString homeFolder = dir.filePath(QStringLiteral("home"));
    const QString workFolder = dir.filePath(QStringLiteral("work"));
    QVERIFY(QDir().mkpath(homeFolder) && QDir().mkpath(workFolder));
    const auto placed = [&](QString value) {
        return value.replace(QStringLiteral("HOME"), homeFolder).replace(QStringLiteral("WORK"), workFolder);
    };
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto &[name, value] :
         {std::pair(QStringLiteral("HOME"), home), std::pair(QStringLiteral("XDG_CACHE_HOME"), cacheHome)}) {
        if (value.isNull()) {
            environment.remove(name);
        } else {
            environment.insert(name, placed(value));
        }
    }
    const bool rootCacheBefore = QFile::exists(QStringLiteral("/.cache/" GPA_PACKAGE));

    const Report started = runReport(environment, workFolder);
    WindowFixture w;
    QCOMPARE(started.window, windowPixels(w.form));
    QCOMPARE(QDir(workFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    QCOMPARE(QFile::exists(QStringLiteral("/.cache/" GPA_PACKAGE)), rootCacheBefore);
    if (record.isEmpty()) {
        QCOMPARE(QDir(homeFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    } else {
        QVERIFY(QFileInfo(placed(record)).isFile());
    }
}

// Characters that no font of the window has, pasted into two boxes: each is drawn from a system font that has
// it, whichever that is on this machine, and the box shows it as a box laid out afresh would.
void TstFontConfiguration::pastedTextFallsBack()
{
    struct Case {
        const char *box;
        QString text;
    };
    // A full-width digit first, then a Chinese character, once the system's fonts are there.
    const Case cases[] = {{"tbx1", QStringLiteral("\uFF11")}, {"tbx2", QStringLiteral("\u4E2D")}};
    WindowFixture w;
    const QStringList windowFamilies = QFontDatabase::families();
    for (const Case &c : cases) {
        QCOMPARE(drawingFamilies(c.text, w.box(QString::fromLatin1(c.box))->font()),
                 QStringList({QStringLiteral("missing")}));
    }
    for (const Case &c : cases) {
        QGuiApplication::clipboard()->setText(c.text);
        w.click(QString::fromLatin1(c.box));
        w.key(Qt::Key_V, Qt::ControlModifier);
    }
    const QStringList systemFamilies = QFontDatabase::families();
    for (const Case &c : cases) {
        QLineEdit *box = w.box(QString::fromLatin1(c.box));
        QCOMPARE(box->text(), c.text);
        const QStringList families = drawingFamilies(c.text, box->font());
        QCOMPARE(families.size(), 1);
        QVERIFY2(families[0] != u"missing" && !windowFamilies.contains(families[0]), qPrintable(families[0]));
        QVERIFY2(systemFamilies.contains(families[0]), qPrintable(families[0]));
        // The box shows the text as one laid out afresh would: the glyph, not the empty box drawn before.
        const QImage shown = box->grab().toImage();
        QEvent fontChange(QEvent::FontChange);
        QCoreApplication::sendEvent(box, &fontChange);
        QCOMPARE(box->grab().toImage(), shown);
    }
}

int main(int argc, char *argv[])
{
    const bool report = argc == 3 && std::strcmp(argv[1], "--report") == 0;
    // The test's own cache folder, with nothing of earlier runs in it; the runs it starts share it.
    QTemporaryDir cache;
    if (!report) {
        qputenv("XDG_CACHE_HOME", cache.path().toLocal8Bit());
    }
    useWindowFontConfiguration();
    if (report) {
        // A file size limit that a test set for the record, lifted for the report's own files.
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    QApplication app(argc, argv);
    if (report) {
        return writeReport(QString::fromLocal8Bit(argv[2]));
    }
    TstFontConfiguration test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_font_configuration.moc"
