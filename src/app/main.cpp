// remote.exe: the program with the Win32 adapters. It takes no arguments and
// reads only remote.ini beside the executable.
#include <windows.h>

#include "ui/Unit1.h"
#include "ui/widgets/Application.h"
#include "win32/ComApartment.h"
#include "win32/Win32Desktop.h"
#include "win32/Win32Keyboard.h"
#include "win32/Win32ReceiverLibrary.h"
#include "win32/Win32SettingsFile.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // The shell's launches want COM on this, the UI thread.
    ComApartment com;
    try {
        Win32ReceiverLibrary receiver;
        Win32Keyboard keyboard;
        Win32Desktop desktop;
        Win32SettingsFile files;
        TelvoRemote program(EnginePorts{receiver, keyboard, desktop, files, ExecutableFolder()});
        // Programs that the remote launches are owned by the main window.
        desktop.SetOwner(program.Form1->Handle());
        return program.Run();
    } catch (...) {
        // Only a failed start-up ends here (no window could be made).
        Application::HandleException();
        return 1;
    }
}
