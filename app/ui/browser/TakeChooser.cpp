// The take block of the details: while a chosen take plays back it shows the take's description
// (title and two body measures), a button naming the take that opens the menu of every take, and
// play, pause and a position slider. The page only writes the playback settings; the main
// controller plays the take they name.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <tuple>

#include "app/core/AppState.h"
#include "app/core/TakeRecord.h"
#include "app/core/Workspace.h"
#include "app/core/seams/TelemetrySeam.h"
#include "app/foundation/CoroutineUtil.h"
#include "app/foundation/ValueWatch.h"
#include "app/ui/browser/BrowserPages.h"
#include "app/ui/browser/BrowserTexts.h"
#include "app/ui/browser/UsageEvents.h"
#include "app/ui/framework/ElementQuery.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/TextElement.h"

namespace appweave::browser {

using engine::VisualElement;

// Gives two decimals and the unit, so 1.756 becomes "1.76 m". The buffer holds 31 characters and
// the terminator; snprintf cuts anything longer.
std::string BrowserPages::FormatMeasure(float metres) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f m", static_cast<double>(metres));
  return text;
}

// Compares the record pointers, not their names or ids, so a separate record with equal contents
// is not checked. Without a controller or a take the entry is plain.
engine::DropdownMenu::Status BrowserPages::GetTakeMenuStatus(const std::shared_ptr<TakeRecord>& take) const {
  const bool current = Controller && take && Controller->CurrentTake == take;
  return current ? engine::DropdownMenu::Status::Checked : engine::DropdownMenu::Status::Normal;
}

// Selects by writing settings only. The position goes back to 0 so that the new take does not
// start where the previous one stood; the paused setting is untouched, so a paused playback stays
// paused.
void BrowserPages::ChooseTake(const TakeRecord& take) {
  AppState::Settings->PlaybackKey = take.Id;
  AppState::Settings->PlaybackPosition = 0.0f;
}

// Lists the built-in takes first and the workspace's takes after a separator. The controller is
// required because it holds the built-in list; a missing workspace merely leaves out the second
// part.
engine::DropdownMenu BrowserPages::MakeTakeMenu() {
  if (!Controller) throw engine::NullReferenceException("BrowserPages: no main controller");
  engine::DropdownMenu menu;
  BrowserPages* self = this;
  // Each entry captures its take as a shared pointer, so the record stays alive as long as the
  // menu does, even if it leaves its list. The page is captured as a raw pointer and has to
  // outlive the menu.
  const auto add = [&menu, self](std::string text, const std::shared_ptr<TakeRecord>& take) {
    menu.AppendAction(
        std::move(text), [take] { ChooseTake(*take); }, [self, take] { return self->GetTakeMenuStatus(take); });
  };
  if (Controller->BuiltInRecords) {
    for (const auto& take : *Controller->BuiltInRecords) {
      if (take) add(take->Name, take);
    }
  }
  const std::shared_ptr<Workspace> workspace = AppState::CurrentWorkspace;
  if (workspace && !workspace->Takes.empty()) {
    menu.AppendSeparator();
    int n = 1;
    for (const auto& take : workspace->Takes) {
      if (take) add(std::to_string(n) + std::string(BrowserTexts::kNumberedTakeSeparator) + take->Name, take);
      // Counts empty slots too, so the number is the take's place in the workspace list: with the
      // second of three slots empty, the entries are numbered 1 and 3.
      ++n;
    }
  }
  return menu;
}

// The menu is built anew on each click, so it lists the takes as they are at that moment. A
// missing menu panel throws before anything is built.
void BrowserPages::ShowTakeMenu() {
  const engine::Ref<ContextMenuPanel> menus = GetContextMenuPanel();
  if (!menus) throw engine::NullReferenceException("BrowserPages: no context-menu panel beside the page");
  menus->OpenAtMouse(MakeTakeMenu());
}

// Looks up the elements once and hands raw pointers to the watcher, so the block and its children
// must live as long as that watcher runs.
void BrowserPages::BuildTakeBlock(engine::Foldout& block) {
  auto* measureA = &ui::ElementQuery::Require<engine::TextElement>(
      ui::ElementQuery::Require(block, BrowserTexts::kMeasureRowA), BrowserTexts::kRowValue);
  auto* measureB = &ui::ElementQuery::Require<engine::TextElement>(
      ui::ElementQuery::Require(block, BrowserTexts::kMeasureRowB), BrowserTexts::kRowValue);
  auto* chooser = &ui::ElementQuery::Require<engine::Button>(block, BrowserTexts::kTakeChooserButton);
  engine::Foldout* shownBlock = &block;
  BrowserPages* self = this;
  // Watches the playback switch together with the current take, so the block follows both a start
  // or stop of playback and a change of take. ChooseTake does not update the block itself; the
  // texts change when the controller's CurrentTake does.
  StartCoroutine(ValueWatch::Observe(
      [self] {
        return std::tuple<bool, std::shared_ptr<TakeRecord>>(AppState::Settings->PlaybackActive,
                                                             self->Controller ? self->Controller->CurrentTake : nullptr);
      },
      [shownBlock, measureA, measureB, chooser](const std::tuple<bool, std::shared_ptr<TakeRecord>>& value) {
        const auto& [playback, take] = value;
        // Visibility is settled before the description is looked at: playback without a take hides
        // the block, while a take without a description still shows it.
        SetShown(playback && take != nullptr, *shownBlock);
        // A take without a stored description leaves the block as it was.
        if (!take || !take->DetailsSnapshot) return;
        const TakeDetails& details = *take->DetailsSnapshot;
        // The title prefers the name in the description and falls back to the take's own name when
        // that is empty; the chooser button below uses the take's own name in both cases.
        shownBlock->SetText((details.Name.empty() ? take->Name : details.Name) + std::string(BrowserTexts::kTakeBlockSuffix));
        measureA->SetText(FormatMeasure(GetBodyMeasureA(details)));
        measureB->SetText(FormatMeasure(GetBodyMeasureB(details)));
        chooser->SetText(std::string(BrowserTexts::kChooserPrefix) + take->Name);
      }));
  OnClick(*chooser, [self] { self->ShowTakeMenu(); });
  BuildPlaybackControls(ui::ElementQuery::Require(block, BrowserTexts::kPlaybackControls));
}

// The settings are the single source of truth: the buttons and the slider write to them, and a
// per-frame callback copies them back to the controls. A change made elsewhere, such as the reset
// in ChooseTake, therefore shows without a separate notification.
engine::Coroutine BrowserPages::BuildPlaybackControls(VisualElement& controls) {
  VisualElement* pause = &ui::ElementQuery::Require(controls, BrowserTexts::kPauseButton);
  VisualElement* play = &ui::ElementQuery::Require(controls, BrowserTexts::kPlayButton);
  auto* slider = &ui::ElementQuery::Require<engine::Slider>(controls, BrowserTexts::kPositionSlider);
  const auto report = [](std::int32_t kind) {
    Telemetry::Send(UsageEvents::kTakePlayback, kind,
                    {{std::string(BrowserTexts::kKeyTrigger), std::string(BrowserTexts::kTriggerPlaybackControls)}});
  };
  // The handler does not swap the buttons itself; the per-frame callback does so from the changed
  // setting.
  OnClick(*pause, [report] {
    AppState::Settings->PlaybackPaused = true;
    report(UsageEvents::kPaused);
  });
  OnClick(*play, [report] {
    AppState::Settings->PlaybackPaused = false;
    report(UsageEvents::kPlayed);
  });
  // Registered before the per-frame callback starts, so its first write to the slider can already
  // reach the setting.
  SetFloatChangedCallback(*slider, [](float value) { AppState::Settings->PlaybackPosition = value; });
  // An ordinary value change: a stored position outside 0..1 comes back through the callback
  // as the limit the slider shows.
  return CoroutineUtil::RunEveryFrame(SelfAs<BrowserPages>(), [pause, play, slider] {
    const bool playing = !AppState::Settings->PlaybackPaused;
    SetShown(playing, *pause);
    SetShown(!playing, *play);
    // A stored 1.2 is shown as 1.0 and a stored -0.1 as 0.0.
    slider->SetValue(std::clamp(AppState::Settings->PlaybackPosition, 0.0f, 1.0f));
  });
}

}  // namespace appweave::browser
