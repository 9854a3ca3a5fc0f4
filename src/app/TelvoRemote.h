// The program: the engine, the main window with its tray icon, and the
// dialogs, each made when it is first shown (a start-up makes none). Runs
// the message loop until the main window closes; then the windows go,
// dialogs first, and the engine last.
#pragma once

#include "engine/RemoteEngine.h"
#include "ui/ReceiverWindow.h"
#include "ui/Unit1.h"
#include "ui/Unit3.h"
#include "ui/Unit4.h"
#include "ui/prgname.h"
#include "ui/widgets/MessageLoop.h"
#include "ui/widgets/OnDemand.h"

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

    // MainWindowDialogs: each made now if it was not made before.
    ui::TForm2& Form2() override;
    ui::TProgsform& Progsform() override;
    ui::TAboutform& Aboutform() override;
    ui::TReceiverForm& ReceiverForm() override;

private:
    // Declared after the main window, so they go before it.
    widgets::OnDemand<ui::TForm2> form2_;
    widgets::OnDemand<ui::TProgsform> progsform_;
    widgets::OnDemand<ui::TAboutform> aboutform_;
    widgets::OnDemand<ui::TReceiverForm> receiverform_;
};

}  // namespace telvo::app
