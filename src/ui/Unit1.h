// The main window and the program's life cycle. TForm1 shows the engine (the
// profile list and the key sequences of one profile), holds the repeat
// controls, the poll timer and the notification-area icon, and hands every
// action of the user to the engine. TelvoRemote is the program: the four
// windows in their start-up order, the message loop and the end.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "config/ProfileList.h"
#include "config/Settings.h"
#include "engine/RemoteEngine.h"
#include "ui/widgets/BitBtn.h"
#include "ui/widgets/CheckBox.h"
#include "ui/widgets/Form.h"
#include "ui/widgets/Label.h"
#include "ui/widgets/ListBox.h"
#include "ui/widgets/MessageLoop.h"
#include "ui/widgets/OnDemand.h"
#include "ui/widgets/SpinEdit.h"
#include "ui/widgets/StringGrid.h"
#include "ui/widgets/Timer.h"
#include "ui/widgets/TrayIcon.h"

namespace telvo::ui {

class TForm2;
class TProgsform;
class TAboutform;

class TForm1 : public widgets::Form, private config::ProfileView {
public:
    // The fixed outer size and the first position on the screen.
    static constexpr int FixedWidth = 319;
    static constexpr int FixedHeight = 286;
    static constexpr int FirstLeft = 328;
    static constexpr int FirstTop = 438;
    // The id of the tray menu's one item, "Unload".
    static constexpr UINT Exit1 = 1;
    // The id of the key sequence grid's menu item "Record keys...".
    static constexpr UINT Recordkeys1 = 2;

    // Creates the window hidden at its first position with all its controls
    // and the tray icon, then runs FormActivate. Its close asks loop to end.
    TForm1(const engine::EnginePorts& ports, widgets::MessageLoop& loop);
    ~TForm1() override;

    // The dialogs that the buttons open, each made at its first showing
    // (none: the buttons open nothing).
    widgets::OnDemand<TForm2>* Form2 = nullptr;
    widgets::OnDemand<TProgsform>* Progsform = nullptr;
    widgets::OnDemand<TAboutform>* Aboutform = nullptr;

    widgets::Label Label1;  // "Profile:"
    widgets::ListBox progs;
    widgets::Label Label2;  // "Key sequence:"
    widgets::StringGrid keylist;
    widgets::CheckBox DisRepeat;
    widgets::Label Label3;  // "Repeat count/s"
    widgets::SpinEdit RepCount;
    widgets::BitBtn AddBut;
    widgets::BitBtn DelBut;
    widgets::BitBtn BitBtn1;  // Rename
    widgets::BitBtn BitBtn2;  // Run ...
    widgets::BitBtn BitBtn3;  // About
    widgets::Timer Timer1;
    widgets::PopupMenu PopupMenu1;
    widgets::PopupMenu PopupMenu2;  // keylist's context menu
    std::optional<widgets::TrayIcon> CoolTrayIcon1;

    // The program behind the window: the poll, the dispatch, the profile list
    // (shown here), the application table (shown by Progsform) and remote.ini.
    engine::RemoteEngine Engine;
    // What the start said about a remote.ini it could not read, shown when
    // the program's loop begins.
    std::optional<std::string> StartProblem;

    // Handlers.
    void progsClick();
    void keylistSetEditText(int col, int row, const std::string& text);
    void keylistKeyDown(WORD& key);
    void keylistContextPopup(int col, int row, POINT screen);
    // Records keys into the selected cell of keylist's column 1 (the
    // "Record keys" dialog); OK stores them as typing into the cell would.
    void Recordkeys1Click();
    void AddButClick();
    void DelButClick();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void RepCountChange();
    void Button1Click();
    void CoolTrayIcon1Click();
    void CoolTrayIcon1RightButton(POINT screen);
    void Exit1Click();
    void FormResize();
    // The close: saves. After a refused save the user chooses between
    // ending without saving and going on; false keeps the program running.
    bool FormClose();

    // The tray icon's operation that brings the main window back: visible,
    // in the normal state, where it was.
    void ShowMainWindow();
    // Hides the main window and with it the taskbar button; the icon stays.
    void MinimizeToTray();

    // Centres dialog over this window (outer sizes, integer division) and
    // shows it modally.
    int ShowOverMainWindow(widgets::Form& dialog);

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void CreateControls();
    void FormActivate();
    LRESULT QueryEndSession();
    // The repeat settings as the controls hold them.
    config::RepeatSettings Repeat() const;

    // ProfileView: progs and column 1 of keylist.
    void AddProfileEntry(const std::string& name) override;
    void RemoveProfileEntry(int index) override;
    void SetProfileEntryText(int index, const std::string& name) override;
    void SelectProfileEntry(int index) override;
    int SelectedProfileEntry() const override;
    void ShowKeys(const config::KeySequences& keys) override;
    void ClearKeys() override;

    widgets::MessageLoop& loop_;
    keys::KeyboardLayoutPort& layout_;  // what a recording asks of the keyboard layout
};

// The program: sets the title and creates the main window with its tray
// icon; each dialog (Form2, Progsform, Aboutform, owned by Form1) is made when
// it is first shown, so a start-up creates none. Runs its message loop until
// the main window closes, and destroys the windows, dialogs first; the tray
// icon goes with the main window.
class TelvoRemote {
public:
    explicit TelvoRemote(const engine::EnginePorts& ports);
    ~TelvoRemote();
    TelvoRemote(const TelvoRemote&) = delete;
    TelvoRemote& operator=(const TelvoRemote&) = delete;

    // The message loop; it does not show the main window, only the error box
    // of a remote.ini that could not be read at start. Returns the exit code.
    int Run();

    widgets::MessageLoop Loop;
    std::unique_ptr<TForm1> Form1;
    widgets::OnDemand<TForm2> Form2;
    widgets::OnDemand<TProgsform> Progsform;
    widgets::OnDemand<TAboutform> Aboutform;
};

inline constexpr const char* ApplicationTitle = "Telvo Remote";

}  // namespace telvo::ui
