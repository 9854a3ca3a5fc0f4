// The program's message loop. Asking it to end posts the quit message, the
// way Windows ends loops: every loop of the thread stops at it, a form's
// modal loop with ModalResultCancel (putting the message back for the loop
// that runs the program).
#pragma once

#include <windows.h>

namespace telvo::widgets {

class MessageLoop {
public:
    // Handles messages until the quit message; returns its exit code.
    int Run();
    void Quit(int exitCode = 0);
    // Whether Quit was called.
    bool QuitAsked() const { return quitAsked_; }

    // One message as every loop handles it: the keys of a form (Tab, Enter,
    // Escape) first, then the usual translation and dispatch.
    static void DispatchOne(MSG& message);

private:
    bool quitAsked_ = false;
};

}  // namespace telvo::widgets
