// The start through QApplication: a platform that cannot be opened after all said in one line.
#pragma once

#include <QString>

// Made just before QApplication and finished just after it: where Qt finds that it cannot open the platform
// after all (no such screen, an X server that refuses the authorisation or closes the connection at once), the
// program says so in one line after its name, as platformFailure words it, and ends with status 1, instead of
// Qt's fatal error and a core dump. What the libraries print on stderr meanwhile is held back, and printed once
// QApplication is made, or as the program dies of a fault or a sanitizer's report on the way.
class PlatformStart {
public:
    PlatformStart(const char *program, const QString &requestedPlatform);
    PlatformStart(const PlatformStart &) = delete;
    PlatformStart &operator=(const PlatformStart &) = delete;
    void finish();
    [[noreturn]] void fail();
    // Puts stderr back and prints what was held; safe in a signal handler, and done once.
    void release() noexcept;

private:
    const char *m_program;
    QString m_requestedPlatform;
    int m_stderr = -1; // the real standard error while it is held back
    int m_held = -1;
};
