#include "ui/widgets/Application.h"

#include <commctrl.h>

#include <exception>
#include <system_error>
#include <utility>

#include "ui/widgets/Form.h"

namespace {

std::string title = "Telvo Remote";
Form* mainForm = nullptr;
bool terminated = false;
HFONT defaultFont = nullptr;

}  // namespace

void Application::SetTitle(std::string newTitle) { title = std::move(newTitle); }

const std::string& Application::Title() { return title; }

HINSTANCE Application::Instance() { return GetModuleHandleA(nullptr); }

void Application::SetMainForm(Form* form) { mainForm = form; }

Form* Application::MainForm() { return mainForm; }

HFONT Application::DefaultFont() {
    if (!defaultFont) {
        // A negative height asks for the character height without the
        // internal leading, as the form designer's font height means it.
        defaultFont = CreateFontA(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "MS Sans Serif");
    }
    return defaultFont;
}

int Application::Run() {
    MSG message;
    while (!terminated) {
        BOOL got = GetMessageA(&message, nullptr, 0, 0);
        if (got == 0) {
            terminated = true;
            return static_cast<int>(message.wParam);
        }
        if (got < 0) return -1;
        DispatchOne(message);
    }
    // Terminated from inside a handler: take the WM_QUIT that it posted.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) return static_cast<int>(message.wParam);
        DispatchOne(message);
    }
    return 0;
}

void Application::Terminate(int exitCode) {
    terminated = true;
    PostQuitMessage(exitCode);
}

bool Application::Terminated() { return terminated; }

void Application::ResetTerminated() {
    terminated = false;
    MSG message;
    PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
}

void Application::DispatchOne(MSG& message) {
    if (Form* form = Form::FromWindow(GetAncestor(message.hwnd, GA_ROOT))) {
        // Enter and Escape press buttons here, outside any window procedure.
        bool used = true;
        try {
            used = form->PreTranslateMessage(message);
        } catch (...) {
            HandleException();
        }
        if (used) return;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
}

bool Application::ProcessMessages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));
            return false;
        }
        DispatchOne(message);
    }
    return true;
}

std::string ErrorBoxText(std::string message) {
    // Compared as unsigned bytes: a message ending in a letter, a digit, ":"
    // or "?" gets a full stop; one ending in ".", "!", ")", "," or a blank
    // does not.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.')) {
        message += '.';
    }
    return message;
}

void Application::ShowErrorMessage(const std::string& message) {
    HWND owner = GetActiveWindow();
    MessageBoxA(owner, ErrorBoxText(message).c_str(), title.c_str(), MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

void Application::HandleException() noexcept {
    try {
        try {
            throw;
        } catch (const std::exception& error) {
            ShowErrorMessage(error.what());
        } catch (...) {
            ShowErrorMessage("Unknown error");
        }
    } catch (...) {
        // Showing the box failed (out of memory): nothing more can be done.
    }
}
