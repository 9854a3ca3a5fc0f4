// remote.exe: the program with the Win32 adapters. It takes no arguments and
// reads only remote.ini beside the executable.
#include <windows.h>

#include "ui/Unit1.h"
#include "ui/widgets/Application.h"
#include "win32/ComApartment.h"
#include "win32/SingleInstance.h"
#include "win32/Win32Desktop.h"
#include "win32/Win32Keyboard.h"
#include "win32/Win32ReceiverLibrary.h"
#include "win32/Win32SettingsFile.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // One program per session: a second start shows the running one's main
    // window, as a click on its tray icon does, and ends before it touches
    // the receiver or remote.ini.
    telvo::win32::SingleInstance instance("Local\\TelvoRemote");
    if (!instance.First()) {
        instance.ShowFirst(10000);
        return 0;
    }
    // The shell's launches want COM on this, the UI thread.
    telvo::win32::ComApartment com;
    try {
        // The error box's title from the first moment on.
        telvo::widgets::Application::SetTitle(telvo::ui::ApplicationTitle);
        telvo::win32::Win32ReceiverLibrary receiver;
        telvo::win32::Win32Keyboard keyboard;
        telvo::win32::Win32Desktop desktop;
        telvo::win32::Win32SettingsFile files;
        telvo::ui::TelvoRemote program(telvo::engine::EnginePorts{receiver, keyboard, desktop, files, telvo::win32::ExecutableFolder()});
        // Programs that the remote launches are owned by the main window.
        desktop.SetOwner(program.Form1->Handle());
        instance.SetMainWindow(program.Form1->Handle());
        return program.Run();
    } catch (...) {
        // Only a failed start-up ends here (no window could be made).
        telvo::widgets::Application::HandleException();
        return 1;
    }
}
