#include "win32/Win32KeyHook.h"

#include <cstring>
#include <utility>

#include "base/ExceptionBarrier.h"
#include "base/MessageWindow.h"
#include "keys/KeyboardPort.h"

namespace telvo::win32 {

remote::HookKeyEvent ToHookKeyEvent(const base::HookedKey& key) {
    remote::HookKeyEvent event;
    event.Key = remote::PhysicalKey{key.VirtualKey, key.Extended};
    event.ScanCode = key.ScanCode;
    event.Up = key.Up;
    event.OwnKey = key.ExtraInfo == keys::OwnKeyMark;
    event.Time = key.Time;
    return event;
}

bool Win32KeyForeground::ModifierDown() {
    for (const int key : {VK_CONTROL, VK_MENU, VK_LWIN, VK_RWIN}) {
        if (GetAsyncKeyState(key) < 0) return true;
    }
    return false;
}

Win32KeyForeground::Front Win32KeyForeground::WhatIsInFront() {
    HWND front = GetForegroundWindow();
    if (!front) return Front::Other;
    DWORD process = 0;
    GetWindowThreadProcessId(front, &process);
    if (process != GetCurrentProcessId()) return Front::Other;
    return front == receiver_.load() ? Front::ReceiverWindow : Front::OwnWindow;
}

std::string_view Win32KeyForeground::Caption() {
    caption_[0] = '\0';
    HWND front = GetForegroundWindow();
    if (!front) return {};
    WCHAR wide[sizeof caption_] = {};
    const int units = InternalGetWindowText(front, wide, static_cast<int>(sizeof caption_));
    if (units <= 0) return {};
    // As GetWindowTextA converts it: the ANSI code page, cut to the buffer.
    char ansi[2 * sizeof caption_] = {};
    const int length = WideCharToMultiByte(CP_ACP, 0, wide, units, ansi, static_cast<int>(sizeof ansi), nullptr, nullptr);
    std::size_t kept = length > 0 ? static_cast<std::size_t>(length) : 0;
    if (kept > sizeof caption_ - 1) kept = sizeof caption_ - 1;
    std::memcpy(caption_, ansi, kept);
    caption_[kept] = '\0';
    return std::string_view(caption_, kept);
}

std::string_view Win32KeyForeground::ProgramName() { return program_.Of(GetForegroundWindow()); }

namespace {

constexpr UINT PressedMessage = WM_APP + 1;  // wParam: the button
constexpr UINT LearnedMessage = WM_APP + 2;  // wParam: the virtual key, lParam: extended
constexpr UINT HeldMessage = WM_APP + 3;     // wParam: the button, lParam: the repeats

}  // namespace

class Win32KeyPressSink::Window final : public base::MessageWindow {
public:
    Window(std::function<void(remote::ButtonIndex)> pressed, std::function<void(remote::PhysicalKey)> learned,
           std::function<void()> onError)
        : pressed_(std::move(pressed)), learned_(std::move(learned)), onError_(std::move(onError)) {
        CreateOwn(base::WindowClass{"TelvoKeyPresses"}, 0, "", 0, 0, 0, 0, 0, HWND_MESSAGE);
    }

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == PressedMessage) {
            if (pressed_) pressed_(static_cast<remote::ButtonIndex>(wParam));
            return 0;
        }
        if (message == LearnedMessage) {
            if (learned_) learned_(remote::PhysicalKey{static_cast<std::uint8_t>(wParam), lParam != 0});
            return 0;
        }
        if (message == HeldMessage) {
            if (Held) Held(static_cast<remote::ButtonIndex>(wParam), static_cast<int>(lParam));
            return 0;
        }
        return DefaultHandler(message, wParam, lParam);
    }
    void OnException() noexcept override {
        if (onError_) base::ExceptionBarrier([this] { onError_(); }, [] {});
    }

public:
    std::function<void(remote::ButtonIndex, int)> Held;

private:
    std::function<void(remote::ButtonIndex)> pressed_;
    std::function<void(remote::PhysicalKey)> learned_;
    std::function<void()> onError_;
};

Win32KeyPressSink::Win32KeyPressSink(std::function<void(remote::ButtonIndex)> pressed,
                                     std::function<void(remote::PhysicalKey)> learned, std::function<void()> onError)
    : window_(std::make_unique<Window>(std::move(pressed), std::move(learned), std::move(onError))) {}

Win32KeyPressSink::~Win32KeyPressSink() = default;

void Win32KeyPressSink::Pressed(remote::ButtonIndex button) {
    PostMessageA(window_->Handle(), PressedMessage, button, 0);
}

void Win32KeyPressSink::HeldWithoutPress(remote::ButtonIndex button, int repeats) {
    PostMessageA(window_->Handle(), HeldMessage, button, repeats);
}

void Win32KeyPressSink::SetHeld(std::function<void(remote::ButtonIndex, int)> held) { window_->Held = std::move(held); }

void Win32KeyPressSink::Learned(remote::PhysicalKey key) {
    PostMessageA(window_->Handle(), LearnedMessage, key.VirtualKey, key.Extended ? 1 : 0);
}

void Win32KeyHookWatch::HookCalled() { watchdog_.HookCalled(GetTickCount()); }

void Win32KeyHookWatch::Check() {
    const std::uint32_t now = GetTickCount();
    if (restart_.exchange(false)) {
        attached_ = true;
        watchdog_.Start(now);
        return;
    }
    watchdog_.Check(now);
}

bool Win32KeyHookWatch::Install() {
    // The start takes the hook that Attach installed; later ones are new.
    if (std::exchange(attached_, false)) return true;
    return base::KeyboardHook::Reinstall();
}

bool Win32KeyHook::Start() {
    if (started_) return true;
    base::KeyboardHook::SetWatch(&watch_);
    watch_.Restart();
    started_ = base::KeyboardHook::Attach(*this);
    return started_;
}

void Win32KeyHook::Stop() {
    if (!started_) return;
    base::KeyboardHook::Detach(*this);
    started_ = false;
}

bool Win32KeyHook::OnKey(const base::HookedKey& key) { return decider_.OnKey(ToHookKeyEvent(key), front_, sink_); }

}  // namespace telvo::win32
