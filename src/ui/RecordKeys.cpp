#include "ui/RecordKeys.h"

#include "ui/Resources.h"

namespace telvo::ui {

namespace {

bool IsModifier(std::uint8_t key) {
    return key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU || key == VK_LWIN || key == VK_RWIN;
}

}  // namespace

std::string RecordingNoteText(keys::RecordingNote note, LPARAM info) {
    switch (note) {
    case keys::RecordingNote::None:
        break;
    case keys::RecordingNote::KeyNotRecordable: {
        char name[64] = {};
        const int length = GetKeyNameTextA(static_cast<LONG>(info), name, sizeof name);
        const std::string key = length > 0 ? std::string(name, static_cast<std::size_t>(length)) : "That key";
        return key + " is not recorded: no token or character types it.";
    }
    case keys::RecordingNote::TextWouldBeToken:
        return "Not recorded: the text would read as a key token.";
    }
    return {};
}

TRecordForm::TRecordForm(keys::KeyboardLayoutPort& layout, const std::string& buttonName, const widgets::Form* owner)
    : widgets::Form(widgets::FormFrame::Dialog, "Record keys", 300, 129, owner), recorder_(layout) {
    Label1.Create(*this, 8, 8, "Press the keys for \"" + buttonName + "\". Every key is recorded.");
    Keys.Create(*this, 8, 26, 284, 46);
    Keys.SetHint("Press keys: they appear here as the notation.");
    Label2.Create(*this, 8, 78, "");
    Label2.SetTextColor(RGB(0x80, 0, 0));

    OkButton.Create(*this, 57, 98, 75, 25, "OK");
    OkButton.SetGlyph(IDB_CHECK);
    OkButton.ModalResult = widgets::ModalResultOk;
    ClearButton.Create(*this, 137, 98, 75, 25, "Clear");
    ClearButton.OnClick = [this] {
        recorder_.Clear();
        Recorded();
    };
    CancelButton.Create(*this, 217, 98, 75, 25, "Cancel");
    CancelButton.SetGlyph(IDB_CROSS);
    CancelButton.ModalResult = widgets::ModalResultCancel;
    for (MouseButton* button : {&OkButton, &ClearButton, &CancelButton}) button->Keys = &Keys;

    Keys.OnKeyDown = [this](std::uint8_t key, LPARAM info) { KeyDown(key, info); };
    Keys.OnKeyUp = [this](std::uint8_t key, LPARAM) {
        recorder_.KeyUp(key);
        Recorded();
    };
    Keys.OnCharacter = [this](const std::string& ansi) {
        recorder_.Character(ansi);
        Recorded();
    };
    Keys.OnDeadKey = [this] { recorder_.DeadKey(); };
    Keys.OnReleaseMissed = [this](std::uint8_t key) {
        recorder_.ReleaseMissed(key);
        Recorded();
    };
    // The releases of the keys held now would never come: their holds end
    // here, as at OK.
    Keys.OnFocusLost = [this] {
        recorder_.ReleaseHeld();
        Recorded();
    };
    SetTabOrder({&Keys, &OkButton, &ClearButton, &CancelButton});
    SetActiveControl(&Keys);
}

void TRecordForm::KeyDown(std::uint8_t key, LPARAM info) {
    // A note is about the last key that is not a modifier: a key that typed
    // nothing is known as such at the next event, and a key that is not a
    // modifier starts without a note.
    if (!IsModifier(key)) lastKey_ = info;
    recorder_.KeyDown(key);
    Recorded();
}

void TRecordForm::Recorded() {
    Keys.Show(recorder_.Notation());
    Label2.SetText(RecordingNoteText(recorder_.LastNote(), lastKey_));
}

// Not a plain getter: it changes the recorder, so keys still down when the window ends count as
// released in the result.
std::string TRecordForm::Notation() {
    recorder_.ReleaseHeld();
    return recorder_.Notation();
}

LRESULT TRecordForm::MouseButton::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = widgets::BitBtn::HandleMessage(message, wParam, lParam);
    // A clicked button would keep the focus and receive the next keys in place of the box. The
    // base class handles the message first, since a click may end the window; the visibility test
    // then leaves a hidden box alone. Focus that has already moved elsewhere stays there.
    if ((message == WM_LBUTTONUP || message == WM_CAPTURECHANGED) && Keys && GetFocus() == Handle() &&
        IsWindowVisible(Keys->Handle())) {
        Keys->SetFocus();
    }
    return result;
}

}  // namespace telvo::ui
