#include "base/MessageWindow.h"

#include <cstdio>

#include "base/CommonControls.h"
#include "base/ExceptionBarrier.h"
#include "base/Module.h"

namespace telvo::base {

namespace {

constexpr UINT_PTR SubclassId = 1;

// The window property that binds a window to its object. Its name holds the
// module, so that a DLL with its own copy of this code (the receiver test
// double's virtual remote) never takes the program's windows for its own.
const char* BindingProperty() {
    static const std::string name = [] {
        char text[48];
        std::snprintf(text, sizeof text, "TelvoWindow%p", static_cast<void*>(ThisModule()));
        return std::string(text);
    }();
    return name.c_str();
}

// Registers a class of ours once per module: later windows find it there.
void RegisterOnce(const WindowClass& windowClass, WNDPROC procedure) {
    WNDCLASSEXA existing{};
    existing.cbSize = sizeof existing;
    if (GetClassInfoExA(ThisModule(), windowClass.Name, &existing)) return;
    WNDCLASSEXA registration{};
    registration.cbSize = sizeof registration;
    registration.style = windowClass.Style;
    registration.lpfnWndProc = procedure;
    registration.hInstance = ThisModule();
    registration.hCursor = LoadCursor(nullptr, IDC_ARROW);
    registration.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(windowClass.Background));
    registration.lpszClassName = windowClass.Name;
    if (!RegisterClassExA(&registration) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        ThrowLastError("RegisterClassEx");
    }
}

}  // namespace

MessageWindow::~MessageWindow() {
    if (!handle_) return;
    HWND window = handle_;
    const bool child = (GetWindowLongPtrA(window, GWL_STYLE) & WS_CHILD) != 0;
    Unbind();
    if (!child) DestroyWindow(window);
}

MessageWindow* MessageWindow::FromHandle(HWND window) {
    return window ? static_cast<MessageWindow*>(GetPropA(window, BindingProperty())) : nullptr;
}

void MessageWindow::CreateOwn(const WindowClass& windowClass, DWORD exStyle, const std::string& text, DWORD style,
                              int left, int top, int width, int height, HWND parent, HMENU menu) {
    RegisterOnce(windowClass, OwnClassProc);
    // Bound at WM_NCCREATE, the window's first message that can carry us.
    if (!CreateWindowExA(exStyle, windowClass.Name, text.c_str(), style, left, top, width, height, parent, menu,
                         ThisModule(), this) ||
        !handle_) {
        ThrowLastError("CreateWindowEx");
    }
}

void MessageWindow::CreateSubclassed(const char* systemClass, DWORD exStyle, const std::string& text, DWORD style,
                                     int left, int top, int width, int height, HWND parent, HMENU menu) {
    HWND window = CreateWindowExA(exStyle, systemClass, text.c_str(), style, left, top, width, height, parent, menu,
                                  ThisModule(), nullptr);
    if (!window) ThrowLastError("CreateWindowEx");
    if (!CommonControls::SetWindowSubclass(window, SubclassProc, SubclassId, reinterpret_cast<DWORD_PTR>(this))) {
        DestroyWindow(window);
        ThrowLastError("SetWindowSubclass");
    }
    subclassed_ = true;
    Bind(window);
}

void MessageWindow::Bind(HWND window) {
    handle_ = window;
    SetPropA(window, BindingProperty(), this);
}

void MessageWindow::Unbind() {
    if (!handle_) return;
    RemovePropA(handle_, BindingProperty());
    if (subclassed_) CommonControls::RemoveWindowSubclass(handle_, SubclassProc, SubclassId);
    handle_ = nullptr;
    subclassed_ = false;
}

LRESULT CALLBACK MessageWindow::OwnClassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        if (auto* self = static_cast<MessageWindow*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams)) {
            self->Bind(window);
        }
    }
    if (MessageWindow* self = FromHandle(window)) return self->Receive(message, wParam, lParam);
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK MessageWindow::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                             DWORD_PTR data) {
    auto* self = reinterpret_cast<MessageWindow*>(data);
    if (self && self->handle_ == window) return self->Receive(message, wParam, lParam);
    return CommonControls::DefSubclassProc(window, message, wParam, lParam);
}

LRESULT MessageWindow::Receive(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCDESTROY) {
        // The window's last message: the object outlives it, unbound.
        HWND window = handle_;
        const bool subclassed = subclassed_;
        Unbind();
        return subclassed ? CommonControls::DefSubclassProc(window, message, wParam, lParam)
                          : DefWindowProcA(window, message, wParam, lParam);
    }
    return ExceptionBarrier([&] { return HandleMessage(message, wParam, lParam); }, LRESULT{0},
                            [this] { OnException(); });
}

LRESULT MessageWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefaultHandler(message, wParam, lParam);
}

LRESULT MessageWindow::DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam) {
    return subclassed_ ? CommonControls::DefSubclassProc(handle_, message, wParam, lParam)
                       : DefWindowProcA(handle_, message, wParam, lParam);
}

}  // namespace telvo::base
