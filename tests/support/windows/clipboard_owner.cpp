// clipboard_owner: another Windows program that holds the clipboard's text, for the paste tests on Windows.
//   clipboard_owner answers TEXT   holds TEXT itself, rendered at once
//   clipboard_owner silent         promises text (delayed rendering) and never renders it: its one thread sleeps
//                                  without reading its messages, as a hung program does
// It says "ready" on stdout once it holds the clipboard, and "request" where it sees a request to render.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

LRESULT CALLBACK ownerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_RENDERFORMAT) {
        std::puts("request");
        std::fflush(stdout);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HGLOBAL globalText(const std::wstring &text)
{
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    std::memcpy(GlobalLock(memory), text.c_str(), bytes);
    GlobalUnlock(memory);
    return memory;
}

} // namespace

int main(int argc, char *argv[])
{
    const bool silent = argc == 2 && std::strcmp(argv[1], "silent") == 0;
    const bool answers = argc == 3 && std::strcmp(argv[1], "answers") == 0;
    if (!silent && !answers) {
        std::fputs("usage: clipboard_owner answers TEXT | silent\n", stderr);
        return 2;
    }
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = ownerProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"clipboard_owner";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowW(L"clipboard_owner", L"clipboard_owner", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                windowClass.hInstance, nullptr);
    if (!window || !OpenClipboard(window) || !EmptyClipboard()) {
        std::fputs("clipboard_owner: cannot take the clipboard\n", stderr);
        return 1;
    }
    std::wstring text;
    if (answers) {
        text.resize(std::strlen(argv[2]));
        text.resize(std::mbstowcs(text.data(), argv[2], text.size()));
    }
    SetClipboardData(CF_UNICODETEXT, answers ? globalText(text) : nullptr);
    CloseClipboard();
    std::puts("ready");
    std::fflush(stdout);
    if (silent) {
        Sleep(INFINITE);
    }
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        DispatchMessageW(&message);
    }
    return 0;
}
