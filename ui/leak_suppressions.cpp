// What LeakSanitizer leaves out of its report in the program's sanitizer build: leaks that are not ours.
#if defined(__SANITIZE_ADDRESS__)

// Read by LeakSanitizer at exit.
extern "C" const char *__lsan_default_suppressions()
{
    // Without a session bus, Qt's D-Bus connection attempt (accessibility, the platform theme) leaves libdbus's
    // error and address parsing memory behind in libdbus itself (about 1 KB, once); the program holds none of it.
    return "leak:libdbus-1.so\n";
}

#endif
