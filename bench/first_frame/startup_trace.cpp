// libstartup_trace.so: preloaded into a Qt program, it writes the CLOCK_MONOTONIC time of each start-up step to
// the file STARTUP_TRACE_FILE names, with no change to the program; bench/README.md lists the steps.
#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include "monotonic_clock.h"

namespace {

// Defines functions under the names that the program and its libraries call, notes the time of
// each call and passes it on to the real function. The constructor opens the trace file and leaves
// its descriptor here; wrappers that run earlier, or without a file, still forward but record
// nothing. Single steps are written at once through record(), while the font, image and
// library-loading calls add to running sums. Those sums are written out beside each of the first
// eight image puts, so they show the cost up to that point.
int traceFd = -1;

// Writes one line: name, time, pid and optional detail, as in "xcb_map_window 123456789 4242
// 0x400001". The line is built in full and sent with a single write to a descriptor opened for
// appending, so lines from other threads or processes don't land inside it. The pid tells apart
// processes that share the file.
void record(const char *name, Nanoseconds time, const char *format = nullptr, ...)
{
    if (traceFd < 0) {
        return;
    }
    char line[512];
    int length = std::snprintf(line, sizeof line, "%s %lld %d", name, static_cast<long long>(time), int(getpid()));
    // Goes on only if there is room for the space here and the newline at the end.
    if (format != nullptr && length > 0 && length < static_cast<int>(sizeof line) - 2) {
        line[length++] = ' ';
        va_list args;
        va_start(args, format);
        const int detail =
            std::vsnprintf(line + length, sizeof line - static_cast<std::size_t>(length) - 1, format, args);
        va_end(args);
        if (detail > 0) {
            // vsnprintf returns the length it wanted, not what it wrote. The cap of 510 is the
            // last place where the newline still fits in 512 bytes, so long details are cut short.
            length = std::min(length + detail, static_cast<int>(sizeof line) - 2);
        }
    }
    line[length++] = '\n';
    (void)!write(traceFd, line, static_cast<std::size_t>(length));
}

// Time spent inside one library's entry points, summed over all threads.
struct Sum {
    const char *name;
    // Atomic because the wrappers may run on several threads at once.
    std::atomic<Nanoseconds> time{0};
    std::atomic<long> calls{0};
};

// These are initialised at compile time, so a wrapper called before this library's constructor can
// already add to them.
Sum fontconfigSum{"sum:fontconfig"};
Sum freetypeSum{"sum:freetype"};
Sum glyphSum{"sum:freetype-glyphs"};
Sum pngSum{"sum:png"};
Sum dlopenSum{"sum:dlopen"};

// Writes running totals, which are never reset, as nanoseconds and calls. All the lines bear the
// time the caller passes, so they can be matched to one put.
void writeSums(Nanoseconds time)
{
    for (Sum *sum : {&fontconfigSum, &freetypeSum, &glyphSum, &pngSum, &dlopenSum}) {
        record(sum->name, time, "%lld %ld", static_cast<long long>(sum->time.load()), sum->calls.load());
    }
}

// Adds the life of its scope to a sum. A wrapper declares it before FORWARD, so the destructor
// runs after the real call has returned. Times include nested calls: an outer dlopen of 10 ms that
// contains one of 4 ms adds 14 ms and two calls.
class Timed {
public:
    explicit Timed(Sum &sum) : m_sum(sum), m_start(now()) {}
    ~Timed()
    {
        m_sum.time += now() - m_start;
        ++m_sum.calls;
    }
    // A copy would add the same stretch of time twice.
    Timed(const Timed &) = delete;
    Timed &operator=(const Timed &) = delete;

private:
    Sum &m_sum;
    Nanoseconds m_start;
};

// The real function: the next definition in the global scope, or, for a library that only a plugin loaded
// (libxcb-shm, loaded with Qt's xcb plugin and so outside that scope), the definition in that library.
template <typename Function>
Function *real(Function *&cache, const char *name, const char *library = nullptr)
{
    // The cache is a static of the calling wrapper, so the search by name is done once for each
    // function.
    if (cache == nullptr) {
        // RTLD_NEXT starts the search after this library; an ordinary lookup could find the
        // wrapper itself and recurse without end.
        cache = reinterpret_cast<Function *>(dlsym(RTLD_NEXT, name));
        if (cache == nullptr && library != nullptr) {
            // RTLD_NOLOAD gives a handle only if the library is already there, so tracing never
            // loads one. The call passes through the dlopen wrapper below and is traced like any
            // other.
            if (void *handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD)) {
                cache = reinterpret_cast<Function *>(dlsym(handle, name));
            }
        }
        if (cache == nullptr) {
            std::fprintf(stderr, "startup_trace: %s not found\n", name);
            std::abort();
        }
    }
    return cache;
}

// Forwards a call to the next definition of the same name.
#define FORWARD(name, ...)                                                                                             \
    static decltype(&name) next_##name = nullptr;                                                                      \
    return real(next_##name, #name)(__VA_ARGS__)

// Shared by the three put wrappers, so the numbering runs across all kinds of put.
std::atomic<int> puts{0};
bool endAtFirstPut = false;

// Called before the real put, so the time is that of the request and not of the drawing. fetch_add
// gives each put its own number, so just one thread can see 0.
void recordPut(const char *call, std::uint32_t drawable, int width, int height)
{
    // The first few puts are enough to find the one that made the first frame.
    const int put = puts.fetch_add(1);
    if (put < 8) {
        const Nanoseconds time = now();
        record(call, time, "0x%x %dx%d", drawable, width, height);
        writeSums(time);
    }
    // The process ends before the first put is forwarded, so that picture is never sent. _exit
    // skips exit handlers and destructors; the trace loses nothing, as its lines are written
    // directly.
    if (put == 0 && endAtFirstPut) {
        _exit(0);
    }
}

using Main = int(int, char **, char **);
// Kept here because libc calls main with a fixed signature, which leaves tracedMain no other way
// to get it.
Main *programMain = nullptr;

int tracedMain(int argc, char **argv, char **environment)
{
    record("main", now());
    return programMain(argc, argv, environment);
}

// Runs when the library is loaded. The time is taken first, so opening the file and reading the
// environment don't delay the "preload" stamp.
__attribute__((constructor)) void openTrace()
{
    const Nanoseconds time = now();
    if (const char *path = std::getenv("STARTUP_TRACE_FILE")) {
        // Appending lets several processes share one file, and close-on-exec keeps the descriptor
        // out of programs started from here.
        traceFd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    }
    // Being set is enough: an empty value or "0" also switches this on.
    endAtFirstPut = std::getenv("STARTUP_TRACE_END_AT_FIRST_PUT") != nullptr;
    // readlink adds no terminator; the zeroed array and the byte held back supply it.
    char exe[256] = {};
    (void)!readlink("/proc/self/exe", exe, sizeof exe - 1);
    record("preload", time, "%s", exe);
}

} // namespace

extern "C" {

// The program's own start: its libraries are loaded, relocated and initialised; main is next.
int __libc_start_main(Main *mainFunction, int argc, char **argv, void (*init)(), void (*fini)(), void (*rtldFini)(),
                      void *stackEnd)
{
    record("libc_start_main", now());
    // Must be stored before the call below, which runs tracedMain and so the program itself.
    programMain = mainFunction;
    FORWARD(__libc_start_main, tracedMain, argc, argv, init, fini, rtldFini, stackEnd);
}

void *dlopen(const char *file, int mode)
{
    const Nanoseconds start = now();
    void *handle = nullptr;
    {
        // The inner block ends the timing before the trace line is written, so the sum leaves that
        // write out.
        Timed timed(dlopenSum);
        static decltype(&dlopen) next = nullptr;
        handle = real(next, "dlopen")(file, mode);
    }
    // Written after the call but stamped with its start, so a load nested inside this one appears
    // earlier in the file with a later time.
    record("dlopen", start, "%lld %s", static_cast<long long>(now() - start), file != nullptr ? file : "(self)");
    return handle;
}

// QApplication::QApplication(int &, char **, int)
void _ZN12QApplicationC1ERiPPci(void *self, int &argc, char **argv, int flags)
{
    // Spelled out because FORWARD returns at once and the end still has to be recorded. The
    // function's name is the constructor's mangled symbol, and self stands for the hidden this
    // pointer.
    static decltype(&_ZN12QApplicationC1ERiPPci) next = nullptr;
    record("qapplication_begin", now());
    // argc is passed on as a reference because Qt keeps it and may change the caller's variable.
    real(next, "_ZN12QApplicationC1ERiPPci")(self, argc, argv, flags);
    record("qapplication_end", now());
}

// QWidget::show()
void _ZN7QWidget4showEv(void *self)
{
    static decltype(&_ZN7QWidget4showEv) next = nullptr;
    record("show_begin", now());
    real(next, "_ZN7QWidget4showEv")(self);
    record("show_end", now());
}

// QApplication::exec()
int _ZN12QApplication4execEv()
{
    // Recorded before forwarding, since the real call returns only when the event loop ends.
    record("exec", now());
    FORWARD(_ZN12QApplication4execEv);
}

// QDialog::exec()
int _ZN7QDialog4execEv(void *self)
{
    record("exec", now());
    FORWARD(_ZN7QDialog4execEv, self);
}

// The same steps of a program without widgets (the picture window). QApplication calls none of these three on its
// own way through, except QGuiApplication::exec from QApplication::exec, which comes after "exec" is recorded.
// QGuiApplication::QGuiApplication(int &, char **, int)
void _ZN15QGuiApplicationC1ERiPPci(void *self, int &argc, char **argv, int flags)
{
    static decltype(&_ZN15QGuiApplicationC1ERiPPci) next = nullptr;
    record("qapplication_begin", now());
    real(next, "_ZN15QGuiApplicationC1ERiPPci")(self, argc, argv, flags);
    record("qapplication_end", now());
}

// QWindow::show()
void _ZN7QWindow4showEv(void *self)
{
    // Has step names of its own, so a window's show is not confused with that of a widget.
    static decltype(&_ZN7QWindow4showEv) next = nullptr;
    record("window_show_begin", now());
    real(next, "_ZN7QWindow4showEv")(self);
    record("window_show_end", now());
}

// QGuiApplication::exec()
int _ZN15QGuiApplication4execEv()
{
    record("exec", now());
    FORWARD(_ZN15QGuiApplication4execEv);
}

// Handles are plain pointers throughout these wrappers: they are passed on untouched, so only
// their size and calling convention matter.
void *xcb_connect(const char *display, int *screen)
{
    static decltype(&xcb_connect) next = nullptr;
    const Nanoseconds start = now();
    void *connection = real(next, "xcb_connect")(display, screen);
    record("xcb_connect", start, "%lld", static_cast<long long>(now() - start));
    return connection;
}

// Must keep the layout of xcb's own cookie, a struct with one unsigned int, because it is returned
// by value to callers built against the real header.
struct XcbCookie {
    unsigned int sequence;
};

XcbCookie xcb_create_window(void *c, std::uint8_t depth, std::uint32_t window, std::uint32_t parent, std::int16_t x,
                            std::int16_t y, std::uint16_t width, std::uint16_t height, std::uint16_t border,
                            std::uint16_t windowClass, std::uint32_t visual, std::uint32_t mask, const void *values)
{
    record("xcb_create_window", now(), "0x%x %dx%d", window, width, height);
    FORWARD(xcb_create_window, c, depth, window, parent, x, y, width, height, border, windowClass, visual, mask,
            values);
}

XcbCookie xcb_map_window(void *c, std::uint32_t window)
{
    record("xcb_map_window", now(), "0x%x", window);
    FORWARD(xcb_map_window, c, window);
}

XcbCookie xcb_shm_put_image(void *c, std::uint32_t drawable, std::uint32_t gc, std::uint16_t totalWidth,
                            std::uint16_t totalHeight, std::uint16_t srcX, std::uint16_t srcY, std::uint16_t width,
                            std::uint16_t height, std::int16_t dstX, std::int16_t dstY, std::uint8_t depth,
                            std::uint8_t format, std::uint8_t sendEvent, std::uint32_t segment, std::uint32_t offset)
{
    recordPut("xcb_shm_put_image", drawable, width, height);
    // FORWARD can't name a library to fall back on, and this function may lie outside the global
    // scope.
    static decltype(&xcb_shm_put_image) next = nullptr;
    return real(next, "xcb_shm_put_image", "libxcb-shm.so.0")(c, drawable, gc, totalWidth, totalHeight, srcX, srcY,
                                                              width, height, dstX, dstY, depth, format, sendEvent,
                                                              segment, offset);
}

XcbCookie xcb_put_image(void *c, std::uint8_t format, std::uint32_t drawable, std::uint32_t gc, std::uint16_t width,
                        std::uint16_t height, std::int16_t dstX, std::int16_t dstY, std::uint8_t leftPad,
                        std::uint8_t depth, std::uint32_t length, const std::uint8_t *data)
{
    recordPut("xcb_put_image", drawable, width, height);
    FORWARD(xcb_put_image, c, format, drawable, gc, width, height, dstX, dstY, leftPad, depth, length, data);
}

XcbCookie xcb_copy_area(void *c, std::uint32_t source, std::uint32_t destination, std::uint32_t gc, std::int16_t srcX,
                        std::int16_t srcY, std::int16_t dstX, std::int16_t dstY, std::uint16_t width,
                        std::uint16_t height)
{
    // The destination is logged, as that is the drawable whose contents change.
    recordPut("xcb_copy_area", destination, width, height);
    FORWARD(xcb_copy_area, c, source, destination, gc, srcX, srcY, dstX, dstY, width, height);
}

// fontconfig: the first call marks the program's first use of fonts.
std::atomic<bool> fontsUsed{false};

void firstFontUse(const char *call)
{
    // exchange returns the old value, so even when threads race just one of them sees false and
    // writes the line.
    if (!fontsUsed.exchange(true)) {
        record("first_font_call", now(), "%s", call);
    }
}

int FcInit()
{
    firstFontUse("FcInit");
    // Declared after the first-use line has been written, so that write is not counted as
    // fontconfig's time.
    Timed timed(fontconfigSum);
    FORWARD(FcInit);
}

void *FcFontList(void *config, void *pattern, void *objects)
{
    firstFontUse("FcFontList");
    Timed timed(fontconfigSum);
    FORWARD(FcFontList, config, pattern, objects);
}

void *FcFontSort(void *config, void *pattern, int trim, void **charsets, int *result)
{
    firstFontUse("FcFontSort");
    Timed timed(fontconfigSum);
    FORWARD(FcFontSort, config, pattern, trim, charsets, result);
}

void *FcFontMatch(void *config, void *pattern, int *result)
{
    firstFontUse("FcFontMatch");
    Timed timed(fontconfigSum);
    FORWARD(FcFontMatch, config, pattern, result);
}

int FcConfigSubstitute(void *config, void *pattern, int kind)
{
    firstFontUse("FcConfigSubstitute");
    Timed timed(fontconfigSum);
    FORWARD(FcConfigSubstitute, config, pattern, kind);
}

void *FcFontRenderPrepare(void *config, void *pattern, void *font)
{
    // Adds to the sum but does not mark the first use of fonts, unlike the wrappers above.
    Timed timed(fontconfigSum);
    FORWARD(FcFontRenderPrepare, config, pattern, font);
}

int FT_Init_FreeType(void **library)
{
    Timed timed(freetypeSum);
    FORWARD(FT_Init_FreeType, library);
}

int FT_New_Face(void *library, const char *path, long index, void **face)
{
    Timed timed(freetypeSum);
    FORWARD(FT_New_Face, library, path, index, face);
}

int FT_Open_Face(void *library, const void *arguments, long index, void **face)
{
    Timed timed(freetypeSum);
    FORWARD(FT_Open_Face, library, arguments, index, face);
}

int FT_New_Memory_Face(void *library, const unsigned char *data, long size, long index, void **face)
{
    Timed timed(freetypeSum);
    FORWARD(FT_New_Memory_Face, library, data, size, index, face);
}

int FT_Load_Glyph(void *face, unsigned int glyph, std::int32_t flags)
{
    // Loading and rendering glyphs have a sum apart from opening faces, so the two costs can be
    // told apart.
    Timed timed(glyphSum);
    FORWARD(FT_Load_Glyph, face, glyph, flags);
}

int FT_Render_Glyph(void *slot, int mode)
{
    Timed timed(glyphSum);
    FORWARD(FT_Render_Glyph, slot, mode);
}

void png_read_info(void *png, void *info)
{
    Timed timed(pngSum);
    FORWARD(png_read_info, png, info);
}

void png_read_image(void *png, unsigned char **rows)
{
    Timed timed(pngSum);
    FORWARD(png_read_image, png, rows);
}

void png_read_row(void *png, unsigned char *row, unsigned char *display)
{
    // A reader that goes row by row adds one call for each row, so the call count here is not a
    // count of images.
    Timed timed(pngSum);
    FORWARD(png_read_row, png, row, display);
}

void png_read_end(void *png, void *info)
{
    Timed timed(pngSum);
    FORWARD(png_read_end, png, info);
}

} // extern "C"
