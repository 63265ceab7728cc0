// What LeakSanitizer leaves out of its report in the sanitizer build of the program and of the window tests: leaks
// that are not ours.
#if defined(__SANITIZE_ADDRESS__)

#include <fontconfig/fontconfig.h>

// LeakSanitizer says nothing of what it left out: the tests read what the program says on stderr, which is
// nothing where it starts and ends well.
extern "C" const char *__lsan_default_options()
{
    return "print_suppressions=0";
}

// Read by LeakSanitizer at exit.
extern "C" const char *__lsan_default_suppressions()
{
    // Without a session bus, Qt's D-Bus connection attempt (accessibility, the platform theme) leaves libdbus's
    // error and address parsing memory behind in libdbus itself, once; the program holds none of it.
    //
    // GTK, loaded where the user names its platform theme, leaves behind what pango allocated through fontconfig
    // for its font matching (in a GLib worker thread) and what Mesa allocated for GDK's probe of OpenGL through
    // libepoxy; nothing of ours calls either library. Only a full stack of the allocation names them, so the
    // tests that load GTK run with ASAN_OPTIONS=fast_unwind_on_malloc=0: the frame-pointer unwinder stops in
    // fontconfig and Mesa, and a leak of our own through fontconfig stays reported.
    //
    // fontconfig 2.17's FcInit() takes a reference to a configuration already current (fccfg.c, FcConfigInit;
    // its NEWS: "Increase a reference count for default FcConfig instance with FcInit()"), and Qt's font
    // database pairs its FcInit() with one FcConfigDestroy(FcConfigGetCurrent()) when it goes (Qt 6.4 to 6.11).
    // So the configuration this program makes current before Qt starts stays current, held by fontconfig, until
    // the process ends. A pattern holds its elements by their offset from itself (fcint.h, FcPatternElts), which
    // LeakSanitizer cannot follow, and so it calls the elements of that configuration's <acceptfont> patterns
    // lost. Their stacks stop in fontconfig, so the entry is the library's, and only where fontconfig is 2.17
    // or later: on older ones a leak of ours through fontconfig stays reported.
    return "leak:libdbus-1.so\n"
           "leak:libpangoft2-1.0.so\n"
           "leak:libepoxy.so\n"
#if FC_VERSION >= 21700
           "leak:libfontconfig.so\n"
#endif
        ;
}

#endif
