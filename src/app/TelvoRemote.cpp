#include "app/TelvoRemote.h"

#include <memory>

#include "ui/widgets/Application.h"
#include "win32/Win32Clock.h"

namespace telvo::app {

namespace {

// The title of error boxes is set before anything can fail.
const engine::EnginePorts& WithTitle(const engine::EnginePorts& ports) {
    widgets::Application::SetTitle(ui::ApplicationTitle);
    return ports;
}

}  // namespace

TelvoRemote::TelvoRemote(const engine::EnginePorts& ports)
    : Engine(WithTitle(ports)),
      Form1(Engine, *this, Loop),
      // Made at their first showing: the Run application dialog then shows
      // the engine's table as the start loaded it, since only the dialog
      // changes it.
      form2_([this] { return std::make_unique<ui::TForm2>(&Form1); }),
      progsform_([this] { return std::make_unique<ui::TProgsform>(Engine.Applications(), &Form1); }),
      aboutform_([this] { return std::make_unique<ui::TAboutform>(&Form1); }),
      receiverform_([this] {
          auto form = std::make_unique<ui::TReceiverForm>(Engine, &Form1);
          // A key is learned only while the Receiver window is in front.
          keyHook_.Foreground().SetReceiverWindow(form->Handle());
          hidInput_.SetReceiverWindow(form->Handle());
          return form;
      }),
      pressDisplay_([] { return std::make_unique<ui::PressDisplay>(); }),
      activityform_([this] { return std::make_unique<ui::TActivityForm>(Engine, &Form1); }),
      hidTarget_(Engine.Hid()),
      hidInput_(hidTarget_, [] { widgets::Application::HandleException(); }),
      keySink_([this](remote::ButtonIndex button) { Engine.Keys().CarryOut(button); },
               [this](remote::PhysicalKey key) { Engine.Keys().Learned(key); },
               [] { widgets::Application::HandleException(); }),
      keyDecider_(Engine.Keys().Decision()),
      keyHook_(keyDecider_, keySink_) {
    // The activity log's times are the local time of day.
    static win32::Win32Clock clock;
    Engine.Activity().SetClock(clock);
    // The engine started with the main window: its [Keys] may want the hook.
    keySink_.SetHeld([this](remote::ButtonIndex button, int repeats) { Engine.Keys().HeldWithoutPress(button, repeats); });
    Engine.Keys().OnHookNeededChanged = [this] { FollowHookNeed(); };
    FollowHookNeed();
    // The HID receiver listens from the start: its collections now, and
    // again whenever [Hid] asks for others.
    Engine.Hid().OnCollectionsChanged = [this] { hidInput_.Register(); };
    hidInput_.Register();
    // Each press, in a few words, on screen while the user wants it.
    pressListener_ = Engine.Activity().OnActivity([this](const engine::ActivityEvent& event) {
        const std::string text = engine::ShortOutcomeText(event);
        if (!text.empty()) ShowPress(text);
    });
}

void TelvoRemote::FollowHookNeed() {
    engine::KeyboardReceiver& keys = Engine.Keys();
    if (keys.NeedsHook())
        keys.SetHookFailed(!keyHook_.Start());
    else
        keyHook_.Stop();
}

TelvoRemote::~TelvoRemote() {
    Engine.Activity().RemoveListener(pressListener_);
    // Every key passes from here on, whatever ends the program.
    Engine.Keys().OnHookNeededChanged = nullptr;
    keyHook_.Stop();
    Engine.Hid().OnCollectionsChanged = nullptr;
    hidInput_.Stop();
}

void TelvoRemote::ShowPress(const std::string& text) {
    if (Engine.ShowOnScreen())
        pressDisplay_.Get().ShowPress(text, GetForegroundWindow());
    else if (ui::PressDisplay* display = pressDisplay_.IfMade())
        display->HidePress();
}

ui::TForm2& TelvoRemote::Form2() { return form2_.Get(); }

ui::TProgsform& TelvoRemote::Progsform() { return progsform_.Get(); }

ui::TAboutform& TelvoRemote::Aboutform() { return aboutform_.Get(); }

ui::TReceiverForm& TelvoRemote::ReceiverForm() { return receiverform_.Get(); }

ui::TActivityForm& TelvoRemote::ActivityForm() { return activityform_.Get(); }

int TelvoRemote::Run() {
    if (Form1.StartProblem) widgets::Application::ShowErrorMessage(*Form1.StartProblem);
    return Loop.Run();
}

}  // namespace telvo::app
