// A field that takes every key pressed while it has the focus, for recording
// them: presses and releases in the order they happened, with the characters
// the keyboard layout makes of them (dead keys composed as the layout composes
// them). None of them is acted on: not by the dialog (Enter, Escape, Tab), not
// by the window frame (F10, Alt, Alt+Space, Alt+F4: the field never passes a
// key to the default window procedure), and not by the system, which takes
// Alt+Tab, Alt+Esc, Ctrl+Esc, the Windows key and every key pressed with it,
// Print Screen, and the volume, media and browser keys (as WM_APPCOMMAND)
// before any window sees them: the program's keyboard hook (on its own
// thread, base::KeyboardHook), attached while the field has the focus, keeps
// those from the system and hands them to the field in their place among the
// other keys: the hook thread queues each event it sees while the field is in
// front with the focus, and the field takes them from the queue with its key
// messages (a posted message wakes it for those that come as no message). The field shows a text of its owner's
// (the recording) and a hint while that is empty.
//
// A release that the field never gets (the key let go while another window
// had the focus, or taken by the system) would leave a key held: the field
// tells its owner when it loses the focus, and at each key press it reads
// the keyboard's state again and hands on, as missed, the releases of the
// modifiers it had down.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

#include "base/KeyboardHook.h"
#include "ui/widgets/Control.h"

namespace telvo::widgets {

class KeyCapture : public Control, private base::KeyHookClient {
public:
    KeyCapture() = default;
    ~KeyCapture() override;

    void Create(Form& form, int left, int top, int width, int height);

    // The text shown, also as the window's text; the hint stands in while
    // it is empty.
    void Show(const std::string& text);
    const std::string& Shown() const { return shown_; }
    void SetHint(const std::string& hint);

    // A key went down (each repeat too) or up: its virtual key (Shift, Ctrl
    // and Alt as their generic keys) and the key's lParam as WM_KEYDOWN has
    // it (scan code, extended flag), for GetKeyNameTextA.
    std::function<void(std::uint8_t key, LPARAM info)> OnKeyDown;
    std::function<void(std::uint8_t key, LPARAM info)> OnKeyUp;
    // What the last key typed, as ANSI text (a double-byte character as its
    // two bytes), right after its OnKeyDown; empty when the ANSI code page
    // has no such character. Text without a key (an input method) comes alone.
    std::function<void(const std::string& ansi)> OnCharacter;
    // The last key was a dead key: its character comes with the next one.
    std::function<void()> OnDeadKey;
    // A modifier (Shift, Ctrl, Alt as their generic keys, a Windows key)
    // that went down in the field is up, and its release never came; found
    // at the next key press, before it.
    std::function<void(std::uint8_t key)> OnReleaseMissed;
    // The field lost the focus: the releases of the keys held now go to
    // another window. Once it has it again, the modifiers held then come as
    // key presses.
    std::function<void()> OnFocusLost;

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // A key event as the hook saw it, before it reached any queue.
    struct HookEvent {
        std::uint8_t Key;
        bool Up;
        bool Kept;  // kept from the system: it comes only through this list
        LPARAM Info;
    };

    // Whether the system takes a key press before any window sees it, or
    // acts on it (WM_APPCOMMAND), with these modifiers down.
    static bool SystemTakes(std::uint8_t key, bool altDown, bool ctrlDown, bool windowsDown);
    // On the hook thread: notes the event in its place and decides whether
    // the system may have it.
    bool OnKey(const base::HookedKey& event) override;
    void StartHook();
    void StopHook();
    void KeyMessage(std::uint8_t key, bool up, LPARAM info);
    void HandKeptEvents();
    void Deliver(std::uint8_t key, bool up, LPARAM info, bool queued);
    void FindMissedReleases(std::uint8_t pressed);
    bool Pending(std::uint8_t key) const;  // an event of the key still to come; under lock_
    void FocusGained();
    void FocusLost();
    void TakeCharacters();
    void Character(UINT message, WPARAM wParam);
    void Paint(HDC dc) override;

    std::string shown_;
    std::string hint_;
    // What the hook thread and the field share, under lock_ (held for a
    // moment only, never while the field's callbacks run).
    mutable std::mutex lock_;
    std::deque<HookEvent> events_;
    bool keptDown_[256] = {};  // keys whose press the hook kept from the system
    bool down_[256] = {};      // keys down as the hook saw them
    // Set before the field is attached to the hook, read by the hook thread.
    HWND field_ = nullptr;
    HWND root_ = nullptr;
    DWORD thread_ = 0;
    bool attached_ = false;    // the hook's client now
    bool delivered_[256] = {}; // modifiers whose press was handed on, not yet their release
    int leadByte_ = -1;        // the first byte of a double-byte character
};

}  // namespace telvo::widgets
