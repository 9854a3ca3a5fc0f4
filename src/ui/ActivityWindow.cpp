#include "ui/ActivityWindow.h"

#include <cstring>

#include "ui/Resources.h"

namespace telvo::ui {

TActivityForm::TActivityForm(engine::RemoteEngine& engine, const widgets::Form* owner)
    : widgets::Form(widgets::FormFrame::Dialog, "Activity", 560, 305, owner), engine_(engine) {
    Lines.Create(*this, 8, 8, 544, 256, widgets::ListSelect::Extended);
    Lines.OnCopy = [this] { CopySelection(); };
    ShowOnScreen.Create(*this, 8, 276, 280, 17, "Show each press on screen");
    ShowOnScreen.OnClick = [this] { ShowOnScreenClick(); };
    ClearButton.Create(*this, 397, 272, 75, 25, "C&lear");
    ClearButton.OnClick = [this] { ClearButtonClick(); };
    BitBtn1.Create(*this, 477, 272, 75, 25, "Close", widgets::BitBtnKind::Cancel);
    BitBtn1.SetGlyph(IDB_CROSS);
    BitBtn1.ModalResult = widgets::ModalResultNone;
    BitBtn1.OnClick = [this] { Close(); };

    SetTabOrder({&Lines, &ShowOnScreen, &ClearButton, &BitBtn1});
    SetActiveControl(&Lines);
    Position = widgets::FormPosition::ScreenCenter;
    listener_ = engine_.Activity().OnActivity([this](const engine::ActivityEvent& event) { Added(event); });
}

TActivityForm::~TActivityForm() { engine_.Activity().RemoveListener(listener_); }

void TActivityForm::ShowActivity() {
    if (!Visible()) {
        Refill();
        ShowOnScreen.SetChecked(engine_.ShowOnScreen());
        Show();
        Lines.ShowLast();
    }
    SetForegroundWindow(Handle());
}

void TActivityForm::Refill() {
    const engine::ActivityLog& log = engine_.Activity();
    SendMessageA(Lines.Handle(), WM_SETREDRAW, FALSE, 0);
    Lines.Clear();
    for (std::size_t i = 0; i < log.Size(); ++i) Lines.Add(engine::ActivityLine(log.At(i)));
    SendMessageA(Lines.Handle(), WM_SETREDRAW, TRUE, 0);
    InvalidateRect(Lines.Handle(), nullptr, TRUE);
}

void TActivityForm::Added(const engine::ActivityEvent& event) {
    // Hidden, the window keeps nothing: its next showing fills it anew.
    if (!Visible()) return;
    while (Lines.Count() >= static_cast<int>(engine::ActivityCapacity)) Lines.Delete(0);
    Lines.Add(engine::ActivityLine(event));
    Lines.ShowLast();
}

std::string TActivityForm::SelectedText() const {
    std::string text;
    for (const int index : Lines.SelectedItems()) text += Lines.Item(index) + "\r\n";
    return text;
}

void TActivityForm::CopySelection() {
    const std::string text = SelectedText();
    if (text.empty() || !OpenClipboard(Handle())) return;
    EmptyClipboard();
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1)) {
        if (void* bytes = GlobalLock(memory)) {
            std::memcpy(bytes, text.c_str(), text.size() + 1);
            GlobalUnlock(memory);
            if (SetClipboardData(CF_TEXT, memory) == nullptr) GlobalFree(memory);
        } else {
            GlobalFree(memory);
        }
    }
    CloseClipboard();
}

void TActivityForm::ClearButtonClick() {
    engine_.Activity().Clear();
    Lines.Clear();
}

void TActivityForm::ShowOnScreenClick() { engine_.SetShowOnScreen(ShowOnScreen.Checked()); }

}  // namespace telvo::ui
