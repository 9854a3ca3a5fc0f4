// The "Record keys" dialog: the keys the user presses become, as they come,
// the notation that types them back, for one cell of the main window's key
// sequence grid. Every key goes to the recording, Enter and Escape included,
// so the dialog is closed with its buttons: OK (ModalResultOk, the recording
// in Notation()), Clear (starts over) and Cancel. A line under the recording
// says why the last key was left out.
#pragma once

#include <string>

#include "keys/KeyRecorder.h"
#include "ui/widgets/BitBtn.h"
#include "ui/widgets/Form.h"
#include "ui/widgets/KeyCapture.h"
#include "ui/widgets/Label.h"

namespace telvo::ui {

class TRecordForm : public widgets::Form {
public:
    // For the button named buttonName, asking layout what the keys type.
    TRecordForm(keys::KeyboardLayoutPort& layout, const std::string& buttonName, const widgets::Form* owner = nullptr);

    // A button for the mouse: it gives the focus back to the recording once
    // the mouse lets go of it, so that Enter or Space never press it.
    class MouseButton : public widgets::BitBtn {
    public:
        widgets::KeyCapture* Keys = nullptr;

    protected:
        LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    };

    widgets::Label Label1;
    widgets::KeyCapture Keys;  // the recording
    widgets::Label Label2;     // why the last key was left out
    MouseButton OkButton;
    MouseButton ClearButton;  // starts over
    MouseButton CancelButton;

    // The recording, with every modifier still held let go at its end.
    std::string Notation();

private:
    void KeyDown(std::uint8_t key, LPARAM info);
    void Recorded();

    keys::KeyRecorder recorder_;
    LPARAM lastKey_ = 0;  // the last key pressed that is not a modifier
};

// The line under the recording for a note about the key that info names
// (a key message's lParam); empty for no note.
std::string RecordingNoteText(keys::RecordingNote note, LPARAM info);

}  // namespace telvo::ui
