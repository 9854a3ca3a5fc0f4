#include "ui/Unit1.h"

#include <algorithm>
#include <utility>

#include "remote/Buttons.h"
#include "ui/ActivityWindow.h"
#include "ui/ReceiverWindow.h"
#include "ui/RecordKeys.h"
#include "ui/Resources.h"
#include "ui/Unit3.h"
#include "ui/Unit4.h"
#include "ui/prgname.h"
#include "ui/widgets/Application.h"
#include "win32/SingleInstance.h"

namespace telvo::ui {

static_assert(GLYPH_1_5X(0) == widgets::GlyphStep && GLYPH_2X(0) == 2 * widgets::GlyphStep,
              "the pictures' numbers are those the buttons look for");

using widgets::Application;
using widgets::ModalResultOk;

std::string TrayTip(std::span<remote::Receiver* const> receivers) {
    std::string tip = ApplicationTitle;
    for (const remote::Receiver* receiver : receivers)
        if (const std::string text = receiver->TipText(); !text.empty()) tip += " - " + text;
    return tip;
}

TForm1::TForm1(engine::RemoteEngine& engine, MainWindowDialogs& dialogs, widgets::MessageLoop& loop)
    : widgets::Form(widgets::FormFrame::Sizeable, remote::ReadyFlagCaption, DesignClientWidth, DesignClientHeight),
      engine_(engine),
      dialogs_(dialogs),
      loop_(loop) {
    SetBorderIcons(true, false);
    SetIcon(IDI_PROGRAM);
    // The system window exists from here on, hidden, at its first position:
    // it receives the end-of-session query whether or not it was ever shown.
    PlaceFirst();
    OnClose = [this] { return FormClose(); };

    Timer1.SetEnabled(false);
    Timer1.SetInterval(remote::StartPollInterval);
    Timer1.OnTimer = [this] { Button1Click(); };

    PopupMenu1.AddItem(Activity1, "Activity...");
    PopupMenu1.AddItem(Receiver1, "Receiver...");
    PopupMenu1.AddItem(Exit1, "Unload");

    // The window starts in the tray: the icon is all that shows.
    CoolTrayIcon1.emplace(IDI_PROGRAM, ApplicationTitle);
    CoolTrayIcon1->OnClick = [this] { CoolTrayIcon1Click(); };
    CoolTrayIcon1->OnRightButton = [this](POINT screen) { CoolTrayIcon1RightButton(screen); };
    engine_.Lirc().OnStateChanged = [this] { LircStateChanged(); };
    FormActivate();
}

TForm1::~TForm1() {
    Timer1.SetEnabled(false);
    engine_.Lirc().OnStateChanged = nullptr;
    engine_.Profiles().DetachView();
    // The icon leaves the notification area before the window goes.
    CoolTrayIcon1.reset();
}

void TForm1::FormActivate() {
    const engine::StartState start = engine_.Start();
    SetCaption(start.Caption);
    Timer1.SetInterval(engine_.PollInterval());
    Timer1.SetEnabled(start.PollEnabled);
    StartProblem = start.SettingsProblem;
}

void TForm1::PlaceFirst() {
    // Placed again when the move took the window onto a monitor of another
    // scale, where its size is another.
    for (int attempt = 0; attempt < 2; ++attempt) {
        POINT place{FirstLeft, FirstTop};
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        if (GetMonitorInfoA(MonitorFromPoint(place, MONITOR_DEFAULTTONEAREST), &monitor)) {
            const RECT& work = monitor.rcWork;
            place.x = std::max(std::min(place.x, static_cast<LONG>(work.right - Width())), work.left);
            place.y = std::max(std::min(place.y, static_cast<LONG>(work.bottom - Height())), work.top);
        }
        const int dpi = Dpi();
        SetPosition(place.x, place.y);
        if (Dpi() == dpi) break;
    }
}

void TForm1::MakeControls() {
    Label1.Create(*this, 8, 12, "Profile:");
    progs.Create(*this, 8, 32, 145, 169);
    progs.SetItemHeight(13);
    progs.OnClick = [this] { progsClick(); };

    Label2.Create(*this, 160, 10, "Key sequence:");
    keylist.Create(*this, 160, 32, 145, 169, 2, remote::ButtonCount, 62, 18);
    keylist.SetFixedCols(1);
    keylist.SetFixedColor(GetSysColor(COLOR_WINDOW));
    keylist.SetEditing(true);
    for (int row = 0; row < remote::ButtonCount; ++row)
        keylist.SetCell(0, row, remote::ButtonName(static_cast<remote::ButtonIndex>(row)));
    keylist.OnSetEditText = [this](int col, int row, const std::string& text) { keylistSetEditText(col, row, text); };
    keylist.OnKeyDown = [this](WORD& key) { keylistKeyDown(key); };
    keylist.OnContextPopup = [this](int col, int row, POINT screen) { keylistContextPopup(col, row, screen); };
    PopupMenu2.AddItem(Recordkeys1, "Record keys...\tF3");

    // The controls show the engine's repeat settings without reporting them
    // back: the poll interval stays as the start left it.
    DisRepeat.Create(*this, 8, 208, 113, 17, "Disable key-repeat");
    DisRepeat.SetChecked(engine_.Repeat().DisableRepeat);
    DisRepeat.OnClick = [this] { DisRepeatClick(); };
    Label3.Create(*this, 152, 208, "Repeat count/s");
    RepCount.Create(*this, 232, 202, 73, 22, remote::MinRepeatCount, remote::MaxRepeatCount,
                    engine_.Repeat().RepeatCount);
    RepCount.OnChange = [this] { RepCountChange(); };

    struct ButtonDesign {
        widgets::BitBtn& button;
        int left;
        int width;
        const char* caption;
        int picture;
        const char* hint;
        void (TForm1::*handler)();
    };
    const ButtonDesign buttons[] = {
        {AddBut, 9, 67, "Add", IDB_ADDPROFILE, "Add profile", &TForm1::AddButClick},
        {DelBut, 77, 67, "Delete", IDB_DELETEPROFILE, "Delete profile", &TForm1::DelButClick},
        {BitBtn1, 144, 67, "Rename", IDB_PENCIL, "Rename profile", &TForm1::BitBtn1Click},
        {BitBtn2, 211, 67, "Run ...", IDB_FLOPPY, "Run application window", &TForm1::BitBtn2Click},
        {BitBtn3, 278, 27, "", IDB_ABOUT, "About", &TForm1::BitBtn3Click},
    };
    for (const ButtonDesign& design : buttons) {
        design.button.Create(*this, design.left, 232, design.width, 22, design.caption);
        design.button.SetGlyph(design.picture);
        design.button.SetHint(design.hint);
        design.button.OnClick = [this, handler = design.handler] { (this->*handler)(); };
    }

    SetTabOrder({&progs, &keylist, &AddBut, &DelBut, &BitBtn1, &BitBtn2, &BitBtn3, &DisRepeat, &RepCount});
    SetActiveControl(&progs);
    controlsMade_ = true;
    // progs and column 1 show the profile list from here on.
    engine_.Profiles().AttachView(*this);
}

LRESULT TForm1::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_MINIMIZE) {
            MinimizeToTray();
            return 0;
        }
        break;
    case WM_SIZE:
        if (wParam == SIZE_MINIMIZED) {
            MinimizeToTray();
        } else {
            FormResize();
        }
        break;
    case WM_QUERYENDSESSION:
        return QueryEndSession();
    default:
        // A second start of the program asks this one to show itself, and
        // learns from the answer that it has, or that this one is ending (then
        // it waits for this process to end and becomes the program).
        if (message == win32::ShowMainWindowMessage()) {
            if (ending_) return win32::EndingMainWindowAnswer;
            ShowMainWindow();
            return win32::ShownMainWindowAnswer;
        }
        break;
    }
    return widgets::Form::HandleMessage(message, wParam, lParam);
}

LRESULT TForm1::QueryEndSession() {
    // The settings are written before the answer goes back. A failed save is
    // shown and the program keeps running; the session may end either way.
    if (const std::optional<std::string> failure = engine_.EndSession()) {
        Application::ShowErrorMessage(*failure);
    } else {
        EndProgram();
    }
    return TRUE;
}

void TForm1::EndProgram() {
    ending_ = true;
    if (OnEnding) OnEnding();
    engine_.Stop();
    loop_.Quit();
}

void TForm1::progsClick() { engine_.Profiles().SelectProfile(progs.ItemIndex()); }

void TForm1::keylistSetEditText(int col, int row, const std::string& text) {
    if (col == 1 && row >= 0 && row < remote::ButtonCount)
        engine_.Profiles().SetProfileKey(static_cast<remote::ButtonIndex>(row), text);
}

void TForm1::keylistKeyDown(WORD& key) {
    const bool modifiers = GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0;
    if (key == VK_F3 && !modifiers) {
        key = 0;
        Recordkeys1Click();
    }
}

void TForm1::keylistContextPopup(int /*col*/, int /*row*/, POINT screen) {
    if (PopupMenu2.Track(Handle(), screen) == Recordkeys1) Recordkeys1Click();
}

void TForm1::Recordkeys1Click() {
    const int row = keylist.Row();
    if (keylist.Col() != 1 || row < 0 || row >= remote::ButtonCount) return;
    const auto button = static_cast<remote::ButtonIndex>(row);
    TRecordForm recording(engine_.KeyboardLayout(), remote::ButtonName(button), this);
    // Stored as typing into the cell would: the profile to edit gets it.
    if (ShowOverMainWindow(recording) == ModalResultOk) engine_.Profiles().SetProfileKey(button, recording.Notation());
}

void TForm1::AddButClick() {
    TForm2& dialog = dialogs_.Form2();
    dialog.Edit1.SetText("");
    if (dialog.ShowModal() == ModalResultOk) engine_.Profiles().AddProfile(dialog.Edit1.Text());
}

void TForm1::DelButClick() { engine_.Profiles().DeleteProfile(progs.ItemIndex()); }

void TForm1::BitBtn1Click() {
    const config::tKeyLayout* current = engine_.Profiles().ProfileToEdit();
    if (!current) return;
    TForm2& dialog = dialogs_.Form2();
    dialog.Edit1.SetText(current->Name);
    // A remote press may change the current profile while the dialog is open:
    // the rename acts on the profile current when it closes.
    if (dialog.ShowModal() == ModalResultOk) engine_.Profiles().RenameCurrentProfile(dialog.Edit1.Text());
}

void TForm1::BitBtn2Click() { ShowOverMainWindow(dialogs_.Progsform()); }

void TForm1::BitBtn3Click() { ShowOverMainWindow(dialogs_.Aboutform()); }

int TForm1::ShowOverMainWindow(widgets::Form& dialog) {
    // Not kept on the screen: near a screen edge part of the dialog may lie
    // outside it.
    const int dpi = dialog.Dpi();
    dialog.SetPosition(Left() + Width() / 2 - dialog.Width() / 2, Top() + Height() / 2 - dialog.Height() / 2);
    if (dialog.Dpi() != dpi) {
        dialog.SetPosition(Left() + Width() / 2 - dialog.Width() / 2, Top() + Height() / 2 - dialog.Height() / 2);
    }
    return dialog.ShowModal();
}

void TForm1::DisRepeatClick() { engine_.SetDisableRepeat(DisRepeat.Checked()); }

void TForm1::RepCountChange() {
    engine_.SetRepeatCount(RepCount.Value());
    Timer1.SetInterval(engine_.PollInterval());
}

void TForm1::Button1Click() { engine_.Tick(); }

void TForm1::CoolTrayIcon1Click() { ShowMainWindow(); }

void TForm1::CoolTrayIcon1RightButton(POINT screen) {
    switch (PopupMenu1.Track(CoolTrayIcon1->Window(), screen)) {
    case Activity1:
        Activity1Click();
        break;
    case Receiver1:
        Receiver1Click();
        break;
    case Exit1:
        Exit1Click();
        break;
    default:
        break;
    }
}

void TForm1::Receiver1Click() {
    if (Visible() && !IsWindowEnabled(Handle())) {
        SetForegroundWindow(GetLastActivePopup(Handle()));
        return;
    }
    dialogs_.ReceiverForm().ShowReceiver();
}

void TForm1::Activity1Click() {
    if (Visible() && !IsWindowEnabled(Handle())) {
        SetForegroundWindow(GetLastActivePopup(Handle()));
        return;
    }
    dialogs_.ActivityForm().ShowActivity();
}

void TForm1::Exit1Click() { Close(); }

void TForm1::ShowMainWindow() {
    if (!controlsMade_) MakeControls();
    if (IsIconic(Handle())) ShowWindow(Handle(), SW_RESTORE);
    if (!Visible()) Show();
    // With a modal dialog open, the dialog comes to the front; the modeless
    // Receiver window does not stand in for the main window.
    SetForegroundWindow(IsWindowEnabled(Handle()) ? Handle() : GetLastActivePopup(Handle()));
}

void TForm1::MinimizeToTray() { Hide(); }

void TForm1::LircStateChanged() {
    if (CoolTrayIcon1) CoolTrayIcon1->SetTip(TrayTip(engine_.Receivers()));
    // A server set or cleared in the Receiver window: the program is usable
    // without the card, or not.
    SetCaption(engine_.Caption());
}

void TForm1::FormResize() {
    // The size is the design's at the window's DPI: a drag on the sizing
    // frame is undone. The form's own sizing (a new DPI) is left alone.
    if (IsIconic(Handle()) || LayingOut()) return;
    const SIZE fixed = LaidOutSize();
    if (Width() != fixed.cx || Height() != fixed.cy) {
        SetWindowPos(Handle(), nullptr, 0, 0, fixed.cx, fixed.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

bool TForm1::FormClose() {
    try {
        engine_.Save();
    } catch (const std::exception& error) {
        // The program goes on with everything in memory, to be closed again
        // once the cause is gone. A cause that cannot go away (a folder that
        // cannot be written) must not keep it from ever ending: the user may
        // end it without saving. Enter, Escape and the box's Close button
        // keep it running.
        const std::string text =
            widgets::ErrorBoxText(error.what()) +
            "\n\nYour changes stay in memory while the program runs. Choose Cancel to keep it running "
            "and close it again once the cause is gone, or OK to end it without saving them.";
        if (MessageBoxA(Handle(), text.c_str(), Application::Title().c_str(),
                        MB_OKCANCEL | MB_ICONERROR | MB_DEFBUTTON2 | MB_TASKMODAL) != IDOK) {
            return false;
        }
    }
    EndProgram();
    return true;
}

void TForm1::AddProfileEntry(const std::string& name) { progs.Add(name); }

void TForm1::RemoveProfileEntry(int index) { progs.Delete(index); }

void TForm1::SetProfileEntryText(int index, const std::string& name) { progs.SetItem(index, name); }

void TForm1::SelectProfileEntry(int index) { progs.SetItemIndex(index); }

void TForm1::ShowKeys(const config::KeySequences& keys) {
    for (int row = 0; row < remote::ButtonCount; ++row) keylist.SetCell(1, row, keys[static_cast<size_t>(row)]);
}

void TForm1::ClearKeys() {
    for (int row = 0; row < remote::ButtonCount; ++row) keylist.SetCell(1, row, std::string());
}

void TForm1::ShowKey(remote::ButtonIndex button, const std::string& keys) { keylist.SetCell(1, button, keys); }

}  // namespace telvo::ui
