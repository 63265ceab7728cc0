// What LeakSanitizer leaves out of its report in the sanitizer build of the program and of the window tests: leaks
// that are not ours.
#if defined(__SANITIZE_ADDRESS__)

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
    return "leak:libdbus-1.so\n"
           "leak:libpangoft2-1.0.so\n"
           "leak:libepoxy.so\n";
}

#endif
