#include "ui/widgets/Application.h"

#include <exception>
#include <utility>
#include <vector>

namespace telvo::widgets {

namespace {

std::string title;
std::vector<std::pair<int, HFONT>> defaultFonts;  // by DPI

}  // namespace

void Application::SetTitle(std::string newTitle) { title = std::move(newTitle); }

const std::string& Application::Title() { return title; }

HFONT Application::DefaultFont(int dpi) {
    for (const auto& [fontDpi, font] : defaultFonts) {
        if (fontDpi == dpi) return font;
    }
    // A negative height asks for the character height without the internal
    // leading, as the form designer's font height means it.
    HFONT font = CreateFontA(-ScaleToDpi(11, dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                             "MS Sans Serif");
    if (font) defaultFonts.emplace_back(dpi, font);
    return font;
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

}  // namespace telvo::widgets
