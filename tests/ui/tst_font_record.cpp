// The font-folder record on its own: where the environment puts it, which files are read as a record, and what
// a write does to whatever was planted at its place or when the file system refuses it.
#include "ui/platform/font_record.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>

Q_DECLARE_METATYPE(std::optional<std::string>)

namespace {

namespace fs = std::filesystem;

// A sound record as this test writes it by hand: two checked files, two font folders, one of them the window's.
const QByteArray soundRecord = "font folders 2\n"
                               "environment HOME /home/student\n"
                               "environment XDG_CACHE_HOME \n"
                               "checked 1700000000000000000 /etc/fonts/fonts.conf\n"
                               "checked 1700000000000000001 /etc/fonts/conf.d\n"
                               "fonts 1700000000000000002 /usr/share/fonts/truetype/liberation\n"
                               "fonts -1 /home/student/.local/share/fonts\n"
                               "window /usr/share/fonts/truetype/liberation\n"
                               "end 8\n";

FontFolders soundFolders()
{
    FontFolders folders;
    folders.environment = {{"HOME", "/home/student"}, {"XDG_CACHE_HOME", ""}};
    folders.checked = {{"/etc/fonts/fonts.conf", 1700000000000000000}, {"/etc/fonts/conf.d", 1700000000000000001}};
    folders.fontFolders = {{"/usr/share/fonts/truetype/liberation", 1700000000000000002},
                           {"/home/student/.local/share/fonts", -1}};
    folders.window = {"/usr/share/fonts/truetype/liberation"};
    return folders;
}

bool same(const FontFolders &a, const FontFolders &b)
{
    return a.environment == b.environment && a.checked == b.checked && a.fontFolders == b.fontFolders
        && a.window == b.window;
}

bool writeFile(const fs::path &path, const QByteArray &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.constData(), bytes.size());
    return static_cast<bool>(out.flush());
}

QByteArray readFile(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return QByteArray::fromStdString(std::string(std::istreambuf_iterator<char>(in), {}));
}

std::set<std::string> namesIn(const fs::path &folder)
{
    std::set<std::string> names;
    std::error_code error;
    for (const fs::directory_entry &entry : fs::directory_iterator(folder, error)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// What stands at the record's place before the program comes to it.
enum class Planted {
    SymlinkToARecord,      // a sound record elsewhere: followed, it would be read
    DanglingSymlink,       // to a file that does not exist
    SymlinkToPreciousFile, // to a file of the user's, mode 600
    Fifo,                  // nobody writes into it: opening it to read would wait for good
    FifoHoldingARecord,    // a sound record written into it, its writer gone: read, it would be taken
    SymlinkToDevZero,      // endless
    SparseFile,            // a sound record, then a hole to 1 GiB
    Folder,
    FolderIsASymlink, // the record's folder itself a link to a folder holding a sound record
};

// The test's files: the record's folder, and beside it a folder for the things its links point to.
struct Place {
    QTemporaryDir dir;
    fs::path folder = fs::path(dir.path().toStdString()) / "cache" / "ostrevin-gpa-calculator";
    fs::path record = folder / "font-folders";
    fs::path elsewhere = fs::path(dir.path().toStdString()) / "elsewhere";
    fs::path precious = elsewhere / "precious.txt";
    fs::path missing = elsewhere / "missing";
    int fifoReader = -1; // keeps what was written into a FIFO there

    Place() = default;
    Place(const Place &) = delete;
    Place &operator=(const Place &) = delete;
    ~Place()
    {
        if (fifoReader >= 0) {
            close(fifoReader);
        }
    }

    bool plant(Planted planted)
    {
        fs::create_directories(elsewhere);
        if (planted == Planted::FolderIsASymlink) {
            fs::create_directories(folder.parent_path());
            fs::create_directories(elsewhere / "folder");
            fs::create_directory_symlink(elsewhere / "folder", folder);
            return writeFile(elsewhere / "folder" / "font-folders", soundRecord);
        }
        fs::create_directories(folder);
        switch (planted) {
        case Planted::SymlinkToARecord:
            fs::create_symlink(elsewhere / "record", record);
            return writeFile(elsewhere / "record", soundRecord);
        case Planted::DanglingSymlink:
            fs::create_symlink(missing, record);
            return true;
        case Planted::SymlinkToPreciousFile:
            fs::create_symlink(precious, record);
            return writeFile(precious, "the user's own words\n") && chmod(precious.c_str(), 0600) == 0;
        case Planted::Fifo:
            return mkfifo(record.c_str(), 0600) == 0;
        case Planted::FifoHoldingARecord: {
            if (mkfifo(record.c_str(), 0600) != 0
                || (fifoReader = open(record.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) < 0) {
                return false;
            }
            const int writer = open(record.c_str(), O_WRONLY | O_CLOEXEC);
            const bool written = writer >= 0
                && write(writer, soundRecord.constData(), soundRecord.size())
                    == static_cast<ssize_t>(soundRecord.size());
            return writer >= 0 && close(writer) == 0 && written;
        }
        case Planted::SymlinkToDevZero:
            fs::create_symlink("/dev/zero", record);
            return true;
        case Planted::SparseFile:
            return writeFile(record, soundRecord) && truncate(record.c_str(), off_t{1} << 30) == 0;
        case Planted::Folder:
            return fs::create_directory(record);
        case Planted::FolderIsASymlink:
            break;
        }
        return false;
    }
};

// A file size limit in force while it lives, as a full file system refuses writes (with SIGXFSZ ignored, as the
// write then fails with EFBIG instead of ending the process).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_before);
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, m_before.rlim_max};
        m_set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_signal);
    }
    bool set() const { return m_set; }

private:
    rlimit m_before{};
    void (*m_signal)(int) = nullptr;
    bool m_set = false;
};

// The environment's values while it lives; a null value unsets the variable.
class Environment {
public:
    void set(const char *name, const QByteArray &value)
    {
        m_before.emplace_back(name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
        value.isNull() ? qunsetenv(name) : qputenv(name, value);
    }
    ~Environment()
    {
        for (auto i = m_before.rbegin(); i != m_before.rend(); ++i) {
            i->second.isNull() ? qunsetenv(i->first) : qputenv(i->first, i->second);
        }
    }

private:
    std::vector<std::pair<const char *, QByteArray>> m_before;
};

} // namespace

class TstFontRecord : public QObject {
    Q_OBJECT

private slots:
    void readsOnlyAWholeSoundRecord_data();
    void readsOnlyAWholeSoundRecord();
    void plantedFilesAreNotRead_data();
    void plantedFilesAreNotRead();
    void writeReplacesWhatWasPlanted_data();
    void writeReplacesWhatWasPlanted();
    void failedWriteLeavesTheOldRecord_data();
    void failedWriteLeavesTheOldRecord();
    void folderFromTheEnvironment_data();
    void folderFromTheEnvironment();
    void folderMadeForTheUserAlone();
};

void TstFontRecord::readsOnlyAWholeSoundRecord_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("read");
    const qsizetype endLine = soundRecord.lastIndexOf("end ");
    QByteArray forged = soundRecord.left(endLine);
    for (int i = 0; i < 20000; ++i) {
        forged += "window /nowhere/" + QByteArray::number(i) + '\n';
    }
    forged += "end 20008\n";
    // Whole and sound, but larger than any record is: 20,000 more checked files before its last line.
    QByteArray large = soundRecord.left(endLine);
    for (int i = 0; i < 20000; ++i) {
        large += "checked 1700000000000000000 /usr/share/fonts/truetype/a-long-folder-name-to-fill-it/"
            + QByteArray::number(i) + '\n';
    }
    large += "end 20008\n";

    QTest::newRow("a sound record") << soundRecord << true;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("cut before its last line") << soundRecord.left(endLine) << false;
    QTest::newRow("cut inside a line") << soundRecord.left(endLine - 10) << false;
    QTest::newRow("its last line not ended") << soundRecord.chopped(1) << false;
    QTest::newRow("a line after its last") << soundRecord + "window /usr/share/fonts/truetype/liberation\n" << false;
    QTest::newRow("a count that does not match") << QByteArray(soundRecord).replace("end 8", "end 7") << false;
    QTest::newRow("an older kind") << QByteArray(soundRecord).replace("font folders 2", "font folders 1") << false;
    QTest::newRow("a line of no kind") << QByteArray(soundRecord).replace("window ", "windows ") << false;
    QTest::newRow("a time that is no number")
        << QByteArray(soundRecord).replace("checked 1700000000000000000", "checked 17e17") << false;
    QTest::newRow("a window folder that is only checked")
        << QByteArray(soundRecord).replace("window /usr/share/fonts/truetype/liberation", "window /etc/fonts/conf.d")
        << false;
    QTest::newRow("a window folder never checked")
        << QByteArray(soundRecord).replace("window /usr/share/fonts/truetype/liberation", "window /proc") << false;
    QTest::newRow("20,000 window folders never checked") << forged << false;
    QTest::newRow("a window folder with an encoded zero byte, checked as such")
        << QByteArray(soundRecord).replace("/usr/share/fonts/truetype/liberation", "/usr/share/fonts%00/../../../proc")
        << false;
    QTest::newRow("a checked file with an encoded zero byte")
        << QByteArray(soundRecord).replace("/etc/fonts/fonts.conf", "/etc/fonts/fonts.conf%00.forged") << false;
    QTest::newRow("sound, but over 1 MiB") << large << false;
}

void TstFontRecord::readsOnlyAWholeSoundRecord()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, read);
    Place place;
    fs::create_directories(place.folder);
    QVERIFY(writeFile(place.record, text));
    const std::optional<FontFolders> folders = readFontRecord(place.folder);
    QCOMPARE(folders.has_value(), read);
    if (read) {
        QVERIFY(same(*folders, soundFolders()));
    }
}

void TstFontRecord::plantedFilesAreNotRead_data()
{
    QTest::addColumn<Planted>("planted");
    QTest::newRow("a symlink to a sound record") << Planted::SymlinkToARecord;
    QTest::newRow("a dangling symlink") << Planted::DanglingSymlink;
    QTest::newRow("a symlink to a file of the user's") << Planted::SymlinkToPreciousFile;
    QTest::newRow("a FIFO") << Planted::Fifo;
    QTest::newRow("a FIFO holding a sound record") << Planted::FifoHoldingARecord;
    QTest::newRow("a symlink to /dev/zero") << Planted::SymlinkToDevZero;
    QTest::newRow("a sparse file of 1 GiB") << Planted::SparseFile;
    QTest::newRow("a folder") << Planted::Folder;
    QTest::newRow("its folder a symlink to a folder with a record") << Planted::FolderIsASymlink;
}

// Each is refused at once, with nothing read of it and nothing created.
void TstFontRecord::plantedFilesAreNotRead()
{
    QFETCH(Planted, planted);
    Place place;
    QVERIFY(place.plant(planted));
    QVERIFY(!readFontRecord(place.folder));
    QVERIFY(!fs::exists(place.missing));
}

void TstFontRecord::writeReplacesWhatWasPlanted_data()
{
    QTest::addColumn<Planted>("planted");
    QTest::addColumn<bool>("written");
    QTest::newRow("a symlink to a file of the user's") << Planted::SymlinkToPreciousFile << true;
    QTest::newRow("a dangling symlink") << Planted::DanglingSymlink << true;
    QTest::newRow("a FIFO") << Planted::Fifo << true;
    QTest::newRow("a symlink to /dev/zero") << Planted::SymlinkToDevZero << true;
    QTest::newRow("a sparse file of 1 GiB") << Planted::SparseFile << true;
    // A folder is not the program's to remove, nor a link put in its folder's place to follow.
    QTest::newRow("a folder") << Planted::Folder << false;
    QTest::newRow("its folder a symlink to a folder with a record") << Planted::FolderIsASymlink << false;
}

// A link is replaced, never written through: what it points to stays as it was, and nothing is made where a
// dangling one points. Where nothing can be written, the write says so and leaves what is there.
void TstFontRecord::writeReplacesWhatWasPlanted()
{
    QFETCH(Planted, planted);
    QFETCH(bool, written);
    Place place;
    QVERIFY(place.plant(planted));
    const std::set<std::string> elsewhere = namesIn(place.elsewhere);
    const QByteArray precious = readFile(place.precious);

    FontFolders folders = soundFolders();
    folders.window.clear();
    QCOMPARE(writeFontRecord(place.folder, folders), written);
    QCOMPARE(namesIn(place.elsewhere), elsewhere);
    QVERIFY(!fs::exists(place.missing));
    QCOMPARE(readFile(place.precious), precious);
    if (fs::exists(place.precious)) {
        QCOMPARE(fs::status(place.precious).permissions() & fs::perms::all,
                 fs::perms::owner_read | fs::perms::owner_write);
    }
    if (written) {
        QVERIFY(fs::is_regular_file(fs::symlink_status(place.record)));
        const std::optional<FontFolders> read = readFontRecord(place.folder);
        QVERIFY(read);
        QVERIFY(same(*read, folders));
        QCOMPARE(namesIn(place.folder), std::set<std::string>{"font-folders"});
    } else if (planted == Planted::FolderIsASymlink) {
        QCOMPARE(readFile(place.elsewhere / "folder" / "font-folders"), soundRecord);
        QCOMPARE(namesIn(place.elsewhere / "folder"), std::set<std::string>{"font-folders"});
    } else {
        QVERIFY(fs::is_directory(fs::symlink_status(place.record)));
        QCOMPARE(namesIn(place.folder), std::set<std::string>{"font-folders"});
    }
}

void TstFontRecord::failedWriteLeavesTheOldRecord_data()
{
    QTest::addColumn<bool>("oldRecord");
    QTest::addColumn<int>("limit");
    QTest::newRow("no room for a byte, no record before") << false << 0;
    QTest::newRow("no room for a byte, a record before") << true << 0;
    QTest::newRow("room for part of it, no record before") << false << 100;
    QTest::newRow("room for part of it, a record before") << true << 100;
}

// A file system that takes only part of the record, or none of it: the write fails, and the old record stays as it
// was, or there stays none; no part of the new one is left behind.
void TstFontRecord::failedWriteLeavesTheOldRecord()
{
    QFETCH(bool, oldRecord);
    QFETCH(int, limit);
    Place place;
    fs::create_directories(place.folder);
    if (oldRecord) {
        QVERIFY(writeFile(place.record, soundRecord));
    }
    FontFolders folders = soundFolders();
    folders.environment.emplace_back("XDG_DATA_HOME", "/home/student/.local/share");
    {
        const FileSizeLimit full(static_cast<rlim_t>(limit));
        QVERIFY(full.set());
        QVERIFY(!writeFontRecord(place.folder, folders));
    }
    if (oldRecord) {
        QCOMPARE(readFile(place.record), soundRecord);
        QCOMPARE(namesIn(place.folder), std::set<std::string>{"font-folders"});
    } else {
        QCOMPARE(namesIn(place.folder), std::set<std::string>{});
    }
    // And once there is room again, the new record is written.
    QVERIFY(writeFontRecord(place.folder, folders));
    QVERIFY(same(readFontRecord(place.folder).value(), folders));
}

void TstFontRecord::folderFromTheEnvironment_data()
{
    QTest::addColumn<QByteArray>("cacheHome"); // null: unset
    QTest::addColumn<QByteArray>("home");
    QTest::addColumn<std::optional<std::string>>("folder");
    const std::optional<std::string> none;
    QTest::newRow("XDG_CACHE_HOME") << QByteArray("/var/tmp/cache") << QByteArray("/home/student")
                                    << std::optional<std::string>("/var/tmp/cache/ostrevin-gpa-calculator");
    QTest::newRow("XDG_CACHE_HOME without HOME")
        << QByteArray("/var/tmp/cache") << QByteArray()
        << std::optional<std::string>("/var/tmp/cache/ostrevin-gpa-calculator");
    QTest::newRow("XDG_CACHE_HOME unset") << QByteArray() << QByteArray("/home/student")
                                          << std::optional<std::string>("/home/student/.cache/ostrevin-gpa-calculator");
    QTest::newRow("XDG_CACHE_HOME empty") << QByteArray("") << QByteArray("/home/student")
                                          << std::optional<std::string>("/home/student/.cache/ostrevin-gpa-calculator");
    QTest::newRow("XDG_CACHE_HOME relative, ignored")
        << QByteArray("relcache") << QByteArray("/home/student")
        << std::optional<std::string>("/home/student/.cache/ostrevin-gpa-calculator");
    QTest::newRow("a HOME that is not UTF-8")
        << QByteArray() << QByteArray("/home/\xE9l\xE8ve\xFF")
        << std::optional<std::string>("/home/\xE9l\xE8ve\xFF/.cache/ostrevin-gpa-calculator");
    QTest::newRow("no HOME") << QByteArray() << QByteArray() << none;
    QTest::newRow("HOME empty") << QByteArray() << QByteArray("") << none;
    QTest::newRow("HOME relative") << QByteArray() << QByteArray("student") << none;
    QTest::newRow("both relative") << QByteArray("relcache") << QByteArray("student") << none;
}

void TstFontRecord::folderFromTheEnvironment()
{
    QFETCH(QByteArray, cacheHome);
    QFETCH(QByteArray, home);
    QFETCH(std::optional<std::string>, folder);
    Environment environment;
    environment.set("XDG_CACHE_HOME", cacheHome);
    environment.set("HOME", home);
    QCOMPARE(fontRecordFolder(), folder);
}

// The cache folder where there is none yet, and the one for the record in it, under a HOME that is not UTF-8: made
// under the very bytes the environment gives, each for the user alone, and nothing beside them.
void TstFontRecord::folderMadeForTheUserAlone()
{
    QTemporaryDir dir;
    const std::string home = dir.path().toStdString() + "/\xE9l\xE8ve\xFF";
    QVERIFY(mkdir(home.c_str(), 0755) == 0);
    // QTemporaryDir names files by their UTF-8 names, which this one has not.
    const auto removeHome = qScopeGuard([&] { fs::remove_all(home); });
    Environment environment;
    environment.set("XDG_CACHE_HOME", QByteArray());
    environment.set("HOME", QByteArray::fromStdString(home));
    const std::optional<std::string> folder = fontRecordFolder();
    QVERIFY(folder);
    QVERIFY(writeFontRecord(*folder, soundFolders()));
    QCOMPARE(namesIn(dir.path().toStdString()), std::set<std::string>{"\xE9l\xE8ve\xFF"});
    QCOMPARE(namesIn(home), std::set<std::string>{".cache"});
    for (const std::string &made : {home + "/.cache", *folder}) {
        struct stat status{};
        QVERIFY(stat(made.c_str(), &status) == 0);
        QCOMPARE(status.st_mode & 0777, 0700u);
    }
    QVERIFY(same(readFontRecord(*folder).value(), soundFolders()));
}

QTEST_GUILESS_MAIN(TstFontRecord)

#include "tst_font_record.moc"
