#include "ui/ReceiverWindow.h"

#include "remote/Buttons.h"
#include "ui/Resources.h"
#include "ui/Unit1.h"

namespace telvo::ui {

namespace {

std::string Quoted(remote::ButtonIndex button) { return std::string("\"") + remote::ButtonName(button) + "\""; }

std::string KeyText(const remote::LircBinding& binding) {
    return binding.AnyRemote() ? binding.Button + ", any remote" : binding.Button + " of " + binding.Remote;
}

}  // namespace

std::string CardStateText(remote::ReceiverInterface mode) {
    switch (mode) {
    case remote::ReceiverInterface::ReadyFlag:
        return "Card's receiver: found";
    case remote::ReceiverInterface::Plain:
        return "Card's receiver: found (plain interface)";
    case remote::ReceiverInterface::None:
        break;
    }
    return "Card's receiver: not found";
}

std::string ServerStateText(remote::LircLinkState state, std::uint32_t retrySeconds) {
    if (state == remote::LircLinkState::NoServer) return "LIRC server: none";
    std::string text = "LIRC server: " + LircStateText(state);
    if (state == remote::LircLinkState::Waiting && retrySeconds > 0) text += " in " + std::to_string(retrySeconds) + " s";
    return text;
}

std::string LastSignalText(const std::optional<remote::LircLastSignal>& signal, const remote::LircBindings& bindings) {
    if (!signal) return "Last signal: none yet";
    std::string text = "Last signal: " + signal->Button + " of " + signal->Remote;
    if (signal->Release) text += " (released)";
    const remote::LircMatch match = bindings.Resolve(signal->Button, signal->Remote);
    return text + (match.Button < remote::ButtonCount ? ", drives " + Quoted(match.Button) : ", not bound");
}

std::string LearnUnavailableText(remote::LircLinkState state) {
    switch (state) {
    case remote::LircLinkState::NoServer:
        return "Keys are learned from a LIRC server: write its address, choose OK.";
    case remote::LircLinkState::InvalidAddress:
        return "Learn needs the LIRC server: correct its address, choose OK.";
    case remote::LircLinkState::Connecting:
    case remote::LircLinkState::Waiting:
        return "Learn waits until the LIRC server is connected.";
    case remote::LircLinkState::Connected:
        break;
    }
    return {};
}

std::string DrivenByText(remote::ButtonIndex button, const remote::LircBindings& bindings) {
    if (button >= remote::ButtonCount) return {};
    if (const std::optional<remote::LircBinding>& binding = bindings[button]) return KeyText(*binding);
    // A standard name that a binding to any remote took for another button
    // drives this one no more.
    std::string names;
    for (const remote::LircStandardName& standard : remote::StandardNamesOf(button)) {
        bool taken = false;
        for (int other = 0; other < remote::ButtonCount; ++other) {
            const std::optional<remote::LircBinding>& binding = bindings[static_cast<remote::ButtonIndex>(other)];
            taken = taken || (binding && binding->AnyRemote() && binding->Button == standard.Name);
        }
        if (taken) continue;
        if (!names.empty()) names += " or ";
        names += standard.Name;
    }
    return names.empty() ? names : names + " (standard)";
}

TReceiverForm::TReceiverForm(engine::RemoteEngine& engine, const widgets::Form* owner)
    : widgets::Form(widgets::FormFrame::Dialog, "Receiver", 330, 407, owner), engine_(engine) {
    Label1.Create(*this, 8, 8, "LIRC server (as Server= in remote.ini; empty for none):");
    ServerEdit.Create(*this, 8, 24, 314, 21);
    CardLabel.Create(*this, 8, 52, "");
    ServerLabel.Create(*this, 8, 67, "");
    SignalLabel.Create(*this, 8, 82, "");

    keylist.Create(*this, 8, 102, 314, 195, 2, remote::ButtonCount, 62, 18);
    keylist.SetFixedCols(1);
    keylist.SetFixedColor(GetSysColor(COLOR_WINDOW));
    keylist.SetColWidth(1, 230);
    for (int row = 0; row < remote::ButtonCount; ++row)
        keylist.SetCell(0, row, remote::ButtonName(static_cast<remote::ButtonIndex>(row)));
    keylist.OnSelectCell = [this](int col, int row, bool& canSelect) { keylistSelectCell(col, row, canSelect); };

    AnyRemote.Create(*this, 8, 303, 314, 17, "Any remote: the selected key by its name alone");
    AnyRemote.OnClick = [this] { AnyRemoteClick(); };

    LearnButton.Create(*this, 8, 324, 75, 25, "&Learn");
    LearnButton.OnClick = [this] { LearnButtonClick(); };
    CancelLearningButton.Create(*this, 87, 324, 95, 25, "Cancel learning");
    CancelLearningButton.OnClick = [this] { CancelLearningButtonClick(); };
    ForgetButton.Create(*this, 186, 324, 75, 25, "&Forget");
    ForgetButton.OnClick = [this] { ForgetButtonClick(); };
    LearningLabel.Create(*this, 8, 355, "");

    BitBtn1.Create(*this, 167, 374, 75, 25, "OK", widgets::BitBtnKind::Ok);
    BitBtn1.SetGlyph(IDB_CHECK);
    // Both close a modeless window through their handlers.
    BitBtn1.ModalResult = widgets::ModalResultNone;
    BitBtn1.OnClick = [this] { BitBtn1Click(); };
    BitBtn2.Create(*this, 247, 374, 75, 25, "Cancel", widgets::BitBtnKind::Cancel);
    BitBtn2.SetGlyph(IDB_CROSS);
    BitBtn2.ModalResult = widgets::ModalResultNone;
    BitBtn2.OnClick = [this] { Close(); };
    OnClose = [this] { return FormClose(); };

    SetTabOrder({&ServerEdit, &keylist, &AnyRemote, &LearnButton, &CancelLearningButton, &ForgetButton, &BitBtn1,
                 &BitBtn2});
    SetActiveControl(&ServerEdit);
    // Centred at its first showing; afterwards where the user left it.
    Position = widgets::FormPosition::ScreenCenter;

    Timer1.SetInterval(1000);
    Timer1.OnTimer = [this] { ShowState(); };
    engine_.OnLircSignal = [this] { LircSignal(); };
    engine_.OnLearningEnded = [this] { LearningLost(); };
    ShowState();
}

TReceiverForm::~TReceiverForm() {
    Timer1.SetEnabled(false);
    engine_.OnLircSignal = nullptr;
    engine_.OnLearningEnded = nullptr;
}

LRESULT TReceiverForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // A key is learned only while the user sees the window: hidden (also
    // with its owner minimised) or minimised, it learns no more.
    if ((message == WM_SHOWWINDOW && !wParam) || (message == WM_SIZE && wParam == SIZE_MINIMIZED)) EndLearning();
    return widgets::Form::HandleMessage(message, wParam, lParam);
}

void TReceiverForm::ShowReceiver() {
    if (!Visible()) {
        engine_.BeginLircSetup();
        learning_ = remote::NoButton;
        ServerEdit.SetText(engine_.LircServer());
        SetNote("");
        ShowState();
        Show();
        Timer1.SetEnabled(true);
    }
    SetForegroundWindow(Handle());
}

remote::ButtonIndex TReceiverForm::SelectedButton() const {
    const int row = keylist.Row();
    return row >= 0 && row < remote::ButtonCount ? static_cast<remote::ButtonIndex>(row) : remote::NoButton;
}

void TReceiverForm::ShowState() {
    SetLine(CardLabel, CardStateText(engine_.ReceiverMode()));
    SetLine(ServerLabel, ServerStateText(engine_.LircState(), engine_.LircRetrySeconds()));
    const remote::LircBindings& bindings = engine_.LircSetupBindings();
    SetLine(SignalLabel, LastSignalText(engine_.LircLastSignal(), bindings));
    const bool learning = engine_.LearningButton() < remote::ButtonCount;
    for (int row = 0; row < remote::ButtonCount; ++row) {
        const auto button = static_cast<remote::ButtonIndex>(row);
        keylist.SetCell(1, row, learning && button == engine_.LearningButton() ? "(press a key on the remote)"
                                                                                : DrivenByText(button, bindings));
    }
    // Learn is offered while a key can come; otherwise the line under it
    // says why not, unless it says that a learning was lost.
    const bool canLearn = engine_.CanLearn();
    LearnButton.SetEnabled(!learning && canLearn);
    CancelLearningButton.SetEnabled(learning);
    if (!learning && !canLearn && !learningLost_) {
        SetLine(LearningLabel, LearnUnavailableText(engine_.LircState()));
        whyNotShown_ = true;
    } else if (canLearn && (whyNotShown_ || learningLost_)) {
        SetNote("");
    }
    // While a key is awaited, Escape ends the learning first.
    SetCancelButton(learning ? &CancelLearningButton : &BitBtn2);
    ShowSelection(SelectedButton());
    // A button that lost the focus by being disabled gives it to the grid.
    if (GetActiveWindow() == Handle() && !GetFocus()) keylist.SetFocus();
}

void TReceiverForm::ShowSelection(remote::ButtonIndex button) {
    const std::optional<remote::LircBinding>& binding = engine_.LircSetupBindings()[button];
    AnyRemote.SetEnabled(binding.has_value());
    AnyRemote.SetChecked(binding && binding->AnyRemote());
    ForgetButton.SetEnabled(binding.has_value());
}

void TReceiverForm::SetLine(widgets::Label& label, const std::string& text) {
    if (label.Text() != text) label.SetText(text);
}

void TReceiverForm::SetNote(const std::string& text) {
    whyNotShown_ = false;
    learningLost_ = false;
    SetLine(LearningLabel, text);
}

void TReceiverForm::keylistSelectCell(int, int row, bool& canSelect) {
    canSelect = true;
    if (row >= 0 && row < remote::ButtonCount) ShowSelection(static_cast<remote::ButtonIndex>(row));
}

void TReceiverForm::AnyRemoteClick() {
    const remote::ButtonIndex button = SelectedButton();
    if (!engine_.SetLircAnyRemote(button, AnyRemote.Checked())) {
        const std::optional<remote::LircBinding>& binding = engine_.LircSetupBindings()[button];
        if (binding) SetNote("No remote known for " + binding->Button + " yet: press it once, or learn it.");
    }
    ShowState();
}

void TReceiverForm::LearnButtonClick() {
    const remote::ButtonIndex button = SelectedButton();
    if (button >= remote::ButtonCount) return;
    // Keys come from the server in use: a new address counts from OK on.
    std::string typed = ServerEdit.Text();
    typed.erase(0, typed.find_first_not_of(" \t"));
    typed.erase(typed.find_last_not_of(" \t") + 1);
    if (typed != engine_.LircServer()) {
        SetNote("Choose OK to connect to the new address first, then learn.");
        return;
    }
    if (!engine_.StartLearning(button)) {
        ShowState();
        return;
    }
    learning_ = button;
    SetNote("Press the key for " + Quoted(button) + " on the remote. Escape cancels.");
    ShowState();
    CancelLearningButton.SetFocus();
}

void TReceiverForm::CancelLearningButtonClick() {
    engine_.CancelLearning();
    SetNote("");
    LearningEnded();
}

void TReceiverForm::EndLearning() {
    if (learning_ >= remote::ButtonCount && engine_.LearningButton() >= remote::ButtonCount) return;
    CancelLearningButtonClick();
}

void TReceiverForm::LearningLost() {
    if (learning_ >= remote::ButtonCount) return;
    SetNote("The connection to the LIRC server was lost: learning ended.");
    learningLost_ = true;
    LearningEnded();
}

void TReceiverForm::LearningEnded() {
    const bool focused = GetFocus() == CancelLearningButton.Handle();
    learning_ = remote::NoButton;
    ShowState();
    if (focused) LearnButton.SetFocus();
}

void TReceiverForm::ForgetButtonClick() {
    engine_.ForgetLircBinding(SelectedButton());
    ShowState();
}

void TReceiverForm::LircSignal() {
    if (!Visible()) return;
    if (learning_ < remote::ButtonCount && engine_.LearningButton() != learning_) {
        // The key came: it is bound to the button in the copy.
        if (const std::optional<remote::LircBinding>& binding = engine_.LircSetupBindings()[learning_])
            SetNote("Learned " + KeyText(*binding) + " for " + Quoted(learning_) + ". OK keeps it.");
        LearningEnded();
        return;
    }
    ShowState();
}

void TReceiverForm::BitBtn1Click() {
    // An address that is no address ends in the error box; the window stays.
    engine_.ApplyLircSetup(ServerEdit.Text());
    EndShowing();
    Hide();
}

bool TReceiverForm::FormClose() {
    engine_.CancelLircSetup();
    EndShowing();
    return true;
}

void TReceiverForm::EndShowing() {
    Timer1.SetEnabled(false);
    learning_ = remote::NoButton;
    SetNote("");
}

}  // namespace telvo::ui
