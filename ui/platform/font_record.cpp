// The font-folder record: its place, its lines, and a reading and writing that nothing planted there can misuse.
#include "ui/platform/font_record.h"

#include "ui/platform/program_names.h"

#include <QByteArray>
#include <QList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <set>
#include <utility>

namespace {

constexpr const char *recordName = "font-folders";
constexpr QByteArrayView recordHeading = "font folders 2";
// Far more than any machine's configuration needs (one line a file or folder); a larger file is not a record.
constexpr qsizetype largestRecord = 1 << 20;

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    int get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }
    // Where a file system reports a failed write only now.
    bool close()
    {
        const int fd = std::exchange(m_fd, -1);
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

// The record's own folder, not followed if it is a link.
int openFolder(const std::string &folder)
{
    return open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// `folder` and every folder above it that is missing, each for the user alone.
bool makeFolders(const std::string &folder)
{
    for (std::size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        const std::string part = folder.substr(0, end);
        if (!part.empty() && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
        if (end == std::string::npos) {
            return true;
        }
    }
}

// Percent-encoded, so that no path or value can break the record's lines and fields.
QByteArray encoded(const std::string &text)
{
    return QByteArray::fromStdString(text).toPercentEncoding("/");
}

// A field with an encoded zero byte decodes to nothing: a path or a value cut there would name another.
std::optional<std::string> decoded(const QByteArray &field)
{
    const QByteArray text = QByteArray::fromPercentEncoding(field);
    if (text.contains('\0')) {
        return std::nullopt;
    }
    return text.toStdString();
}

bool readTime(const QByteArray &field, long long &time)
{
    bool ok = false;
    time = field.toLongLong(&ok);
    return ok;
}

// One entry a line: a kind, then its fields; and last a line that counts the lines before it, which a record cut
// short lacks.
QByteArray recordText(const FontFolders &folders)
{
    QByteArray text = recordHeading.toByteArray() + '\n';
    qsizetype lines = 1;
    const auto add = [&](const QByteArray &line) {
        text += line + '\n';
        ++lines;
    };
    for (const auto &[name, value] : folders.environment) {
        add("environment " + encoded(name) + ' ' + encoded(value));
    }
    for (const auto &[path, time] : folders.checked) {
        add("checked " + QByteArray::number(time) + ' ' + encoded(path));
    }
    for (const auto &[path, time] : folders.fontFolders) {
        add("fonts " + QByteArray::number(time) + ' ' + encoded(path));
    }
    for (const std::string &folder : folders.window) {
        add("window " + encoded(folder));
    }
    return text + "end " + QByteArray::number(lines) + '\n';
}

std::optional<FontFolders> parseRecord(const QByteArray &text)
{
    QList<QByteArray> lines = text.split('\n');
    // Whole: the heading, the entries, the count of the lines before it, and nothing after its line's end.
    if (lines.size() < 3 || lines.front() != recordHeading || !lines.back().isEmpty()) {
        return std::nullopt;
    }
    lines.removeLast();
    const QList<QByteArray> end = lines.takeLast().split(' ');
    if (end.size() != 2 || end[0] != "end" || end[1] != QByteArray::number(lines.size())) {
        return std::nullopt;
    }
    FontFolders folders;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].split(' ');
        const QByteArray &kind = fields[0];
        long long time = 0;
        const std::optional<std::string> last = decoded(fields.back());
        const std::optional<std::string> second = fields.size() == 3 ? decoded(fields[1]) : std::nullopt;
        if (!last) {
            return std::nullopt;
        }
        if (kind == "environment" && second) {
            folders.environment.emplace_back(*second, *last);
        } else if (kind == "checked" && fields.size() == 3 && readTime(fields[1], time)) {
            folders.checked.emplace_back(*last, time);
        } else if (kind == "fonts" && fields.size() == 3 && readTime(fields[1], time)) {
            folders.fontFolders.emplace_back(*last, time);
        } else if (kind == "window" && fields.size() == 2) {
            folders.window.push_back(*last);
        } else {
            return std::nullopt;
        }
    }
    // Only folders that the configuration names are read for the window, so a record can make a start read no
    // more than the configuration itself would.
    std::set<std::string> fontFolders;
    for (const auto &entry : folders.fontFolders) {
        fontFolders.insert(entry.first);
    }
    for (const std::string &folder : folders.window) {
        if (!fontFolders.contains(folder)) {
            return std::nullopt;
        }
    }
    return folders;
}

} // namespace

std::optional<std::string> fontRecordFolder()
{
    std::string cache = qgetenv("XDG_CACHE_HOME").toStdString();
    if (!cache.starts_with('/')) {
        const std::string home = qgetenv("HOME").toStdString();
        if (!home.starts_with('/')) {
            return std::nullopt;
        }
        cache = home + "/.cache";
    }
    return cache + "/" GPA_PACKAGE;
}

std::optional<FontFolders> readFontRecord(const std::string &folder)
{
    const Descriptor dir(openFolder(folder));
    if (!dir) {
        return std::nullopt;
    }
    // A FIFO or a device opens at once without O_NONBLOCK's wait, and is then refused by its kind.
    const Descriptor file(openat(dir.get(), recordName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat status{};
    if (!file || fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > largestRecord) {
        return std::nullopt;
    }
    // Read to its end, but no further than the largest record: the file may grow meanwhile.
    QByteArray text(largestRecord + 1, Qt::Uninitialized);
    qsizetype size = 0;
    while (size < text.size()) {
        const ssize_t got = read(file.get(), text.data() + size, static_cast<std::size_t>(text.size() - size));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        size += got;
    }
    if (size > largestRecord) {
        return std::nullopt;
    }
    text.truncate(size);
    return parseRecord(text);
}

bool writeFontRecord(const std::string &folder, const FontFolders &folders)
{
    const QByteArray text = recordText(folders);
    if (text.size() > largestRecord || !makeFolders(folder)) {
        return false;
    }
    const Descriptor dir(openFolder(folder));
    if (!dir) {
        return false;
    }
    // A name of this start's own, so that starts at the same time each write their own file.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const std::string temporary = std::string(recordName) + ".new-" + std::to_string(getpid()) + '-'
        + std::to_string(now.tv_sec) + '-' + std::to_string(now.tv_nsec);
    Descriptor file(openat(dir.get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file) {
        return false;
    }
    bool whole = true;
    for (qsizetype written = 0; whole && written < text.size();) {
        const ssize_t put =
            write(file.get(), text.constData() + written, static_cast<std::size_t>(text.size() - written));
        if (put > 0) {
            written += put;
        } else if (put == 0 || errno != EINTR) {
            whole = false; // a full file system, a file size limit, a quota
        }
    }
    whole = file.close() && whole;
    if (!whole || renameat(dir.get(), temporary.c_str(), dir.get(), recordName) != 0) {
        unlinkat(dir.get(), temporary.c_str(), 0);
        return false;
    }
    return true;
}
