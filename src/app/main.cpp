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
    // the receiver or remote.ini. When the running one does not answer, the
    // user who started the program again is told so.
    SingleInstance instance("Local\\TelvoRemote");
    if (!instance.First()) {
        if (instance.ShowFirst(FirstStartWindowWait, FirstStartAnswerWait)) return 0;
        MessageBoxA(nullptr,
                    "Telvo Remote is already running but does not answer. If this persists, end remote.exe in Task "
                    "Manager.",
                    ApplicationTitle, MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
        return 1;
    }
    // The shell's launches want COM on this, the UI thread.
    ComApartment com;
    try {
        // The error box's title from the first moment on.
        Application::SetTitle(ApplicationTitle);
        Win32ReceiverLibrary receiver;
        Win32Keyboard keyboard;
        Win32Desktop desktop;
        Win32SettingsFile files;
        TelvoRemote program(EnginePorts{receiver, keyboard, desktop, files, ExecutableFolder()});
        // Programs that the remote launches are owned by the main window.
        desktop.SetOwner(program.Form1->Handle());
        instance.SetMainWindow(program.Form1->Handle());
        return program.Run();
    } catch (...) {
        // Only a failed start-up ends here (no window could be made).
        Application::HandleException();
        return 1;
    }
}
