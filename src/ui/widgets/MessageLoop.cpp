#include "ui/widgets/MessageLoop.h"

#include "ui/widgets/Application.h"
#include "ui/widgets/Form.h"

namespace telvo::widgets {

int MessageLoop::Run() {
    MSG message;
    BOOL got;
    while ((got = GetMessageA(&message, nullptr, 0, 0)) > 0) DispatchOne(message);
    return got == 0 ? static_cast<int>(message.wParam) : -1;
}

void MessageLoop::Quit(int exitCode) {
    quitAsked_ = true;
    PostQuitMessage(exitCode);
}

void MessageLoop::DispatchOne(MSG& message) {
    if (Form* form = Form::FromWindow(GetAncestor(message.hwnd, GA_ROOT))) {
        // Enter and Escape press buttons here, outside any window procedure;
        // a failing button leaves the key used.
        if (ExceptionBarrier([&] { return form->PreTranslateMessage(message); }, true)) return;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
}

}  // namespace telvo::widgets
