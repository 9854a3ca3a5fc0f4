#include "ui/widgets/Form.h"


#include <algorithm>
#include <stdexcept>
#include <utility>

#include "ui/widgets/Application.h"
#include "base/CommonControls.h"
#include "ui/widgets/Control.h"
#include "ui/widgets/MessageLoop.h"

namespace telvo::widgets {

namespace {

// Sizeable forms and the other frames have a class each, so that a form
// with a sizing frame (the main window) can be told apart from outside.
const WindowClass FormClass{"TelvoForm", 0, COLOR_BTNFACE + 1};
const WindowClass DialogClass{"TelvoDialog", 0, COLOR_BTNFACE + 1};

DWORD FrameStyle(FormFrame frame) {
    switch (frame) {
    case FormFrame::Sizeable:
        return WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX |
               WS_CLIPCHILDREN;
    // Both share the popup style below; only FrameExStyle tells them apart.
    case FormFrame::Dialog:
    case FormFrame::ToolWindow:
        break;
    }
    return WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
}

DWORD FrameExStyle(FormFrame frame) {
    switch (frame) {
    case FormFrame::Sizeable:
        return 0;
    case FormFrame::Dialog:
        return WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
    case FormFrame::ToolWindow:
        return WS_EX_TOOLWINDOW;
    }
    return 0;
}

// The direct child of parent that holds window (window itself for a child).
HWND ChildHolding(HWND parent, HWND window) {
    while (window && GetParent(window) != parent) window = GetParent(window);
    // Null when the walk up the parents ends without meeting parent.
    return window;
}

// Handed to CollectEnabledWindow through the LPARAM of EnumThreadWindows.
struct WindowList {
    HWND except;
    std::vector<HWND> windows;
};

// Called by Windows, so inside the barrier too (the list may fail to grow).
BOOL CALLBACK CollectEnabledWindow(HWND window, LPARAM data) {
    auto* list = reinterpret_cast<WindowList*>(data);
    return ExceptionBarrier(
        [&] {
            // A window that is disabled already stays off the list, so that closing a nested modal
            // form does not enable what the outer one disabled.
            if (window != list->except && IsWindowVisible(window) && IsWindowEnabled(window)) {
                list->windows.push_back(window);
            }
            return TRUE;
        },
        FALSE);
}

// Disables every visible, enabled top-level window of this thread but one.
std::vector<HWND> DisableOtherWindows(HWND except) {
    WindowList list{except, {}};
    EnumThreadWindows(GetCurrentThreadId(), CollectEnabledWindow, reinterpret_cast<LPARAM>(&list));
    // Disabled only once the enumeration is over; the list returned is what ShowModal has to
    // enable again.
    for (HWND window : list.windows) EnableWindow(window, FALSE);
    return list.windows;
}

}  // namespace

Form::Form(FormFrame frame, const std::string& caption, int clientWidth, int clientHeight, const Form* owner) {
    CreateOwn(frame == FormFrame::Sizeable ? FormClass : DialogClass, FrameExStyle(frame), caption, FrameStyle(frame),
              0, 0, clientWidth, clientHeight, owner ? owner->Handle() : nullptr);
    // SetClientSize scales by dpi_, which holds DesignDpi until the window exists and can be
    // asked. The size given at creation is provisional.
    dpi_ = WindowDpi(Handle());
    SetClientSize(clientWidth, clientHeight);
}

// The cast gives null both for a null pointer and for a MessageWindow that is not a Form.
Form* Form::FromWindow(HWND window) { return dynamic_cast<Form*>(MessageWindow::FromHandle(window)); }

LRESULT Form::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCCREATE:
        EnableNonClientScaling(Handle());
        // Goes on to the default handler, whose answer to WM_NCCREATE decides whether the window
        // is made at all.
        break;
    case DpiChangedMessage:
        ChangeDpi(HIWORD(wParam), reinterpret_cast<const RECT*>(lParam));
        return 0;
    case GetDpiScaledSizeMessage: {
        // Asked before a move to a monitor of another scale: the size this
        // form will give itself there, so that the suggested rectangle fits.
        *reinterpret_cast<SIZE*>(lParam) = OuterSizeAt(static_cast<int>(wParam));
        // TRUE makes Windows use the size written above; FALSE would have it scale the present
        // size in proportion.
        return TRUE;
    }
    case WM_COMMAND:
        // Commands that no control of ours sent (IDOK and IDCANCEL from the
        // dialog manager) do nothing.
        if (Control* control = Control::FromWindow(reinterpret_cast<HWND>(lParam))) {
            if (LOWORD(wParam) == control->Id()) control->HandleCommand(HIWORD(wParam));
        }
        return 0;
    case WM_DRAWITEM: {
        auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        if (Control* control = Control::FromWindow(item->hwndItem)) {
            control->DrawItem(*item);
            return TRUE;
        }
        break;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX:
        if (Control* control = Control::FromWindow(reinterpret_cast<HWND>(lParam))) {
            if (HBRUSH brush = control->ControlColor(reinterpret_cast<HDC>(wParam))) {
                return reinterpret_cast<LRESULT>(brush);
            }
        }
        // Without a Control or a brush of its own, the default handler supplies the system
        // colours.
        break;
    case WM_CLOSE:
        Close();
        return 0;
    case WM_ACTIVATE:
        // A nonzero high word means the form is minimised, and then no focus is set. Returning 0
        // skips the default handling, which would put the focus on the form itself instead of on a
        // control.
        if (LOWORD(wParam) == WA_INACTIVE) {
            SaveFocus();
        } else if (!HIWORD(wParam)) {
            RestoreFocus();
        }
        return 0;
    case WM_SETFOCUS:
        RestoreFocus();
        return 0;
    default:
        break;
    }
    return DefaultHandler(message, wParam, lParam);
}

void Form::SaveFocus() {
    HWND focus = GetFocus();
    // Keeps the direct child rather than a window inside it, since an inner editor may be gone by
    // the time the focus returns. If the focus is outside the form, the earlier value stays.
    if (focus && IsChild(Handle(), focus)) savedFocus_ = ChildHolding(Handle(), focus);
}

void Form::RestoreFocus() {
    // savedFocus_ is a bare handle that may have outlived its window; IsChild also rules out a
    // handle that now belongs to a window elsewhere.
    auto usable = [this](HWND window) {
        return window && IsWindow(window) && IsChild(Handle(), window) && IsWindowVisible(window) &&
               IsWindowEnabled(window);
    };
    // The saved child comes first, then the active control, then the first tab stop. At the first
    // showing nothing is saved yet, so the active control wins.
    HWND target = nullptr;
    if (usable(savedFocus_)) {
        target = savedFocus_;
    } else if (activeControl_ && usable(activeControl_->Handle())) {
        target = activeControl_->Handle();
    } else {
        target = GetNextDlgTabItem(Handle(), nullptr, FALSE);
    }
    if (target) ::SetFocus(target);
}

int Form::Left() const {
    RECT bounds{};
    GetWindowRect(Handle(), &bounds);
    return bounds.left;
}

int Form::Top() const {
    RECT bounds{};
    GetWindowRect(Handle(), &bounds);
    return bounds.top;
}

int Form::Width() const {
    RECT bounds{};
    GetWindowRect(Handle(), &bounds);
    return bounds.right - bounds.left;
}

int Form::Height() const {
    RECT bounds{};
    GetWindowRect(Handle(), &bounds);
    return bounds.bottom - bounds.top;
}

void Form::SetPosition(int left, int top) {
    SetWindowPos(Handle(), nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::SetBounds(int left, int top, int width, int height) {
    SetWindowPos(Handle(), nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

int Form::ClientWidth() const {
    RECT client{};
    GetClientRect(Handle(), &client);
    // A client rectangle starts at 0,0, so its right edge is the width.
    return client.right;
}

int Form::ClientHeight() const {
    RECT client{};
    GetClientRect(Handle(), &client);
    return client.bottom;
}

SIZE Form::OuterSizeAt(int dpi) const {
    RECT outer{0, 0, ScaleToDpi(designClient_.cx, dpi), ScaleToDpi(designClient_.cy, dpi)};
    AdjustWindowRectForDpi(outer, static_cast<DWORD>(GetWindowLongPtrA(Handle(), GWL_STYLE)),
                           static_cast<DWORD>(GetWindowLongPtrA(Handle(), GWL_EXSTYLE)), dpi);
    // The adjustment moves left and top below zero, hence the differences: a client width of 600
    // with 8 pixels of frame on each side runs from -8 to 608, which makes 616.
    return SIZE{outer.right - outer.left, outer.bottom - outer.top};
}

void Form::SetClientSize(int width, int height) {
    // Raised before any SetWindowPos, because WM_SIZE arrives inside that call and its handler may
    // ask LayingOut(). It is a count, not a flag, as ChangeDpi calls this method while it has
    // raised it itself.
    ++layingOut_;
    designClient_ = SIZE{width, height};
    const int clientWidth = Scaled(width);
    const int clientHeight = Scaled(height);
    const SIZE outer = OuterSizeAt(dpi_);
    int outerWidth = outer.cx;
    int outerHeight = outer.cy;
    // The frame's real size can differ from the computed one (caption
    // heights of tool windows; under Wine, the frame of the one DPI it has
    // whatever a WM_DPICHANGED said): measure and correct.
    for (int attempt = 0; attempt < 3; ++attempt) {
        SetWindowPos(Handle(), nullptr, 0, 0, outerWidth, outerHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // If 300 pixels of client height are wanted and 296 came out, dy is 4 and the next try
        // asks for an outer height 4 larger. The limit of three tries ends the loop when Windows
        // does not grant the size.
        const int dx = clientWidth - ClientWidth();
        const int dy = clientHeight - ClientHeight();
        if (dx == 0 && dy == 0) break;
        outerWidth += dx;
        outerHeight += dy;
    }
    // Measured rather than computed, so LaidOutSize() matches the real window even when the tries
    // above ran out.
    laidOutSize_ = SIZE{Width(), Height()};
    --layingOut_;
}

void Form::ChangeDpi(int dpi, const RECT* suggested) {
    // The same DPI again (a dialog already laid out for its owner's monitor)
    // changes nothing.
    if (dpi <= 0 || dpi == dpi_) return;
    ++layingOut_;
    // Set before the calls below, since SetClientSize and LoadIcons both read dpi_.
    dpi_ = dpi;
    if (suggested) {
        // Only the suggested place lasts: SetClientSize below keeps the top left corner and
        // replaces the size.
        SetWindowPos(Handle(), nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Starts from the design size, not the present pixels, so moving back and forth between
    // monitors adds up no rounding errors.
    SetClientSize(designClient_.cx, designClient_.cy);
    for (Control* control : controls_) control->ApplyDpi(dpi);
    if (iconResource_) LoadIcons();
    --layingOut_;
    RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

std::string Form::Caption() const {
    char buffer[512];
    // A caption longer than 511 bytes is cut to fit; an empty one and a failed call both give an
    // empty string.
    const int length = GetWindowTextA(Handle(), buffer, sizeof buffer);
    return std::string(buffer, static_cast<size_t>(length > 0 ? length : 0));
}

void Form::SetCaption(const std::string& caption) { SetWindowTextA(Handle(), caption.c_str()); }

void Form::SetBorderIcons(bool minimize, bool maximize) {
    LONG_PTR style = GetWindowLongPtrA(Handle(), GWL_STYLE);
    style = minimize ? (style | WS_MINIMIZEBOX) : (style & ~static_cast<LONG_PTR>(WS_MINIMIZEBOX));
    style = maximize ? (style | WS_MAXIMIZEBOX) : (style & ~static_cast<LONG_PTR>(WS_MAXIMIZEBOX));
    SetWindowLongPtrA(Handle(), GWL_STYLE, style);
    // Windows keeps frame data cached, so the changed style takes effect only after
    // SWP_FRAMECHANGED.
    SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void Form::SetIcon(int resourceId) {
    iconResource_ = resourceId;
    LoadIcons();
}

void Form::LoadIcons() {
    // Not shared: a shared icon is one size only. Loaded for the form's DPI;
    // the last ones stay for the life of the program, like a class icon.
    const std::pair<WPARAM, int> kinds[] = {{ICON_BIG, SM_CXICON}, {ICON_SMALL, SM_CXSMICON}};
    for (size_t kind = 0; kind < 2; ++kind) {
        const int size = SystemMetricForDpi(kinds[kind].second, dpi_);
        auto* icon = static_cast<HICON>(LoadImageA(Application::Instance(), MAKEINTRESOURCEA(iconResource_),
                                                   IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
        if (!icon) ThrowLastError("LoadImage");
        // The window gets the new icon before the old one is destroyed, so it never refers to a
        // dead handle. A failed load throws first and leaves the old icon in use.
        SendMessageA(Handle(), WM_SETICON, kinds[kind].first, reinterpret_cast<LPARAM>(icon));
        if (icons_[kind]) DestroyIcon(icons_[kind]);
        icons_[kind] = icon;
    }
}

void Form::Show() {
    if (Position == FormPosition::ScreenCenter) {
        const int left = (GetSystemMetrics(SM_CXSCREEN) - Width()) / 2;
        const int top = (GetSystemMetrics(SM_CYSCREEN) - Height()) / 2;
        // A form larger than the screen would get a negative place: 1200 wide on 1000 gives -100,
        // raised to 0 so that the caption's left end stays visible.
        SetPosition(std::max(left, 0), std::max(top, 0));
        // Centring happens once; later showings leave the form where the user moved it.
        Position = FormPosition::Designed;
    }
    ShowWindow(Handle(), SW_SHOW);
}

void Form::Hide() { ShowWindow(Handle(), SW_HIDE); }

bool Form::Visible() const { return IsWindowVisible(Handle()) != FALSE; }

int Form::ShowModal() {
    if (modal_ || Visible()) throw std::logic_error("Cannot make a visible window modal");
    // Read before the other windows are disabled and the form is shown, as both can change the
    // active window.
    HWND previouslyActive = GetActiveWindow();
    const std::vector<HWND> disabled = DisableOtherWindows(Handle());
    modal_ = true;
    // Cleared at each showing; a result left from the last one would end the loop at once.
    modalResult_ = ModalResultNone;
    Show();
    SetForegroundWindow(Handle());
    // Tested after each dispatched message, so a handler that calls SetModalResult or Close ends
    // the loop when it returns.
    while (modalResult_ == ModalResultNone) {
        MSG message;
        const BOOL got = GetMessageA(&message, nullptr, 0, 0);
        // 0 is WM_QUIT and -1 an error; both end the showing as cancelled.
        if (got <= 0) {
            // The end of the program: the quit message goes back for the
            // loop that runs the program.
            if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));
            modalResult_ = ModalResultCancel;
            break;
        }
        MessageLoop::DispatchOne(message);
    }
    // Must come before Hide, which takes the focus away from the form's controls.
    SaveFocus();
    // Enabled again before the form hides, so that the activation goes back
    // to a window of the program.
    for (HWND window : disabled) {
        if (IsWindow(window)) EnableWindow(window, TRUE);
    }
    Hide();
    // The window may have been destroyed or hidden while the loop ran.
    if (previouslyActive && IsWindow(previouslyActive) && IsWindowVisible(previouslyActive)) {
        SetActiveWindow(previouslyActive);
    }
    modal_ = false;
    return modalResult_;
}

void Form::Close() {
    if (modal_) {
        // Only notes the result: the loop in ShowModal sees it and does the hiding. OnClose is not
        // asked here.
        modalResult_ = ModalResultCancel;
        return;
    }
    if (OnClose && !OnClose()) return;
    Hide();
}

void Form::SetDefaultButton(Control* button) {
    defaultButton_ = button;
    RepaintButtons();
}

void Form::SetCancelButton(Control* button) { cancelButton_ = button; }

// Follows the same rule by which PreTranslateMessage picks the target of Enter; change the two
// together, or the marked button is not the one pressed.
bool Form::ShowsAsDefault(const Control* button) const {
    Control* focused = Control::FromWindow(GetFocus());
    if (focused && focused->Owner() == this && focused->IsButton()) return focused == button;
    return button == defaultButton_;
}

void Form::SetTabOrder(std::initializer_list<Control*> controls) {
    // Tab follows the z-order of the children. The first control goes to the top and each next one
    // directly behind its predecessor, which leaves the controls not named at the end.
    HWND previous = HWND_TOP;
    for (Control* control : controls) {
        SetWindowPos(control->Handle(), previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        previous = control->Handle();
    }
}

void Form::SetHint(Control& control, const std::string& hint) {
    if (!tooltips_) {
        base::CommonControls::Load();
        tooltips_ = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                    CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, Handle(), nullptr,
                                    Application::Instance(), nullptr);
        if (!tooltips_) ThrowLastError("CreateWindowEx");
    }
    TOOLINFOA tool{};
    tool.cbSize = TTTOOLINFOA_V2_SIZE;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = Handle();
    tool.uId = reinterpret_cast<UINT_PTR>(control.Handle());
    const bool known = SendMessageA(tooltips_, TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&tool)) != 0;
    tool.lpszText = const_cast<char*>(hint.c_str());
    if (hint.empty()) {
        if (known) SendMessageA(tooltips_, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    } else if (known) {
        SendMessageA(tooltips_, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
    } else {
        SendMessageA(tooltips_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

bool Form::PreTranslateMessage(MSG& message) {
    // Handled ahead of IsDialogMessageA, which would turn these keys into IDOK and IDCANCEL
    // commands that HandleMessage ignores.
    if (message.message == WM_KEYDOWN && (message.wParam == VK_RETURN || message.wParam == VK_ESCAPE)) {
        HWND focus = GetFocus();
        const LRESULT code =
            focus ? SendMessageA(focus, WM_GETDLGCODE, message.wParam, reinterpret_cast<LPARAM>(&message)) : 0;
        // A control that wants the key itself, such as a key capture field, gets it through normal
        // dispatch.
        if (code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) return false;
        Control* target = cancelButton_;
        if (message.wParam == VK_RETURN) {
            Control* focused = Control::FromWindow(focus);
            target = focused && focused->Owner() == this && focused->IsButton() ? focused : defaultButton_;
        }
        // With no target, or one that is disabled or hidden, the key goes on to IsDialogMessageA
        // below.
        if (target && target->Enabled() && target->Visible()) {
            target->Click();
            return true;
        }
    } else if (message.message == WM_KEYDOWN && message.wParam == VK_TAB && GetKeyState(VK_CONTROL) >= 0) {
        // The dialog manager moves the focus only from direct children: from
        // a window inside a control (the grid's editor), move on from the
        // control that holds it.
        HWND focus = GetFocus();
        if (focus && IsChild(Handle(), focus) && GetParent(focus) != Handle()) {
            const LRESULT code = SendMessageA(focus, WM_GETDLGCODE, message.wParam, reinterpret_cast<LPARAM>(&message));
            if (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) return false;
            HWND next = GetNextDlgTabItem(Handle(), ChildHolding(Handle(), focus), GetKeyState(VK_SHIFT) < 0);
            if (next) {
                ::SetFocus(next);
                // Selects the text of an edit field reached this way, as the dialog manager does
                // when it moves the focus itself.
                if (SendMessageA(next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageA(next, EM_SETSEL, 0, -1);
            }
            return true;
        }
    }
    // On true, IsDialogMessageA has already translated and dispatched the message, so the caller
    // must not dispatch it again.
    return IsDialogMessageA(Handle(), &message) != FALSE;
}

void Form::RememberControl(Control* control) { controls_.push_back(control); }

void Form::ForgetControl(Control* control) {
    controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
    // Cleared so that Enter, Escape and RestoreFocus do not reach a control that is gone.
    // savedFocus_ needs no clearing, as it is a handle checked before use.
    if (defaultButton_ == control) defaultButton_ = nullptr;
    if (cancelButton_ == control) cancelButton_ = nullptr;
    if (activeControl_ == control) activeControl_ = nullptr;
}

void Form::RepaintButtons() {
    for (Control* control : controls_) {
        if (control->IsButton()) InvalidateRect(control->Handle(), nullptr, FALSE);
    }
}

}  // namespace telvo::widgets
