// The widgets' window base: the foundation's window (base/MessageWindow.h),
// whose exceptions end in the error box, and drawing off screen.
#pragma once

#include <windows.h>

#include "base/MessageWindow.h"

namespace telvo::widgets {

using base::WindowClass;

class MessageWindow : public base::MessageWindow {
protected:
    MessageWindow() = default;

    // For a window that draws every pixel itself, off screen: true for
    // WM_ERASEBKGND (nothing erased) and WM_PAINT (Paint on a canvas of the
    // client area's size, then copied to the window at once, so nothing
    // flickers), with the answer in result.
    bool DrawsItself(UINT message, LRESULT& result);
    // Draws the whole client area on canvas. What it selects into the canvas
    // needs no undoing: the canvas goes after the copy.
    virtual void Paint(HDC /*canvas*/) {}

    // The error box (Application::HandleException).
    void OnException() noexcept override;
};

}  // namespace telvo::widgets
