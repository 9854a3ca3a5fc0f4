// The Activity window: what the program did with each press, and why, as
// the engine's activity log keeps it, newest at the bottom and live while
// the window shows. Lines are selected (Shift, Ctrl) and copied with
// Ctrl+C; Clear empties the log. "Show each press on screen" is the
// engine's setting. Modeless, one at a time, opened from the tray icon's
// menu.
#pragma once

#include <cstdint>
#include <string>

#include "engine/Activity.h"
#include "engine/RemoteEngine.h"
#include "ui/widgets/BitBtn.h"
#include "ui/widgets/CheckBox.h"
#include "ui/widgets/Form.h"
#include "ui/widgets/ListBox.h"

namespace telvo::ui {

class TActivityForm : public widgets::Form {
public:
    // Shows engine's log, which outlives the window.
    explicit TActivityForm(engine::RemoteEngine& engine, const widgets::Form* owner = nullptr);
    ~TActivityForm() override;

    // The tray menu's "Activity...": shows the window with the log as it is
    // now, or brings it to the front when it shows already.
    void ShowActivity();

    widgets::ListBox Lines;
    widgets::CheckBox ShowOnScreen;  // "Show each press on screen"
    widgets::BitBtn ClearButton;
    widgets::BitBtn BitBtn1;  // Close

    // The selected lines, each ended by CR LF (empty for none).
    std::string SelectedText() const;
    // Handlers.
    void CopySelection();
    void ClearButtonClick();
    void ShowOnScreenClick();

private:
    void Added(const engine::ActivityEvent& event);
    void Refill();

    engine::RemoteEngine& engine_;
    engine::ActivityLog::ListenerId listener_ = 0;
};

}  // namespace telvo::ui
