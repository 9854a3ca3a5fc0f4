// A top-level window holding controls: the three frames, an exact client
// size, tab order, default and cancel buttons, hints, and modal showing with
// a modal result.
//
// The client size is given in the design's units (Dpi.h) and shown at the
// form's DPI with the frame for that DPI around it. A WM_DPICHANGED (the
// form moved to a monitor of another scale) lays the form and every control
// out again at the new DPI, at the place Windows suggests.
#pragma once

#include <windows.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "ui/widgets/Dpi.h"
#include "ui/widgets/MessageWindow.h"

namespace telvo::widgets {

class Control;

// Modal results of a form shown modally.
enum ModalResultValue : int { ModalResultNone = 0, ModalResultOk = 1, ModalResultCancel = 2 };

enum class FormFrame {
    Sizeable,    // caption, sizing frame, system menu, Minimise and Maximise
    Dialog,      // dialog frame: caption with a Close button, not resizable
    ToolWindow,  // small caption with a Close button only, not resizable
};

enum class FormPosition {
    Designed,      // where the program puts it
    ScreenCenter,  // centred on the screen at its next showing, then left where it is
};

class Form : public MessageWindow {
public:
    // A hidden form with a client area of the design's size; a dialog names
    // the form that owns it (it stays in front of its owner and has no
    // taskbar button of its own).
    Form(FormFrame frame, const std::string& caption, int clientWidth, int clientHeight, const Form* owner = nullptr);

    // The form a window is, or null.
    static Form* FromWindow(HWND window);

    // The DPI the form is laid out for: its monitor's when it was made, then
    // the one the last WM_DPICHANGED named.
    int Dpi() const { return dpi_; }
    // A length of the design at the form's DPI.
    int Scaled(int length) const { return ScaleToDpi(length, dpi_); }

    // Outer place and size on the screen, in pixels.
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetPosition(int left, int top);
    void SetBounds(int left, int top, int width, int height);

    // The client area in pixels.
    int ClientWidth() const;
    int ClientHeight() const;
    // A client area of the design's size (design units), scaled to the
    // form's DPI, its top left corner kept.
    void SetClientSize(int width, int height);
    // The outer size that the last sizing by the design gave the form (its
    // client area at its DPI with the frame around it), for a form that
    // keeps its size.
    SIZE LaidOutSize() const { return laidOutSize_; }
    // Whether the form is sizing itself or laying itself out for a new DPI
    // (its WM_SIZE then comes from the form, not from the user).
    bool LayingOut() const { return layingOut_ > 0; }

    std::string Caption() const;
    void SetCaption(const std::string& caption);
    // Which of Minimise and Maximise the caption offers (Sizeable frame).
    void SetBorderIcons(bool minimize, bool maximize);
    // The caption's and the taskbar's icon, from an icon resource of the
    // program (Application::Instance) in both sizes for the form's DPI.
    void SetIcon(int resourceId);

    FormPosition Position = FormPosition::Designed;

    void Show();
    void Hide();
    bool Visible() const;

    // Shows the form modally: every other window of the program is disabled
    // and the call returns the modal result when the form closes. Timers and
    // other windows' messages go on meanwhile.
    int ShowModal();
    int ModalResult() const { return modalResult_; }
    // A modal form closes as soon as its modal result is not ModalResultNone.
    void SetModalResult(int result) { modalResult_ = result; }

    // The Close button: a modal form closes with ModalResultCancel; any other
    // form runs OnClose, then hides, unless OnClose answers false or throws
    // (then it stays as it is).
    void Close();
    std::function<bool()> OnClose;

    // Enter presses the default button unless the focus is on another
    // button; Escape presses the cancel button.
    void SetDefaultButton(Control* button);
    Control* DefaultButton() const { return defaultButton_; }
    void SetCancelButton(Control* button);
    Control* CancelButton() const { return cancelButton_; }
    // Whether an owner-drawn button shows as the one that Enter presses.
    bool ShowsAsDefault(const Control* button) const;

    // The control that takes the focus when the form is first shown.
    void SetActiveControl(Control* control) { activeControl_ = control; }
    // The order in which Tab moves the focus; controls not named follow.
    void SetTabOrder(std::initializer_list<Control*> controls);

    void SetHint(Control& control, const std::string& hint);
    HWND TooltipWindow() const { return tooltips_; }

    // Dialog keys of this form's windows; true when the message was used.
    bool PreTranslateMessage(MSG& message);

    // For controls.
    int NextControlId() { return nextControlId_++; }
    void RememberControl(Control* control);
    void ForgetControl(Control* control);
    void RepaintButtons();

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void RestoreFocus();
    void SaveFocus();
    void ChangeDpi(int dpi, const RECT* suggested);
    SIZE OuterSizeAt(int dpi) const;
    void LoadIcons();

    bool modal_ = false;
    int modalResult_ = ModalResultNone;
    HWND savedFocus_ = nullptr;
    Control* activeControl_ = nullptr;
    Control* defaultButton_ = nullptr;
    Control* cancelButton_ = nullptr;
    HWND tooltips_ = nullptr;
    int nextControlId_ = 100;
    std::vector<Control*> controls_;
    int dpi_ = DesignDpi;
    SIZE designClient_{};
    SIZE laidOutSize_{};
    int layingOut_ = 0;
    int iconResource_ = 0;
    HICON icons_[2] = {};
};

}  // namespace telvo::widgets
