// What belongs to the program as a whole: its module, the font of every
// control, the title of the error box and the error box itself. The message
// loop is the program's own (MessageLoop.h).
#pragma once

#include <windows.h>

#include <string>

#include "base/ExceptionBarrier.h"
#include "base/Module.h"
#include "ui/widgets/Dpi.h"

namespace telvo::widgets {

class Application {
public:
    // The title of error boxes.
    static void SetTitle(std::string title);
    static const std::string& Title();

    // The module that holds this code: the executable, or the DLL it is
    // linked into. Window classes are registered and pictures loaded there.
    static HINSTANCE Instance() { return base::ThisModule(); }

    // The font of every control: "MS Sans Serif", 11 design pixels high,
    // at dpi (one font per DPI, kept for the life of the program).
    static HFONT DefaultFont(int dpi = DesignDpi);

    // The error box: error icon, the title, the message with a full stop
    // added when its last character sorts after ".".
    static void ShowErrorMessage(const std::string& message);
    // To be called inside a catch block: shows the current exception in the
    // error box.
    static void HandleException() noexcept;
};

// The text of the error box for an error's message.
std::string ErrorBoxText(std::string message);

// The exception barrier (base/ExceptionBarrier.h) that ends in the error
// box: runs handler and returns its result, or failed after an exception.
template <typename Result, typename Handler>
Result ExceptionBarrier(Handler&& handler, Result failed) noexcept {
    return base::ExceptionBarrier(handler, failed, [] { Application::HandleException(); });
}

using base::ThrowLastError;

}  // namespace telvo::widgets
