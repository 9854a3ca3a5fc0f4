// The program: the engine, the main window with its tray icon, and the
// dialogs, each made when it is first shown (a start-up makes none), and the
// keyboard hook while the engine's keyboard receiver needs it. Runs the
// message loop until the main window closes; then the hook goes, the windows
// go, dialogs first, and the engine last. The HID receiver's raw input is
// registered from the start, for the collections the receiver names.
#pragma once

#include <string>

#include "engine/RemoteEngine.h"
#include "ui/PressDisplay.h"
#include "ui/ActivityWindow.h"
#include "ui/ReceiverWindow.h"
#include "ui/Unit1.h"
#include "ui/Unit3.h"
#include "ui/Unit4.h"
#include "ui/prgname.h"
#include "ui/widgets/MessageLoop.h"
#include "ui/widgets/OnDemand.h"
#include "win32/Win32HidInput.h"
#include "win32/Win32KeyHook.h"

namespace telvo::app {

class TelvoRemote : private ui::MainWindowDialogs {
public:
    // Sets the title of error boxes, makes the engine and the main window,
    // which starts the engine (the receiver bound, remote.ini read).
    explicit TelvoRemote(const engine::EnginePorts& ports);
    ~TelvoRemote();
    TelvoRemote(const TelvoRemote&) = delete;
    TelvoRemote& operator=(const TelvoRemote&) = delete;

    // The message loop; it does not show the main window, only the error box
    // of a remote.ini that could not be read at start. Returns the exit code.
    int Run();

    widgets::MessageLoop Loop;
    engine::RemoteEngine Engine;
    ui::TForm1 Form1;

    // The dialogs as made so far (null: not shown yet).
    ui::TForm2* Form2IfMade() const { return form2_.IfMade(); }
    ui::TProgsform* ProgsformIfMade() const { return progsform_.IfMade(); }
    ui::TAboutform* AboutformIfMade() const { return aboutform_.IfMade(); }
    ui::TReceiverForm* ReceiverFormIfMade() const { return receiverform_.IfMade(); }
    ui::PressDisplay* PressDisplayIfMade() const { return pressDisplay_.IfMade(); }

    // A press carried out or passed by, in a few words ("Volume +: typed in
    // VLC"): shown on screen for a second while "Show each press on screen"
    // is on (Engine.ShowOnScreen()), on the monitor of the window in front;
    // nothing otherwise. The activity log's listener calls it with the short
    // text of each press it records. The display is made at the first press
    // shown.
    void ShowPress(const std::string& text);
    ui::TActivityForm* ActivityFormIfMade() const { return activityform_.IfMade(); }

    // MainWindowDialogs: each made now if it was not made before.
    ui::TForm2& Form2() override;
    ui::TProgsform& Progsform() override;
    ui::TAboutform& Aboutform() override;
    ui::TReceiverForm& ReceiverForm() override;
    ui::TActivityForm& ActivityForm() override;

private:
    // Declared after the main window, so they go before it.
    widgets::OnDemand<ui::TForm2> form2_;
    widgets::OnDemand<ui::TProgsform> progsform_;
    widgets::OnDemand<ui::TAboutform> aboutform_;
    widgets::OnDemand<ui::TReceiverForm> receiverform_;
    widgets::OnDemand<ui::PressDisplay> pressDisplay_;
    engine::ActivityLog::ListenerId pressListener_{};
    widgets::OnDemand<ui::TActivityForm> activityform_;

    // The HID receiver's raw input, on this thread. Declared after the
    // dialogs, so it goes before the Receiver window it watches.
    win32::HidReceiverTarget hidTarget_;
    win32::Win32HidInput hidInput_;

    // The keyboard receiver's hook: its decision on the hook thread, and
    // what it takes handed back to this thread. Declared last, so the hook
    // is gone before anything it reaches.
    class KeyDecider final : public win32::KeyHookDecider {
    public:
        explicit KeyDecider(engine::KeyDecision& decision) : decision_(decision) {}
        bool OnKey(const remote::HookKeyEvent& event, remote::KeyForegroundPort& front,
                   remote::KeyPressSink& sink) override {
            return decision_.OnKey(event, front, sink);
        }

    private:
        engine::KeyDecision& decision_;
    };
    // The hook is in while a key is bound or learned, and out otherwise.
    void FollowHookNeed();
    win32::Win32KeyPressSink keySink_;
    KeyDecider keyDecider_;
    win32::Win32KeyHook keyHook_;
};

}  // namespace telvo::app
