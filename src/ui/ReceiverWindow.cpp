#include "ui/ReceiverWindow.h"

#include <array>
#include <cstddef>
#include <iterator>
#include <string_view>
#include <tuple>

#include "remote/Buttons.h"
#include "ui/Resources.h"

namespace telvo::ui {

namespace {

std::string Quoted(remote::ButtonIndex button) { return std::string("\"") + remote::ButtonName(button) + "\""; }

std::string KeyText(const remote::LircBinding& binding) {
    return binding.AnyRemote() ? binding.Button + ", any remote" : binding.Button + " of " + binding.Remote;
}

std::string KeyText(const remote::KeyName& key) { return remote::FormatKeyName(key) + " (key)"; }

std::string KeyText(const remote::HidBinding& binding) { return remote::FormatHidBinding(binding) + " (HID)"; }

}  // namespace

std::string LastSignalText(const std::optional<remote::LircLastSignal>& signal, const remote::LircBindings& bindings) {
    if (!signal) return "Last signal: none yet";
    std::string text = "Last signal: " + signal->Button + " of " + signal->Remote;
    if (signal->Release) text += " (released)";
    // Looked up anew in the bindings passed in, not taken from signal->Drives: that field follows
    // the bindings in force, while the window passes the copy being edited, so a change shows
    // before OK.
    const remote::LircMatch match = bindings.Resolve(signal->Button, signal->Remote);
    return text + (match.Button < remote::ButtonCount ? ", drives " + Quoted(match.Button) : ", not bound");
}

std::string DrivenByText(const engine::ReceiverSetup& setup, remote::ButtonIndex button) {
    if (button >= remote::ButtonCount) return {};
    // The keyboard's key and the HID usage first: they are short, and the
    // column may cut the end.
    std::string text;
    if (const std::optional<remote::KeyName>& key = setup.Keys()[button]) text = KeyText(*key) + "; ";
    if (const std::optional<remote::HidBinding>& usage = setup.Hid()[button]) text += KeyText(*usage) + "; ";
    if (const std::optional<remote::LircBinding>& binding = setup.Bindings()[button]) return text + KeyText(*binding);
    std::string names;
    for (const std::string_view name : setup.StandardNamesDriving(button)) {
        if (!names.empty()) names += " or ";
        names += name;
    }
    if (!names.empty()) return text + names + " (standard)";
    return text.empty() ? text : text.substr(0, text.size() - 2);
}

TReceiverForm::TReceiverForm(engine::RemoteEngine& engine, const widgets::Form* owner)
    : widgets::Form(widgets::FormFrame::Dialog, "Receiver", 330, 407, owner), engine_(engine), setup_(engine.Lirc(), engine.Keys(), engine.Hid()) {
    setup_.Activity = &engine.Activity();
    Label1.Create(*this, 8, 8, "LIRC server (as Server= in remote.ini; empty for none):");
    ServerEdit.Create(*this, 8, 24, 314, 21);
    CardLabel.Create(*this, 8, 52, "");
    ServerLabel.Create(*this, 8, 67, "");
    KeysLabel.Create(*this, 8, 82, "");
    HidLabel.Create(*this, 8, 97, "");
    SignalLabel.Create(*this, 8, 112, "");

    keylist.Create(*this, 8, 127, 314, 170, 2, remote::ButtonCount, 62, 18);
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
    engine_.Lirc().OnHeard = [this] { LircSignal(); };
    setup_.OnLearned = [this](remote::ButtonIndex button, engine::LearnedFrom from) { Learned(button, from); };
    setup_.OnLearningLost = [this] { LearningLost(); };
    ShowState();
}

TReceiverForm::~TReceiverForm() {
    Timer1.SetEnabled(false);
    engine_.Lirc().OnHeard = nullptr;
}

LRESULT TReceiverForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // A key is learned only while the user sees the window: hidden (also
    // with its owner minimised) or minimised, it learns no more.
    if ((message == WM_SHOWWINDOW && !wParam) || (message == WM_SIZE && wParam == SIZE_MINIMIZED)) EndLearning();
    return widgets::Form::HandleMessage(message, wParam, lParam);
}

void TReceiverForm::ShowReceiver() {
    if (!Visible()) {
        setup_.Begin();
        ServerEdit.SetText(engine_.Lirc().Server());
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
    // A line per receiver (the card's, the server's, the keyboard's, HID
    // remotes'), as each says it.
    const auto receivers = engine_.Receivers();
    widgets::Label* const lines[] = {&CardLabel, &ServerLabel, &KeysLabel, &HidLabel};
    static_assert(std::size(lines) == std::tuple_size_v<decltype(receivers)>, "a line for every receiver");
    for (std::size_t i = 0; i < receivers.size(); ++i) SetLine(*lines[i], receivers[i]->StateLine());
    SetLine(SignalLabel, LastSignalText(engine_.Lirc().LastSignal(), setup_.Bindings()));
    const remote::ButtonIndex learningButton = setup_.LearningButton();
    const bool learning = learningButton < remote::ButtonCount;
    for (int row = 0; row < remote::ButtonCount; ++row) {
        const auto button = static_cast<remote::ButtonIndex>(row);
        keylist.SetCell(1, row,
                        button == learningButton ? "(press a key on the remote)" : DrivenByText(setup_, button));
    }
    // Learn is offered while a key can come; otherwise the line under it
    // says why not, unless it says that a learning was lost.
    const bool canLearn = setup_.CanLearn();
    LearnButton.SetEnabled(!learning && canLearn);
    CancelLearningButton.SetEnabled(learning);
    if (!learning && !canLearn && !learningLost_) {
        SetLine(LearningLabel, setup_.WhyNotLearn());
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
    const std::optional<remote::LircBinding>& binding = setup_.Bindings()[button];
    AnyRemote.SetEnabled(binding.has_value());
    AnyRemote.SetChecked(binding && binding->AnyRemote());
    ForgetButton.SetEnabled(binding.has_value() || setup_.Keys()[button].has_value() || setup_.Hid()[button].has_value());
}

// ShowState runs every second while the window shows; leaving equal text alone spares the label a
// needless update.
void TReceiverForm::SetLine(widgets::Label& label, const std::string& text) {
    if (label.Text() != text) label.SetText(text);
}

void TReceiverForm::SetNote(const std::string& text) {
    whyNotShown_ = false;
    learningLost_ = false;
    SetLine(LearningLabel, text);
}

// Takes the row from the event, not from SelectedButton: the event can still refuse the move
// through canSelect, so the grid's own row may not have changed yet.
void TReceiverForm::keylistSelectCell(int, int row, bool& canSelect) {
    canSelect = true;
    if (row >= 0 && row < remote::ButtonCount) ShowSelection(static_cast<remote::ButtonIndex>(row));
}

void TReceiverForm::AnyRemoteClick() {
    const remote::ButtonIndex button = SelectedButton();
    if (!setup_.SetAnyRemote(button, AnyRemote.Checked())) {
        const std::optional<remote::LircBinding>& binding = setup_.Bindings()[button];
        if (binding) SetNote("No remote known for " + binding->Button + " yet: press it once, or learn it.");
    }
    ShowState();
}

void TReceiverForm::LearnButtonClick() {
    const remote::ButtonIndex button = SelectedButton();
    if (button >= remote::ButtonCount) return;
    // Keys come from the server in use: a new address counts from OK on.
    if (setup_.ServerChanged(ServerEdit.Text())) {
        SetNote("Choose OK to connect to the new address first, then learn.");
        return;
    }
    if (!setup_.StartLearning(button)) {
        ShowState();
        return;
    }
    SetNote("Press the key for " + Quoted(button) + " on the remote. Escape cancels.");
    ShowState();
    CancelLearningButton.SetFocus();
}

void TReceiverForm::CancelLearningButtonClick() {
    setup_.CancelLearning();
    SetNote("");
    LearningEnded();
}

void TReceiverForm::EndLearning() {
    if (setup_.LearningButton() >= remote::ButtonCount) return;
    CancelLearningButtonClick();
}

void TReceiverForm::LearningLost() {
    SetNote("The connection to the LIRC server was lost: learning ended.");
    learningLost_ = true;
    LearningEnded();
}

void TReceiverForm::LearningEnded() {
    const bool focused = GetFocus() == CancelLearningButton.Handle();
    ShowState();
    if (focused) LearnButton.SetFocus();
}

void TReceiverForm::ForgetButtonClick() {
    setup_.Forget(SelectedButton());
    ShowState();
}

void TReceiverForm::Learned(remote::ButtonIndex button, engine::LearnedFrom from) {
    std::string what;
    switch (from) {
    case engine::LearnedFrom::Keyboard:
        if (const std::optional<remote::KeyName>& key = setup_.Keys()[button]) what = KeyText(*key);
        break;
    case engine::LearnedFrom::Hid:
        if (const std::optional<remote::HidBinding>& usage = setup_.Hid()[button]) what = KeyText(*usage);
        break;
    case engine::LearnedFrom::Server:
        if (const std::optional<remote::LircBinding>& binding = setup_.Bindings()[button]) what = KeyText(*binding);
        break;
    }
    if (!what.empty()) SetNote("Learned " + what + " for " + Quoted(button) + ". OK keeps it.");
    LearningEnded();
}

void TReceiverForm::LircSignal() {
    if (Visible()) ShowState();
}

void TReceiverForm::BitBtn1Click() {
    // An address that is no address ends in the error box; the window stays.
    setup_.Apply(ServerEdit.Text());
    EndShowing();
    Hide();
}

bool TReceiverForm::FormClose() {
    setup_.Cancel();
    EndShowing();
    return true;
}

void TReceiverForm::EndShowing() {
    Timer1.SetEnabled(false);
    SetNote("");
}

}  // namespace telvo::ui
