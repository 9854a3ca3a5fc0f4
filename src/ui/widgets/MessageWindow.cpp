#include "ui/widgets/MessageWindow.h"

#include <algorithm>

#include "ui/widgets/Application.h"

namespace telvo::widgets {

void MessageWindow::OnException() noexcept { Application::HandleException(); }

bool MessageWindow::DrawsItself(UINT message, LRESULT& result) {
    if (message == WM_ERASEBKGND) {
        result = 1;
        return true;
    }
    if (message != WM_PAINT) return false;
    PAINTSTRUCT paint;
    HDC target = BeginPaint(Handle(), &paint);
    RECT client{};
    GetClientRect(Handle(), &client);
    const int width = std::max<LONG>(client.right, 1);
    const int height = std::max<LONG>(client.bottom, 1);
    HDC canvas = CreateCompatibleDC(target);
    HBITMAP bitmap = CreateCompatibleBitmap(target, width, height);
    HGDIOBJ oldBitmap = SelectObject(canvas, bitmap);
    Paint(canvas);
    BitBlt(target, 0, 0, width, height, canvas, 0, 0, SRCCOPY);
    SelectObject(canvas, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(canvas);
    EndPaint(Handle(), &paint);
    result = 0;
    return true;
}

}  // namespace telvo::widgets
