#include "ui/widgets/Dpi.h"

#include "base/SystemLibrary.h"

namespace telvo::widgets {

namespace {

// Declared WINAPI: stdcall in the i686 build.
using GetDpiForSystemFn = UINT(WINAPI*)();
using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using AdjustWindowRectExForDpiFn = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
using GetSystemMetricsForDpiFn = int(WINAPI*)(int, UINT);
using EnableNonClientDpiScalingFn = BOOL(WINAPI*)(HWND);
using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);

constexpr int EffectiveDpi = 0;  // MDT_EFFECTIVE_DPI

struct DpiFunctions {
    GetDpiForSystemFn GetDpiForSystem = nullptr;
    GetDpiForWindowFn GetDpiForWindow = nullptr;
    AdjustWindowRectExForDpiFn AdjustWindowRectExForDpi = nullptr;
    GetSystemMetricsForDpiFn GetSystemMetricsForDpi = nullptr;
    EnableNonClientDpiScalingFn EnableNonClientDpiScaling = nullptr;
    GetDpiForMonitorFn GetDpiForMonitor = nullptr;
};

const DpiFunctions& Functions() {
    static const DpiFunctions functions = [] {
        DpiFunctions found;
        HMODULE user32 = GetModuleHandleA("user32.dll");
        found.GetDpiForSystem = base::FindEntry<GetDpiForSystemFn>(user32, "GetDpiForSystem");
        found.GetDpiForWindow = base::FindEntry<GetDpiForWindowFn>(user32, "GetDpiForWindow");
        found.AdjustWindowRectExForDpi = base::FindEntry<AdjustWindowRectExForDpiFn>(user32, "AdjustWindowRectExForDpi");
        found.GetSystemMetricsForDpi = base::FindEntry<GetSystemMetricsForDpiFn>(user32, "GetSystemMetricsForDpi");
        found.EnableNonClientDpiScaling = base::FindEntry<EnableNonClientDpiScalingFn>(user32, "EnableNonClientDpiScaling");
        // Windows 8.1's monitor DPI lives in shcore.dll, loaded only where
        // user32 cannot tell a window's DPI itself.
        if (!found.GetDpiForWindow) {
            found.GetDpiForMonitor =
                base::FindEntry<GetDpiForMonitorFn>(base::LoadSystemLibrary("shcore.dll"), "GetDpiForMonitor");
        }
        return found;
    }();
    return functions;
}

}  // namespace

// MulDiv multiplies in 64 bits before it divides, so the length is rounded just once: 11 at 120
// DPI is 1320 / 96 = 13.75, which gives 14.
int ScaleToDpi(int length, int dpi) { return MulDiv(length, dpi, DesignDpi); }

RECT ScaleToDpi(const RECT& design, int dpi) {
    return RECT{ScaleToDpi(design.left, dpi), ScaleToDpi(design.top, dpi), ScaleToDpi(design.right, dpi),
                ScaleToDpi(design.bottom, dpi)};
}

int SystemDpi() {
    if (const auto function = Functions().GetDpiForSystem) return static_cast<int>(function());
    // Measured once and kept. Without a screen context, or with a value that is not positive, the
    // design's 96 stands in, so SystemMetricForDpi does not divide by zero.
    static const int screenDpi = [] {
        HDC screen = GetDC(nullptr);
        const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : DesignDpi;
        if (screen) ReleaseDC(nullptr, screen);
        return dpi > 0 ? dpi : DesignDpi;
    }();
    return screenDpi;
}

int WindowDpi(HWND window) {
    const DpiFunctions& functions = Functions();
    if (functions.GetDpiForWindow) {
        // Zero is the answer for an invalid window; it falls through to the system's DPI.
        if (const UINT dpi = functions.GetDpiForWindow(window)) return static_cast<int>(dpi);
    } else if (functions.GetDpiForMonitor) {
        UINT x = 0;
        UINT y = 0;
        // MONITOR_DEFAULTTONEAREST finds a monitor even for a window that lies outside them all.
        if (SUCCEEDED(functions.GetDpiForMonitor(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), EffectiveDpi,
                                                 &x, &y)) &&
            y > 0) {
            return static_cast<int>(y);
        }
    }
    return SystemDpi();
}

int MonitorDpi(HMONITOR monitor) {
    if (const auto function = Functions().GetDpiForMonitor) {
        UINT x = 0;
        UINT y = 0;
        if (monitor && SUCCEEDED(function(monitor, EffectiveDpi, &x, &y)) && y > 0) return static_cast<int>(y);
    }
    return SystemDpi();
}

void AdjustWindowRectForDpi(RECT& rect, DWORD style, DWORD exStyle, int dpi) {
    if (const auto function = Functions().AdjustWindowRectExForDpi) {
        // FALSE says that the window has no menu bar; with one, the rectangle would come out too
        // low by its height.
        if (function(&rect, style, FALSE, exStyle, static_cast<UINT>(dpi))) return;
    }
    AdjustWindowRectEx(&rect, style, FALSE, exStyle);
}

int SystemMetricForDpi(int index, int dpi) {
    if (const auto function = Functions().GetSystemMetricsForDpi) return function(index, static_cast<UINT>(dpi));
    // GetSystemMetrics answers for the system's DPI, so the value is scaled from there and not
    // from 96: 40 at a system DPI of 120 becomes 48 at 144.
    return MulDiv(GetSystemMetrics(index), dpi, SystemDpi());
}

void EnableNonClientScaling(HWND window) {
    // Does nothing where the function is missing, and its result is ignored: the window works
    // without a scaled frame.
    if (const auto function = Functions().EnableNonClientDpiScaling) function(window);
}

}  // namespace telvo::widgets
