// Scaling to the display. Windows are laid out in the design's units, the
// pixels of a 96-DPI display, and shown at the DPI of their monitor: every
// edge of a control goes through MulDiv on its own, so controls that touch
// in the design touch at any scale and never overlap.
//
// The program is per-monitor aware (its manifest). The functions that only
// newer Windows has are found at run time: without GetDpiForWindow (before
// Windows 10 1607) a window's DPI is its monitor's (GetDpiForMonitor, Windows
// 8.1) or else the system's, and the frame and the metrics are the system's
// scaled, so the program starts on every Windows its manifest lists.
#pragma once

#include <windows.h>

namespace telvo::widgets {

// The DPI of the design: lengths in design units are pixels there.
inline constexpr int DesignDpi = 96;

// Messages of newer Windows that older headers lack.
inline constexpr UINT DpiChangedMessage = 0x02E0;        // WM_DPICHANGED
inline constexpr UINT GetDpiScaledSizeMessage = 0x02E4;  // WM_GETDPISCALEDSIZE

// A length of the design at dpi, rounded as MulDiv rounds (half away from
// zero): 11 is 17 at 144 DPI, 22 at 192.
int ScaleToDpi(int length, int dpi);
// A rectangle of the design at dpi, each edge on its own.
RECT ScaleToDpi(const RECT& design, int dpi);

// The system's DPI: that of the primary monitor when the user logged on.
int SystemDpi();
// The DPI a window is shown at: its monitor's (where Windows tells it), else
// the system's.
int WindowDpi(HWND window);
// The DPI of a monitor (GetDpiForMonitor's effective DPI), else the system's.
int MonitorDpi(HMONITOR monitor);
// A client rectangle with the frame of a window of these styles at dpi around
// it (AdjustWindowRectEx for the system's DPI on older Windows).
void AdjustWindowRectForDpi(RECT& rect, DWORD style, DWORD exStyle, int dpi);
// A system metric (SM_CXICON, ...) at dpi.
int SystemMetricForDpi(int index, int dpi);
// Asks Windows to scale the frame of a top-level window with its monitor
// (needed on Windows 10 1607, which knows per-monitor awareness only in its
// first version; later Windows does so by itself). For WM_NCCREATE.
void EnableNonClientScaling(HWND window);

}  // namespace telvo::widgets
