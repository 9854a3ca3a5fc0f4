// The main window: shows the engine (the profile list and the key sequences
// of one profile, the repeat settings), holds the poll timer and the
// notification-area icon, and hands every action of the user to the engine
// in one line. It exists, hidden, from the start: it is the window that the
// end-of-session query and a second start of the program reach. Its controls
// are made when it is first shown.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <span>
#include <string>

#include "config/ProfileList.h"
#include "engine/RemoteEngine.h"
#include "ui/widgets/BitBtn.h"
#include "ui/widgets/CheckBox.h"
#include "ui/widgets/Form.h"
#include "ui/widgets/Label.h"
#include "ui/widgets/ListBox.h"
#include "ui/widgets/MessageLoop.h"
#include "ui/widgets/SpinEdit.h"
#include "ui/widgets/StringGrid.h"
#include "ui/widgets/Timer.h"
#include "ui/widgets/TrayIcon.h"

namespace telvo::ui {

class TForm2;
class TProgsform;
class TAboutform;
class TReceiverForm;
class TActivityForm;

inline constexpr const char* ApplicationTitle = "Telvo Remote";

// The tray icon's tip: the title, and what each receiver has to say of its
// state (the LIRC server's when one is set).
std::string TrayTip(std::span<remote::Receiver* const> receivers);

// The dialogs that the main window's buttons open. The program owns them and
// makes each at its first showing, owned by the main window.
class MainWindowDialogs {
public:
    virtual TForm2& Form2() = 0;
    virtual TProgsform& Progsform() = 0;
    virtual TAboutform& Aboutform() = 0;
    // The Receiver window, opened from the tray icon's menu.
    virtual TReceiverForm& ReceiverForm() = 0;
    // The Activity window, opened from the tray icon's menu.
    virtual TActivityForm& ActivityForm() = 0;

protected:
    ~MainWindowDialogs() = default;
};

class TForm1 : public widgets::Form, private config::ProfileView {
public:
    // The client area of the design, in design units: the window keeps it
    // at its DPI with the frame for that DPI around it (319 x 286 pixels with
    // the classic sizing frame at 96 DPI).
    static constexpr int DesignClientWidth = 311;
    static constexpr int DesignClientHeight = 259;
    // The first position on the screen, moved as far as needed to lie inside
    // the work area.
    static constexpr int FirstLeft = 328;
    static constexpr int FirstTop = 438;
    // The ids of the tray menu's items: "Activity...", "Receiver..." and
    // "Unload".
    static constexpr UINT Exit1 = 1;
    static constexpr UINT Receiver1 = 3;
    static constexpr UINT Activity1 = 4;
    // The id of the key sequence grid's menu item "Record keys...".
    static constexpr UINT Recordkeys1 = 2;

    // Creates the window hidden at its first position with the poll timer
    // and the tray icon, then runs FormActivate. Its close asks loop to end.
    // All three outlive the window.
    TForm1(engine::RemoteEngine& engine, MainWindowDialogs& dialogs, widgets::MessageLoop& loop);
    ~TForm1() override;

    // The controls, made at the first showing (ShowMainWindow).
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
    widgets::PopupMenu PopupMenu2;  // keylist's context menu
    bool ControlsMade() const { return controlsMade_; }

    // Made with the window.
    widgets::Timer Timer1;
    widgets::PopupMenu PopupMenu1;
    std::optional<widgets::TrayIcon> CoolTrayIcon1;

    // What the start said about a remote.ini it could not read, shown when
    // the program's loop begins.
    std::optional<std::string> StartProblem;

    // Called once the program's end is decided (its settings saved, or the
    // user chose to end without saving them), while the window is still
    // there: the program gives up its claim to be the one running. From then
    // on a second start's request to show the window is refused.
    std::function<void()> OnEnding;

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
    void DisRepeatClick();
    void RepCountChange();
    void Button1Click();
    void CoolTrayIcon1Click();
    void CoolTrayIcon1RightButton(POINT screen);
    // Shows the Receiver window, or brings it to the front; with a modal
    // dialog open, that dialog comes to the front instead.
    void Receiver1Click();
    // Shows the Activity window, or brings it to the front, as Receiver1Click.
    void Activity1Click();
    void Exit1Click();
    void FormResize();
    // The close: saves. After a refused save the user chooses between
    // ending without saving and going on; false keeps the program running.
    bool FormClose();

    // The tray icon's operation that brings the main window back: visible,
    // in the normal state, where it was; its controls made at the first time.
    void ShowMainWindow();
    // Hides the main window and with it the taskbar button; the icon stays.
    void MinimizeToTray();

    // Centres dialog over this window (outer sizes, integer division) and
    // shows it modally. A dialog that comes onto a monitor of another scale
    // lays itself out there and is centred again.
    int ShowOverMainWindow(widgets::Form& dialog);

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void FormActivate();
    void PlaceFirst();
    void MakeControls();
    void LircStateChanged();
    LRESULT QueryEndSession();
    // The end decided: OnEnding, the engine stopped, the loop asked to end.
    void EndProgram();

    // ProfileView: progs and column 1 of keylist.
    void AddProfileEntry(const std::string& name) override;
    void RemoveProfileEntry(int index) override;
    void SetProfileEntryText(int index, const std::string& name) override;
    void SelectProfileEntry(int index) override;
    void ShowKeys(const config::KeySequences& keys) override;
    void ClearKeys() override;
    void ShowKey(remote::ButtonIndex button, const std::string& keys) override;

    engine::RemoteEngine& engine_;
    MainWindowDialogs& dialogs_;
    widgets::MessageLoop& loop_;
    bool controlsMade_ = false;
    bool ending_ = false;
};

}  // namespace telvo::ui
