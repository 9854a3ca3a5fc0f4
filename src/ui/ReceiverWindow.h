// The Receiver window: the LIRC server's address, the state of the
// receivers and the last signal, and the 35 buttons with the remote keys,
// keyboard keys and HID usages that drive them, where a key is learned,
// forgotten or bound to any remote. It
// is modeless, one at a time, opened from the tray icon's menu. The window
// only shows and forwards: its edit (engine::ReceiverSetup) keeps the copy
// of the bindings, the learning and what drives each button; OK puts the
// copy and the address in force at once, Cancel, Escape and the Close button
// leave everything as it was. The state lines are the receivers' own. Learn
// is offered while the edit can learn (ReceiverSetup::CanLearn), the line
// under it saying why not otherwise; a learning ends when the window is
// closed, hidden or minimised.
#pragma once

#include <optional>
#include <string>

#include "engine/ReceiverSetup.h"
#include "engine/RemoteEngine.h"
#include "remote/LircBindings.h"
#include "remote/LircReceiver.h"
#include "ui/widgets/BitBtn.h"
#include "ui/widgets/CheckBox.h"
#include "ui/widgets/Edit.h"
#include "ui/widgets/Form.h"
#include "ui/widgets/Label.h"
#include "ui/widgets/StringGrid.h"
#include "ui/widgets/Timer.h"

namespace telvo::ui {

// The last signal and the button it drives by bindings (the window's copy).
std::string LastSignalText(const std::optional<remote::LircLastSignal>& signal, const remote::LircBindings& bindings);
// What drives a button by the edit's copy: its keyboard key, if any, then its
// HID usage, if any, then its server binding, else its standard names, else
// nothing.
std::string DrivenByText(const engine::ReceiverSetup& setup, remote::ButtonIndex button);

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
    widgets::Label KeysLabel;
    widgets::Label HidLabel;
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
    // The edit the window drives.
    const engine::ReceiverSetup& Setup() const { return setup_; }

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
    // The key came: it is bound to the button in the copy.
    void Learned(remote::ButtonIndex button, engine::LearnedFrom from);
    // Learning ended (the key came, or it was cancelled): the focus that
    // was on "Cancel learning" goes to "Learn".
    void LearningEnded();
    // Ends a learning as "Cancel learning" does (the window hidden or
    // minimised).
    void EndLearning();
    // The edit ended the learning: the server can be heard no more.
    void LearningLost();
    void SetLine(widgets::Label& label, const std::string& text);
    // The line under Learn says what the user's last action did.
    void SetNote(const std::string& text);
    void EndShowing();

    engine::RemoteEngine& engine_;
    engine::ReceiverSetup setup_;
    // What the line under Learn says besides a note: why Learn is not
    // offered, or that a learning was lost with the connection.
    bool whyNotShown_ = false;
    bool learningLost_ = false;
};

}  // namespace telvo::ui
