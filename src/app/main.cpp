// remote.exe: the program with the Win32 adapters. It takes no arguments and
// reads only remote.ini beside the executable.
#include <windows.h>

#include "app/TelvoRemote.h"
#include "base/Module.h"
#include "ui/widgets/Application.h"
#include "win32/ComApartment.h"
#include "win32/SingleInstance.h"
#include "win32/Win32Desktop.h"
#include "win32/Win32Keyboard.h"
#include "win32/Win32LircConnection.h"
#include "win32/Win32ReceiverLibrary.h"
#include "win32/Win32SettingsFile.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    using namespace telvo;
    // One program per session: a second start shows the running one's main
    // window, as a click on its tray icon does, and ends before it touches
    // the receiver or remote.ini. When the running one does not answer, the
    // user who started the program again is told so. A running one that is
    // ending (its settings saved) is waited for: then this start is the
    // program, and reads remote.ini as that one left it.
    win32::SingleInstance instance("Local\\TelvoRemote");
    if (!instance.First()) {
        switch (instance.ShowFirst(win32::FirstStartWindowWait, win32::FirstStartAnswerWait,
                                   win32::EndingProgramWait)) {
        case win32::LaterStart::Shown:
            return 0;
        case win32::LaterStart::NoAnswer:
            MessageBoxA(nullptr,
                        "Telvo Remote is already running but does not answer. If this persists, end remote.exe in "
                        "Task Manager.",
                        ui::ApplicationTitle, MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
            return 1;
        case win32::LaterStart::NowTheFirst:
            break;
        }
    }
    // Program names compare as this system's file names do, before the
    // keyboard hook's thread can compare one.
    config::UseAnsiLetterCase(win32::AnsiLetterCaseOfThisSystem());
    // The shell's launches want COM on this, the UI thread.
    win32::ComApartment com;
    try {
        // The error box's title from the first moment on.
        widgets::Application::SetTitle(ui::ApplicationTitle);
        win32::Win32ReceiverLibrary receiver;
        win32::Win32Keyboard keyboard;
        win32::Win32Desktop desktop;
        win32::Win32SettingsFile files;
        // An exception of a LIRC event ends in the error box, as one of a window does.
        win32::Win32LircConnection lirc([] { widgets::Application::HandleException(); });
        app::TelvoRemote program(
            engine::EnginePorts{receiver, keyboard, desktop, files, lirc, base::ExecutableFolder()});
        // Programs that the remote launches are owned by the main window.
        desktop.SetOwner(program.Form1.Handle());
        instance.SetMainWindow(program.Form1.Handle());
        program.Form1.OnEnding = [&instance] { instance.GiveUp(); };
        return program.Run();
    } catch (...) {
        // Only a failed start-up ends here (no window could be made).
        widgets::Application::HandleException();
        return 1;
    }
}
