// A target for end-to-end tests of typed keys: a top-level window, captioned
// as the command line, that has the keyboard focus itself and writes each key
// message and WM_APPCOMMAND it receives to keys.log in its current folder,
// one line each: "down VK SCAN EXTENDED TIME", "up ...", "sysdown ...",
// "sysup ..." (TIME from GetMessageTime) and "app COMMAND". It acts on
// nothing: no message of these goes on to DefWindowProc and none is
// translated into characters, so a shortcut such as Win+E only arrives here.
#include <windows.h>

#include <cstdio>

namespace {

HANDLE Log = INVALID_HANDLE_VALUE;

void Write(const char* line) {
    DWORD written = 0;
    WriteFile(Log, line, static_cast<DWORD>(lstrlenA(line)), &written, nullptr);
}

void WriteKey(const char* kind, WPARAM wParam, LPARAM lParam) {
    char line[96];
    std::snprintf(line, sizeof line, "%s %u %u %u %lu\r\n", kind, static_cast<unsigned>(wParam),
                  static_cast<unsigned>((lParam >> 16) & 0xFF), static_cast<unsigned>((lParam >> 24) & 1),
                  static_cast<unsigned long>(GetMessageTime()));
    Write(line);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_KEYDOWN:
        WriteKey("down", wParam, lParam);
        return 0;
    case WM_KEYUP:
        WriteKey("up", wParam, lParam);
        return 0;
    case WM_SYSKEYDOWN:
        WriteKey("sysdown", wParam, lParam);
        return 0;
    case WM_SYSKEYUP:
        WriteKey("sysup", wParam, lParam);
        return 0;
    case WM_APPCOMMAND: {
        char line[32];
        std::snprintf(line, sizeof line, "app %u\r\n", static_cast<unsigned>(GET_APPCOMMAND_LPARAM(lParam)));
        Write(line);
        return TRUE;
    }
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE) SetFocus(window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    Log = CreateFileA("keys.log", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (Log == INVALID_HANDLE_VALUE) return 1;
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = "TelvoKeyLogApp";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, "TelvoKeyLogApp", commandLine, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 60, 480,
                                  240, nullptr, nullptr, instance, nullptr);
    SetForegroundWindow(window);
    SetFocus(window);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    CloseHandle(Log);
    return 0;
}
