// The Receiver window: the LIRC server's address, the state of both
// receivers and the last signal, and the 35 buttons with the remote keys that
// drive them, where a key is learned, forgotten or bound to any remote. It
// is modeless, one at a time, opened from the tray icon's menu. The window
// only shows the engine and forwards: the engine keeps the copy of the
// bindings that the window edits (RemoteEngine::BeginLircSetup); OK puts it
// and the address in force at once, Cancel, Escape and the Close button
// leave everything as it was. Learn is offered while the engine can learn
// (RemoteEngine::CanLearn), the line under it saying why not otherwise; a
// learning ends when the window is closed, hidden or minimised.
#pragma once

#include <optional>
#include <string>

#include "engine/RemoteEngine.h"
#include "remote/LircBindings.h"
#include "remote/LircLink.h"
#include "remote/LircReceiver.h"
#include "remote/ReceiverPoll.h"
#include "ui/widgets/BitBtn.h"
#include "ui/widgets/CheckBox.h"
#include "ui/widgets/Edit.h"
#include "ui/widgets/Form.h"
#include "ui/widgets/Label.h"
#include "ui/widgets/StringGrid.h"
#include "ui/widgets/Timer.h"

namespace telvo::ui {

// The lines of the state, as the window shows them.
std::string CardStateText(remote::ReceiverInterface mode);
std::string ServerStateText(remote::LircLinkState state, std::uint32_t retrySeconds);
// The last signal and the button it drives by bindings (the window's copy).
std::string LastSignalText(const std::optional<remote::LircLastSignal>& signal, const remote::LircBindings& bindings);
// Why Learn is not offered in a state of the server's link (empty while
// connected).
std::string LearnUnavailableText(remote::LircLinkState state);
// What drives a button: its binding, else its standard names, else nothing.
std::string DrivenByText(remote::ButtonIndex button, const remote::LircBindings& bindings);

class TReceiverForm : public widgets::Form {
public:
    // The window's state shows engine, which outlives the window.
    explicit TReceiverForm(engine::RemoteEngine& engine, const widgets::Form* owner = nullptr);
    ~TReceiverForm() override;

    // The tray menu's "Receiver...": shows the window with a new copy of the
    // settings in force, or brings it to the front when it shows already.
    void ShowReceiver();

    widgets::Label Label1;  // over the address
    widgets::Edit ServerEdit;
    widgets::Label CardLabel;
    widgets::Label ServerLabel;
    widgets::Label SignalLabel;
    widgets::StringGrid keylist;  // the button names, and what drives each
    widgets::CheckBox AnyRemote;  // the selected button's binding, from any remote
    widgets::BitBtn LearnButton;
    widgets::BitBtn CancelLearningButton;
    widgets::BitBtn ForgetButton;
    widgets::Label LearningLabel;  // what learning asks for, or what it did
    widgets::BitBtn BitBtn1;  // OK
    widgets::BitBtn BitBtn2;  // Cancel
    // Keeps the state current while the window shows (the retry's seconds).
    widgets::Timer Timer1;

    // The button whose row is selected.
    remote::ButtonIndex SelectedButton() const;

    // Handlers.
    void keylistSelectCell(int col, int row, bool& canSelect);
    void AnyRemoteClick();
    void LearnButtonClick();
    void CancelLearningButtonClick();
    void ForgetButtonClick();
    void BitBtn1Click();  // OK
    bool FormClose();
    void LircSignal();
    // Shows the engine's state anew.
    void ShowState();

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void ShowSelection(remote::ButtonIndex button);
    // Learning ended (the key came, or it was cancelled): the focus that
    // was on "Cancel learning" goes to "Learn".
    void LearningEnded();
    // Ends a learning as "Cancel learning" does (the window hidden or
    // minimised).
    void EndLearning();
    // The engine ended the learning: the server can be heard no more.
    void LearningLost();
    void SetLine(widgets::Label& label, const std::string& text);
    // The line under Learn says what the user's last action did.
    void SetNote(const std::string& text);
    void EndShowing();

    engine::RemoteEngine& engine_;
    // The button learning was started for, until its key came or it ended.
    remote::ButtonIndex learning_ = remote::NoButton;
    // What the line under Learn says besides a note: why Learn is not
    // offered, or that a learning was lost with the connection.
    bool whyNotShown_ = false;
    bool learningLost_ = false;
};

}  // namespace telvo::ui
