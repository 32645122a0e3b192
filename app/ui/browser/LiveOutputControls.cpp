// The live output section: live output on or off, its option and target, the two parameters of
// the gloves target (their yaws), and the live-studio target's plugin command from a button or
// LeftControl with F1. Every change the user makes is reported; a parameter edit (one drag or one
// typed value) reports once, at one decimal.
#include <memory>
#include <string>
#include <utility>

#include "app/bridges/RokokoBridge.h"
#include "app/core/AppState.h"
#include "app/core/PlatformVariantSet.h"
#include "app/core/seams/TelemetrySeam.h"
#include "app/foundation/CoroutineUtil.h"
#include "app/foundation/PlatformUtil.h"
#include "app/foundation/ValueWatch.h"
#include "app/ui/browser/BrowserTexts.h"
#include "app/ui/browser/LiveOutputSection.h"
#include "app/ui/browser/UsageEvents.h"
#include "app/ui/framework/ElementQuery.h"
#include "platform/engine/base/Application.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/ui/Toggle.h"

namespace appweave::browser {

using engine::VisualElement;

namespace {

// Value of PoseMode at which the command button is shown and RunTargetCommand goes ahead; it is
// also the key under which the controller's bridges are asked for the bridge.
constexpr std::int32_t kCommandTarget = 3;
// Value of PoseMode at which the two parameter fields are shown and their edits are stored.
constexpr std::int32_t kParameterTarget = 2;

std::string TargetText(std::int32_t target) { return SettingsEnums::PoseModeName(target); }

std::string OptionText(std::int32_t option) {
  // The cast turns a negative option into a huge index, so one comparison rejects both ends of the
  // range: -1 misses the table and is reported as "-1".
  const auto index = static_cast<std::size_t>(option);
  return index < std::size(BrowserTexts::kOutputOptionNames) ? std::string(BrowserTexts::kOutputOptionNames[index])
                                                              : std::to_string(option);
}

void SendChange(const std::string& setting, TelemetryValue previous, TelemetryValue value) {
  Telemetry::Send(UsageEvents::kLiveOutput, UsageEvents::kChanged,
                  {{std::string(BrowserTexts::kKeySetting), setting},
                   {std::string(BrowserTexts::kKeyPrevious), std::move(previous)},
                   {std::string(BrowserTexts::kKeyValue), std::move(value)}});
}

int IndexOf(const std::vector<std::pair<std::string, std::int32_t>>& choices, std::int32_t value) {
  for (std::size_t i = 0; i < choices.size(); ++i) {
    if (choices[i].second == value) return static_cast<int>(i);
  }
  // A stored value can be missing from the choices: with targets 1 and 4 on offer, a stored 4
  // gives position 1 and a stored 2 gives -1.
  return -1;
}

// A choice button: it shows the chosen entry's label (nothing while the stored value is not among
// the choices) and opens the menu of every label below itself; choosing entry i calls setter(i).
void BindChoices(BrowserPages& page, ContextMenuPanel& menus, engine::Button& button,
                 const std::vector<std::pair<std::string, std::int32_t>>& choices, std::function<int()> getter,
                 std::function<void(int)> setter) {
  engine::Button* shown = &button;
  // Both lambdas copy the choices, so the list must be complete before this call; entries added
  // later would never appear on the button or in its menu.
  page.StartCoroutine(ValueWatch::Observe(getter, [shown, choices](const int& index) {
    shown->SetText(index >= 0 && static_cast<std::size_t>(index) < choices.size() ? choices[index].first : std::string());
  }));
  ContextMenuPanel* panel = &menus;
  ui::UiPanelBase::OnClick(button, [panel, shown, choices, getter, setter] {
    // The menu is built anew on each click, and its check mark comes from the getter, so a setting
    // changed elsewhere is still marked correctly.
    engine::DropdownMenu menu;
    for (std::size_t i = 0; i < choices.size(); ++i) {
      const int index = static_cast<int>(i);
      menu.AppendAction(
          choices[i].first, [setter, index] { setter(index); },
          [getter, index] { return getter() == index ? engine::DropdownMenu::Status::Checked : engine::DropdownMenu::Status::Normal; });
    }
    panel->OpenMenuBelow(std::move(menu), *shown);
  });
}

// One parameter field's edit: its value when the edit began, reported when it ends (mouse button
// 0 released after a press on the field, or the focus leaving it).
struct ParameterEditReporter : std::enable_shared_from_this<ParameterEditReporter> {
  engine::FloatField* Field = nullptr;
  std::string SettingName;
  float StartValue = 0.0f;
  engine::ScheduledItem* Poll = nullptr;

  // Compares both ends of the edit at one decimal: 12.34 to 12.36 becomes 12.3 to 12.4 and is
  // reported, while 12.31 to 12.34 is 12.3 twice and is not.
  void Commit() {
    const float before = Telemetry::Round(StartValue, 1);
    const float after = Telemetry::Round(Field->value(), 1);
    if (before != after) SendChange(SettingName, before, after);
    // The new baseline keeps a drag from being reported twice: when the focus leaves after the
    // release has committed, before and after are equal. It moves even when nothing was sent.
    StartValue = Field->value();
  }

  void Register() {
    // The reporter must already be owned by a shared_ptr here; otherwise the weak pointer is empty
    // and every callback returns without doing anything.
    std::weak_ptr<ParameterEditReporter> weak = weak_from_this();
    // Registered for the trickle-down phase, so the value is taken on the way to the field's inner
    // elements, before they can act on the press.
    Field->RegisterCallback<engine::PointerDownEvent>(
        [weak](engine::PointerDownEvent&) {
          const auto self = weak.lock();
          if (!self) return;
          self->StartValue = self->Field->value();
          // A poll left from an earlier press is stopped first, so that no more than one is
          // waiting for the release.
          if (self->Poll != nullptr) self->Poll->Pause();
          // The release is found by polling the mouse button instead of waiting for an event on
          // the field, so a drag that ends outside the field is committed too.
          self->Poll = &self->Field->Execute([weak] {
            const auto polled = weak.lock();
            if (!polled || engine::Input::GetMouseButton(0)) return;
            // Paused before the commit, so that one release gives one commit; the next press
            // schedules a new poll.
            polled->Poll->Pause();
            polled->Commit();
          });
          self->Poll->Every(0);
        },
        engine::TrickleDown::TrickleDown);
    // Covers typed edits, which may begin without a press: the baseline is taken when the focus
    // arrives and compared when it leaves.
    Field->RegisterCallback<engine::FocusInEvent>([weak](engine::FocusInEvent&) {
      if (const auto self = weak.lock()) self->StartValue = self->Field->value();
    });
    Field->RegisterCallback<engine::FocusOutEvent>([weak](engine::FocusOutEvent&) {
      if (const auto self = weak.lock()) self->Commit();
    });
  }
};

}  // namespace

// Sends only and leaves the settings alone. Besides the toggle, the page's build uses it for
// output that is already on, and Teardown uses it to report output still on as off.
void LiveOutputSection::ReportEnabled(bool on) const {
  if (!on) {
    Telemetry::Send(UsageEvents::kLiveOutput, UsageEvents::kOutputOff, {});
    return;
  }
  Telemetry::Send(UsageEvents::kLiveOutput, UsageEvents::kOutputOn,
                  {{std::string(BrowserTexts::kKeyTarget), TargetText(Settings->PoseMode)}});
}

// The stored flag is compared before it is overwritten, so setting the same value again reports
// nothing.
void LiveOutputSection::SetLiveOutputEnabled(bool value) {
  if (value != Settings->PoseModeEnabled) ReportEnabled(value);
  Settings->PoseModeEnabled = value;
}

int LiveOutputSection::GetOptionIndex() const { return IndexOf(OptionChoices, Settings->PoseOption); }

void LiveOutputSection::SetOption(int index) {
  // The position is turned into the stored value here; at() throws std::out_of_range for a
  // position outside the list, including -1.
  const std::int32_t value = OptionChoices.at(static_cast<std::size_t>(index)).second;
  // Must come before the assignment below, because the previous value in the report is read from
  // the settings.
  if (value != Settings->PoseOption) {
    SendChange(std::string(BrowserTexts::kSettingOutputOption), OptionText(Settings->PoseOption), OptionText(value));
  }
  Settings->PoseOption = value;
}

int LiveOutputSection::GetTargetIndex() const { return IndexOf(TargetChoices, Settings->PoseMode); }

// Takes a position in TargetChoices, not a target number: with targets 1 and 4 on offer, position
// 1 stores 4. A changed target also ends a run in progress, since RunReportRoutine compares
// PoseMode with the target the run started under.
void LiveOutputSection::SetTarget(int index) {
  const std::int32_t value = TargetChoices.at(static_cast<std::size_t>(index)).second;
  if (value != Settings->PoseMode) {
    SendChange(std::string(BrowserTexts::kKeyTarget), TargetText(Settings->PoseMode), TargetText(value));
  }
  Settings->PoseMode = value;
}

void LiveOutputSection::RunTargetCommand(const std::string& trigger) const {
  // The shortcut check does not look at the target, so this guard is what keeps the keys without
  // effect for other targets.
  if (Settings->PoseMode != kCommandTarget) return;
  // The live-studio bridge of the controller's bridges; without one (or its plugin) nothing runs
  // and nothing is reported.
  const engine::Ref<MainController>& controller = Owner->Controller;
  if (!controller) throw engine::NullReferenceException("BrowserPages: no main controller");
  if (!controller->DeviceBridges) return;
  // The cast gives null both for a missing source and for a bridge of another type, so the one
  // test below covers the two cases.
  auto* bridge = dynamic_cast<RokokoBridge*>(controller->DeviceBridges->GetSource(kCommandTarget).get());
  if (bridge == nullptr) return;
  RokokoBridge::RunPluginCommandOn(bridge);
  Telemetry::Send(UsageEvents::kLiveOutput, UsageEvents::kTargetCommand,
                  {{std::string(BrowserTexts::kKeySetting), std::string(BrowserTexts::kSettingTargetCommand)},
                   {std::string(BrowserTexts::kKeyTrigger), trigger}});
}

void LiveOutputSection::CheckCommandShortcut() const {
  // LeftControl counts while held, but F1 only in the frame it goes down, so keeping both pressed
  // runs the command once.
  if (engine::Input::GetKey(engine::KeyCode::LeftControl) && engine::Input::GetKeyDown(engine::KeyCode::F1)) {
    RunTargetCommand(std::string(BrowserTexts::kTriggerShortcut));
  }
}

// Fills the section's state, binds its controls, then starts the watchers and the run reporting.
// The returned coroutine checks the shortcut every frame. Most lambdas hold the section as a raw
// pointer, so it must outlive them; liveOutput_ keeps it.
engine::Coroutine BrowserPages::BuildLiveOutputSection() {
  auto section = std::make_shared<LiveOutputSection>();
  liveOutput_ = section;
  LiveOutputSection* self = section.get();
  self->Owner = this;
  VisualElement& root = GetRootElement(*this);
  VisualElement& element = ui::ElementQuery::Require(ui::ElementQuery::Require(root, BrowserTexts::kPageContainer),
                                                     BrowserTexts::kLiveOutputSection);
  self->Settings = AppState::Settings.get();
  AppSettings* settings = self->Settings;

  auto& toggle = ui::ElementQuery::Require<engine::Toggle>(element, BrowserTexts::kLiveOutputToggle);
  self->EnableToggle = &toggle;
  BindToggle(toggle, [settings] { return settings->PoseModeEnabled; }, [self](bool value) { self->SetLiveOutputEnabled(value); });
  // Output that was already on never passes through SetLiveOutputEnabled as a change, so it is
  // reported here; this gives the off report in Teardown its matching start.
  if (settings->PoseModeEnabled) self->ReportEnabled(true);

  // The option's stored value equals its position, 0 to 2. The list is filled before BindChoices
  // copies it.
  for (std::int32_t i = 0; i < 3; ++i) self->OptionChoices.emplace_back(BrowserTexts::kOutputOptionLabels[i], i);
  const engine::Ref<ContextMenuPanel> menus = GetContextMenuPanel();
  if (!menus) throw engine::NullReferenceException("BrowserPages: no context-menu panel beside the page");
  auto& optionButton = ui::ElementQuery::Require<engine::Button>(element, BrowserTexts::kOutputOptionChoice);
  self->OptionChoiceField = &optionButton;
  BindChoices(*this, *menus, optionButton, self->OptionChoices, [self] { return self->GetOptionIndex(); },
              [self](int index) { self->SetOption(index); });

  const bool windows = PlatformUtil::IsWindowsPlatform(engine::Application::platform());
  // Targets 2 and 3 are offered on Windows only. The numbers are the stored PoseMode values, so
  // they stay the same whichever entries are left out.
  for (std::int32_t target : windows ? std::vector<std::int32_t>{1, 2, 3, 4} : std::vector<std::int32_t>{1, 4}) {
    if (AppState::CameraOnlyMode && target == 1) continue;
    // Labels are counted from 0 and targets from 1: target 4 takes label 3. In camera-only mode on
    // Windows the list starts at target 2, so position 0 then means 2.
    self->TargetChoices.emplace_back(BrowserTexts::kOutputTargetLabels[target - 1], target);
  }
  self->TargetContainer = &ui::ElementQuery::Require(element, BrowserTexts::kTargetContainer);
  auto& targetButton = ui::ElementQuery::Require<engine::Button>(*self->TargetContainer, BrowserTexts::kOutputTargetChoice);
  BindChoices(*this, *menus, targetButton, self->TargetChoices, [self] { return self->GetTargetIndex(); },
              [self](int index) { self->SetTarget(index); });

  self->CommandButton = &ui::ElementQuery::Require<engine::Button>(*self->TargetContainer, BrowserTexts::kTargetCommandButton);
  OnClick(*self->CommandButton, [self] { self->RunTargetCommand(std::string(BrowserTexts::kTriggerButton)); });

  self->ParameterFieldA = &ui::ElementQuery::Require<engine::FloatField>(*self->TargetContainer, BrowserTexts::kParameterFieldA);
  self->ParameterFieldB = &ui::ElementQuery::Require<engine::FloatField>(*self->TargetContainer, BrowserTexts::kParameterFieldB);
  const struct {
    engine::FloatField* Field;
    float AppSettings::*Setting;
    std::string_view Name;
  } parameters[] = {{self->ParameterFieldA, &AppSettings::LeftGloveYaw, BrowserTexts::kSettingParameterA},
                    {self->ParameterFieldB, &AppSettings::RightGloveYaw, BrowserTexts::kSettingParameterB}};
  for (const auto& parameter : parameters) {
    // Loads the stored yaw before the callback is registered and without a change event, so
    // opening the page does not count as an edit.
    parameter.Field->SetValueWithoutNotify(settings->*parameter.Setting);
    // The yaw is written only while its target is selected. The member pointer is copied into the
    // lambda because the parameters table ends with this function.
    parameter.Field->RegisterValueChangedCallback([settings, setting = parameter.Setting](engine::ChangeEvent<float>& event) {
      if (settings->PoseMode == kParameterTarget) settings->*setting = event.newValue;
    });
    auto reporter = std::make_shared<ParameterEditReporter>();
    reporter->Field = parameter.Field;
    reporter->SettingName = std::string(parameter.Name);
    reporter->StartValue = parameter.Field->value();
    reporter->Register();
    // The field's callbacks hold the reporter only weakly: the section keeps it.
    parameterReporters_.push_back(reporter);
  }

  // The two controls are enabled in opposite states: the target part only while output is on, the
  // option only while it is off.
  StartCoroutine(ValueWatch::Observe([settings] { return settings->PoseModeEnabled; }, [self](const bool& on) {
    self->TargetContainer->SetEnabled(on);
    self->OptionChoiceField->SetEnabled(!on);
  }));
  StartCoroutine(ValueWatch::Observe([settings] { return settings->PoseMode; }, [self](const std::int32_t& target) {
    SetShown(target == kCommandTarget, *self->CommandButton);
    SetShown(target == kParameterTarget, {self->ParameterFieldA, self->ParameterFieldB});
  }));

  // The run state is reset before the routine that writes it starts. RunRoutine is then kept
  // because Teardown needs it to stop the routine, and the teardown is subscribed last.
  self->Run = LiveOutputRun{};
  self->RunRoutine = StartCoroutine(LiveOutputSection::RunReportRoutine(section));
  self->SubscribeTeardown();
  return CoroutineUtil::RunEveryFrame(SelfAs<BrowserPages>(), [self] { self->CheckCommandShortcut(); });
}

}  // namespace appweave::browser
