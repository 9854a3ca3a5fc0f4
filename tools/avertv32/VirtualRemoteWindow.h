// The virtual remote: a small always-on-top window drawn like the handset.
// Holding one of its buttons down with the mouse makes the receiver report
// that button's code. The window never takes the focus and never becomes the
// foreground window: the program chooses the profile by the foreground
// window's caption and types into it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "VirtualReceiver.h"
#include "ui/widgets/MessageWindow.h"

using namespace telvo::remote;
using namespace telvo::widgets;

// Settings of the double (not of the program), in avertv32.ini beside it:
//   [VirtualRemote]
//   Interface=plain        or ready-flag: the codes wanted at the next run
//   Left=..., Top=...      where the window was left
struct VirtualRemoteSettings {
    bool PlainCodesNextRun = false;
    bool HasPosition = false;
    int Left = 0;
    int Top = 0;
};

// Missing or unreadable values give the defaults: the interface of this run
// and no position.
VirtualRemoteSettings ReadVirtualRemoteSettings(const std::string& path, bool plainCodesNow);
// Replaces the file whole (written beside it, then moved over it).
bool WriteVirtualRemoteSettings(const std::string& path, const VirtualRemoteSettings& settings);

class VirtualRemoteWindow : private MessageWindow {
public:
    // Creates and shows the window on the calling thread, whose message loop
    // serves it. plainCodes: the interface that this library presents. A
    // window that cannot be made is reported in an error box; the receiver
    // then reports nothing.
    VirtualRemoteWindow(std::string settingsPath, bool plainCodes);
    ~VirtualRemoteWindow() override;

    using MessageWindow::Handle;

    std::int32_t IsRemoteDataReady() const { return receiver_.IsRemoteDataReady(); }
    std::int32_t GetRemoteData();

private:
    enum class Tracking { None, Button, Switch, Drag };

    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Mouse positions in screen coordinates: the window moves while dragged.
    void MouseDown(POINT screen);
    void MouseMove(POINT screen);
    void MouseUp(POINT screen);
    // Run by a timer while the mouse is down.
    void FollowMouse();
    // Ends what the mouse was doing; commit: the mouse went up (not lost).
    void EndTracking(bool commit, POINT screen);
    POINT ClientPoint(POINT screen) const;
    void SaveSettings();
    void Redraw();

    void Paint(HDC dc) override;
    void DrawBody(HDC dc) const;
    void DrawButton(HDC dc, ButtonIndex button) const;
    void DrawSwitch(HDC dc) const;
    void PlaceWindow();

    std::string settingsPath_;
    VirtualReceiver receiver_;
    VirtualRemoteSettings settings_;
    bool settingsSaveFailed_ = false;
    HWND owner_ = nullptr;
    HFONT labelFont_ = nullptr;
    HFONT digitFont_ = nullptr;
    HFONT titleFont_ = nullptr;

    Tracking tracking_ = Tracking::None;
    ButtonIndex trackedButton_ = NoButton;
    bool switchPushed_ = false;
    POINT dragOffset_{};
    bool dragged_ = false;
    DWORD releasedSince_ = 0;  // tick count when the button was first seen up, 0 while down
    POINT releasedAt_{};
};
