// A target for end-to-end tests: a top-level window whose caption is the
// command line, holding one multi-line EDIT that has the keyboard focus.
// Tests read what arrived with GetWindowTextA on the EDIT.
#include <windows.h>

namespace {

HWND Edit = nullptr;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        Edit = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "",
                               WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, 0, 0,
                               0, 0, window, reinterpret_cast<HMENU>(1), nullptr, nullptr);
        return 0;
    case WM_SIZE:
        MoveWindow(Edit, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        return 0;
    case WM_SETFOCUS:
    case WM_ACTIVATE:
        SetFocus(Edit);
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
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = "TelvoTargetApp";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, "TelvoTargetApp", commandLine, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 60, 480, 240,
                                  nullptr, nullptr, instance, nullptr);
    SetForegroundWindow(window);
    SetFocus(Edit);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}
