// The program-wide side of the windows: the application title, the message
// loop, the end of the program and the standard error box.
#pragma once

#include <windows.h>

#include <string>

class Form;

// Modal results of a form shown modally.
enum ModalResultValue : int { ModalResultNone = 0, ModalResultOk = 1, ModalResultCancel = 2 };

class Application {
public:
    // The title of error boxes (and of the taskbar button of the program).
    static void SetTitle(std::string title);
    static const std::string& Title();

    static HINSTANCE Instance();

    // The main form: dialogs created while it exists are owned by it.
    static void SetMainForm(Form* form);
    static Form* MainForm();

    // The font of every control: "MS Sans Serif", 11 pixels high.
    static HFONT DefaultFont();

    // Runs the message loop until the program is told to end; returns the
    // exit code.
    static int Run();
    // Tells the program to end: every message loop, modal ones included,
    // stops; a modal form closes with ModalResultCancel.
    static void Terminate(int exitCode = 0);
    static bool Terminated();
    // Undoes Terminate for a new run of Run (tests run many in a row).
    static void ResetTerminated();

    // Handles one message as the loops do: the keys of forms (Tab, Enter,
    // Escape), then the usual translation and dispatch.
    static void DispatchOne(MSG& message);
    // Handles every waiting message without waiting; false after WM_QUIT,
    // which it puts back for the loop that owns it.
    static bool ProcessMessages();

    // The error box: error icon, the application title, the message with a
    // full stop added when its last character sorts after ".".
    static void ShowErrorMessage(const std::string& message);
    // To be called inside a catch block: shows the current exception in the
    // error box. Every window procedure ends in it, so no exception crosses
    // into the system.
    static void HandleException() noexcept;
};

// The text of the error box for an error's message.
std::string ErrorBoxText(std::string message);
