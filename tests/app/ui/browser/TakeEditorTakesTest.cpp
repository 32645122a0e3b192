// The take editor's list, details, copies and export start on generated takes, driven by clicks
// on the page's rows and buttons.
#include <algorithm>
#include <filesystem>

#include "app/core/PacketStore.h"
#include "app/core/StoragePathRules.h"
#include "app/core/StoredAvatarDefinition.h"
#include "app/foundation/Errors.h"
#include "app/foundation/PacketStoreReader.h"
#include "app/tracking/ObjsFrameSubscriber.h"
#include "app/ui/browser/TakeDetailsSection.h"
#include "app/ui/browser/TakeListSection.h"
#include "app/ui/framework/PageUiHelpers.h"
#include "app/ui/framework/seams/StudioTakeOpener.h"
#include "app/ui/studio/MainStudioPanel.h"
#include "app/ui/pages/SolverOptionRules.h"
#include "app/core/CoreTexts.h"
#include "app/ui/browser/BrowserPages.h"
#include "platform/filebrowser/FileBrowser.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/DropdownMenu.h"
#include "platform/engine/ui/Foldout.h"
#include "platform/engine/ui/TextField.h"
#include "platform/engine/ui/ProgressBar.h"
#include "platform/engine/ui/TextElement.h"
#include "platform/engine/ui/Toggle.h"
#include "tests/app/ui/browser/TakeEditorTestSupport.h"

namespace appweave::browser {
namespace {

namespace T = TakeEditorTexts;
namespace fs = std::filesystem;


// Records what the details ask of the studio. Its edit renames the working copy it is handed and
// reports the edit applied, within one step.
class RecordingStudioOpener final : public ui::IStudioTakeOpener {
 public:
  struct Opening {
    std::string Take;
    std::shared_ptr<AvatarDescriptorRecord> Entry;
    std::string EntryName;  // as it was handed over
  };
  std::shared_ptr<RangeEditor> MakeItemFilterWith(const std::string& takeName) override {
    requests.push_back(takeName);
    auto editor = std::make_shared<RangeEditor>();
    const std::weak_ptr<RangeEditor> weak = editor;
    editor->Edit = [this, weak, takeName](std::shared_ptr<AvatarDescriptorRecord> entry) {
      openings.push_back({takeName, entry, entry ? entry->Name : std::string()});
      if (entry) entry->Name = "edited";
      if (const auto live = weak.lock()) live->Accepted = true;
      return Done();
    };
    return editor;
  }
  static engine::IEnumerator Done() { co_return; }
  std::vector<std::string> requests;
  std::vector<Opening> openings;
};

// Each load takes two frames, then adds an avatar named after the file's stem, marked new, and
// reports success; a path containing "broken" adds nothing.
engine::IEnumerator FakeLoad(std::string path, std::shared_ptr<AvatarAddDialog> callbacks) {
  co_yield nullptr;
  co_yield nullptr;
  if (path.find("broken") != std::string::npos) co_return;
  auto avatar = std::make_shared<AvatarDescriptorRecord>();
  avatar->Name = std::filesystem::path(path).stem().string();
  avatar->IsNew = true;
  AppState::CurrentWorkspace->Avatars.push_back(avatar);
  callbacks->ReportOutcome(std::string(CoreTexts::kAddSucceeded));
}

class TakeEditorTakesTest : public TakeEditorTest {
 protected:
  engine::ListView& List() { return page_->GetTakeListView(); }
  void ClickRow(int i) {
    engine::VisualElement& row = *List().GetRootElementForIndex(i);
    engine::VisualElement& toggle = *row.Q<engine::Toggle>(ui::UiTexts::kListRowToggleName);
    const engine::Vector2 at = engine::UiScriptDriver::ScreenCentre(*toggle.panel(), toggle);
    engine::Input::Source().SetMousePosition(engine::Vector3(at.x, at.y, 0));
    engine::Input::Source().SetMouseButton(0, true);
    engine::Input::Source().SetMouseButton(0, false);
    Frames(10);  // no double click with the next one
  }
  bool Enabled(std::string_view name) { return Named(name).enabledSelf(); }
  std::vector<std::uint32_t> FrameIds(const TakeRecord& take) {
    const PacketStoreReader<link::ObjsFrame> reader(StoragePaths::ResolveRelative(*workspace_, take.DataPath),
                                                    &ObjsFrameSubscriber::Decode);
    std::vector<std::uint32_t> ids;
    for (std::int32_t i = 0; i < reader.Count(); ++i) ids.push_back(reader.GetRecord(i).Message.frame_id());
    return ids;
  }
  const TelemetryValue& Value(const test_support::RecordingTelemetry::Event& event, std::string_view key) {
    const TelemetryValue* value = Telemetry::Find(event.properties, key);
    EXPECT_NE(value, nullptr) << key;
    static const TelemetryValue none;
    return value ? *value : none;
  }
};

TEST_F(TakeEditorTakesTest, CroppingCopiesTheRangeIntoANewTakeAndLeavesTheStoredOne) {
  SelectAndLoad(0, MakeClip(100));
  const std::vector<std::uint32_t> source = FrameIds(*Takes()[0]);
  ASSERT_FALSE(source.empty());
  controller_->ReviewTimeMin = 0.25f;
  controller_->ReviewTimeMax = 0.75f;
  Frames(2);
  EXPECT_EQ(page_->Details()->RangeLengthLabel->text(), "50 (0:00.83)");  // 50 frames, half of 100/60 s
  ASSERT_TRUE(Enabled(T::kCropButton));
  ASSERT_TRUE(engine::UiScriptDriver::Click(T::kCropButton));
  Frames(2);

  const auto events = telemetry->Of(21, 10);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(std::get<bool>(Value(*events[0], T::kKeySuccess)), true);
  EXPECT_EQ(std::get<std::int32_t>(Value(*events[0], T::kKeyStartFrame)), 25);
  EXPECT_EQ(std::get<std::int32_t>(Value(*events[0], T::kKeyEndFrame)), 75);
  EXPECT_EQ(std::get<std::int32_t>(Value(*events[0], T::kKeyFrames)), 50);
  ASSERT_EQ(Takes().size(), 4u);
  const std::shared_ptr<TakeRecord> copy = Takes().back();
  EXPECT_EQ(copy->Name, "Walk" + std::string(T::kCropSuffix));
  EXPECT_TRUE(copy->Selected);
  EXPECT_FALSE(Takes()[0]->Selected);
  // The store holds 300 recorded messages (this clip stands for 100 frames): the copy keeps the
  // same window of the store's own records, 75 up to 224.
  ASSERT_EQ(source.size(), 300u);
  EXPECT_EQ(FrameIds(*copy), std::vector<std::uint32_t>(source.begin() + 75, source.begin() + 225));
  EXPECT_EQ(FrameIds(*Takes()[0]), source);  // the stored take is untouched
}

TEST_F(TakeEditorTakesTest, ACropKeepsAsManyFramesAsItsLengthLabelSaysOnEitherSideOfAFrameBoundary) {
  const std::vector<std::uint32_t> source = FrameIds(*Takes()[0]);
  ASSERT_EQ(source.size(), 300u);
  // A clip of one frame per recorded message, as a loaded take has. The start just before and just
  // after frame 75's boundary (0.25 of 300 frames); the end at 0.75 (frame 225, not kept).
  struct Case {
    float start;
    std::size_t first;
    const char* length;
  };
  const Case cases[] = {{0.2483f, 74, "151 (0:02.50)"}, {0.2517f, 75, "150 (0:02.49)"}, {0.5f, 150, "75 (0:01.25)"}};
  for (const Case& c : cases) {
    SelectAndLoad(0, MakeClip(300));
    controller_->ReviewTimeMin = c.start;
    controller_->ReviewTimeMax = 0.75f;
    Frames(2);
    EXPECT_EQ(page_->Details()->RangeLengthLabel->text(), c.length) << c.start;
    const std::size_t before = Takes().size();
    ASSERT_TRUE(engine::UiScriptDriver::Click(T::kCropButton)) << c.start;
    Frames(2);
    ASSERT_EQ(Takes().size(), before + 1) << c.start;
    EXPECT_EQ(FrameIds(*Takes().back()),
              std::vector<std::uint32_t>(source.begin() + static_cast<std::ptrdiff_t>(c.first), source.begin() + 225))
        << c.start;
  }
}

// A take that refers to recorded frames shows the data mark, with or without an avatar; one
// without a data file shows the empty mark.
TEST_F(TakeEditorTakesTest, TheDataMarkFollowsTheTakesDataNotItsAvatar) {
  ASSERT_EQ(Takes()[0]->AvatarSnapshot, nullptr);
  ClickRow(0);
  Frames(2);
  EXPECT_TRUE(ui::UiPanelBase::IsShown(Named(T::kDataMark)));
  EXPECT_FALSE(ui::UiPanelBase::IsShown(Named(T::kEmptyMark)));
  EXPECT_TRUE(List().GetRootElementForIndex(0)->Q({}, ui::UiTexts::kListRowFlagTargetClass)->ClassListContains(T::kRowWithDataClass));

  Takes()[1]->DataPath.clear();
  ClickRow(1);
  Frames(2);
  EXPECT_FALSE(ui::UiPanelBase::IsShown(Named(T::kDataMark)));
  EXPECT_TRUE(ui::UiPanelBase::IsShown(Named(T::kEmptyMark)));
  EXPECT_FALSE(List().GetRootElementForIndex(1)->Q({}, ui::UiTexts::kListRowFlagTargetClass)->ClassListContains(T::kRowWithDataClass));
}

TEST_F(TakeEditorTakesTest, TheCropButtonIsOffForTheWholeClipAndForAOneFrameClip) {
  struct Case {
    std::int32_t frames;
    float start;
    float end;
    bool enabled;
  };
  const Case cases[] = {
      {100, 0.0f, 1.0f, false},    // the whole clip
      {100, 0.5f, 0.505f, false},  // under one frame step: 99 × 0.005 < 1
      {100, 0.0f, 0.5f, true},
      {100, 0.5f, 1.0f, true},
      {1, 0.25f, 0.75f, false},    // a one-frame clip has no frame step
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TakeDetailsSection::CanCrop(c.frames, c.start, c.end), c.enabled) << c.frames << " " << c.start;
  }
  SelectAndLoad(0, MakeClip(100));
  EXPECT_FALSE(Enabled(T::kCropButton));
  controller_->ReviewTimeMax = 0.5f;
  Frames(2);
  EXPECT_TRUE(Enabled(T::kCropButton));
  SelectAndLoad(1, MakeClip(1));
  controller_->ReviewTimeMin = 0.25f;
  controller_->ReviewTimeMax = 0.75f;
  Frames(2);
  EXPECT_FALSE(Enabled(T::kCropButton));
}

TEST_F(TakeEditorTakesTest, DeletingTheFirstTakeSelectsNoneOfThoseLeft) {
  ClickRow(0);
  ASSERT_EQ(List().selectedIndex(), 0);
  page_->List()->DeleteSelected();
  Frames(2);
  ASSERT_EQ(Takes().size(), 2u);
  EXPECT_EQ(TakeEditorPanel::GetSelectedTake(), nullptr);
  EXPECT_EQ(List().selectedIndex(), -1);
}

TEST_F(TakeEditorTakesTest, TheFramesLabelCountsTheLoadedClipsFrames) {
  SelectAndLoad(1, MakeClip(37));
  EXPECT_EQ(page_->Details()->FramesLabel->text(), "37");
  SelectAndLoad(1, MakeClip(1));
  EXPECT_EQ(page_->Details()->FramesLabel->text(), "1");
}

TEST_F(TakeEditorTakesTest, DeletingTheSelectedTakeSelectsTheOneMovingIntoItsPlaceOrTheLast) {
  ClickRow(1);
  ASSERT_TRUE(Takes()[1]->Selected);
  ASSERT_EQ(List().selectedIndex(), 1);
  const std::string jumpStore = StoragePaths::ResolveRelative(*workspace_, Takes()[1]->DataPath);
  page_->List()->DeleteSelected();
  Frames(2);
  ASSERT_EQ(Takes().size(), 2u);
  EXPECT_EQ(Takes()[1]->Name, "Run");
  EXPECT_TRUE(Takes()[1]->Selected);
  EXPECT_TRUE(fs::exists(jumpStore));  // only the index entry goes
  EXPECT_EQ(Workspace::Load(workspace_->Root)->Takes.size(), 2u);
  ASSERT_EQ(telemetry->Of(21, 9).size(), 1u);

  // Run, at the end, is deleted: the last take is selected.
  ASSERT_EQ(List().selectedIndex(), 1);
  page_->List()->DeleteSelected();
  Frames(2);
  ASSERT_EQ(Takes().size(), 1u);
  EXPECT_TRUE(Takes()[0]->Selected);

  // At index 0 nothing is selected afterwards.
  ASSERT_EQ(List().selectedIndex(), 0);
  page_->List()->DeleteSelected();
  Frames(2);
  EXPECT_TRUE(Takes().empty());
  EXPECT_EQ(Named(T::kTakeCountLabel).typeName(), "Label");
  EXPECT_EQ(static_cast<engine::Label&>(Named(T::kTakeCountLabel)).text(), "Takes: 0");
}

TEST_F(TakeEditorTakesTest, ATakeRecordedToATargetTheSetUpLacksIsRefusedWithAMessage) {
  Takes()[2]->SettingsSnapshot->PoseModeEnabled = true;
  Takes()[2]->SettingsSnapshot->PoseMode = static_cast<std::int32_t>(ReportedModeKind::LiveStudio);
  ClickRow(0);
  ASSERT_TRUE(Takes()[0]->Selected);
  ClickRow(2);
  EXPECT_TRUE(Takes()[0]->Selected);
  EXPECT_FALSE(Takes()[2]->Selected);
  ASSERT_EQ(messages->Count(MessageKind::Error), 1u);
  EXPECT_NE(messages->posted.back().first.find("Run"), std::string::npos);
  EXPECT_NE(messages->posted.back().first.find("LiveStudio"), std::string::npos);
  const auto refusals = telemetry->Of(21, 2);
  ASSERT_EQ(refusals.size(), 2u);
  EXPECT_EQ(std::get<bool>(Value(*refusals[1], T::kKeySuccess)), false);
  EXPECT_EQ(std::get<std::string>(Value(*refusals[1], T::kKeyMode)), "LiveStudio");
  // Live output off: always selectable; clicking the selected take clears the selection.
  ClickRow(1);
  EXPECT_TRUE(Takes()[1]->Selected);
  ClickRow(1);
  EXPECT_EQ(TakeEditorPanel::GetSelectedTake(), nullptr);
  EXPECT_EQ(telemetry->Of(21, 3).size(), 1u);
}

// A duplicate the set-up can play becomes the only selected take; one recorded to a target the
// set-up lacks is added unselected, the selection staying as it was.
TEST_F(TakeEditorTakesTest, ADuplicateIsSelectedOnlyWhenTheSetUpCanPlayIt) {
  // The fixture's takes were added unnamed (marked new): here they were named long ago.
  for (const auto& take : Takes()) take->IsNew = false;
  Takes()[2]->SettingsSnapshot->PoseModeEnabled = true;
  Takes()[2]->SettingsSnapshot->PoseMode = static_cast<std::int32_t>(ReportedModeKind::LiveStudio);
  ClickRow(0);
  ASSERT_TRUE(Takes()[0]->Selected);
  page_->List()->Duplicate(Takes()[2]);
  Frames(10);
  ASSERT_EQ(Takes().size(), 4u);
  EXPECT_EQ(Takes()[3]->Name, "Run (copy)");
  // The copy carries the new-take mark: its row comes into view with its name, not its
  // source's, open for editing (the mark is then spent).
  ASSERT_TRUE(page_->scrollLayout->IsEditing());
  EXPECT_EQ(Root().Q(ui::UiTexts::kEditOverlay)->Q<engine::TextField>()->value(), "Run (copy)");
  EXPECT_FALSE(Takes()[3]->IsNew);
  page_->scrollLayout->CommitOpenEdit();
  Frames(1);
  EXPECT_FALSE(Takes()[3]->Selected);
  EXPECT_TRUE(Takes()[0]->Selected);
  page_->List()->Duplicate(Takes()[1]);
  Frames(2);
  ASSERT_EQ(Takes().size(), 5u);
  EXPECT_EQ(Takes()[4]->Name, "Jump (copy)");
  EXPECT_TRUE(Takes()[4]->Selected);
  EXPECT_EQ(std::count_if(Takes().begin(), Takes().end(), [](const auto& t) { return t->Selected; }), 1);
}

// A Ctrl-click adds a row without its action: two takes become the action takes, the summary and
// the export button count them, the export foldout opens and one export covers both.
TEST_F(TakeEditorTakesTest, TwoSelectedRowsAreCountedOpenTheExportAndExportTogether) {
  // One row at a time: its details, no count, and the export options stay as the user folded
  // them (only a second row opens them).
  auto& foldout = static_cast<engine::Foldout&>(Named(T::kExportFoldout));
  ClickRow(1);
  foldout.SetValue(false);
  Frames(1);
  ClickRow(0);
  ASSERT_TRUE(Takes()[0]->Selected);
  EXPECT_FALSE(ui::UiPanelBase::IsShown(Named(T::kSummaryLabel)));
  EXPECT_TRUE(ui::UiPanelBase::IsShown(Named(T::kDetailGroupA)));
  EXPECT_FALSE(foldout.value());
  engine::VisualElement& label = *List().GetRootElementForIndex(2)->Q<engine::Label>();
  const engine::Vector2 at = engine::UiScriptDriver::ScreenCentre(*label.panel(), label);
  engine::Input::Source().SetKey(engine::KeyCode::LeftControl, true);
  Frames(1);
  engine::Input::Source().SetMousePosition(engine::Vector3(at.x, at.y, 0));
  engine::Input::Source().SetMouseButton(0, true);
  engine::Input::Source().SetMouseButton(0, false);
  Frames(1);
  engine::Input::Source().SetKey(engine::KeyCode::LeftControl, false);
  Frames(3);
  EXPECT_EQ(List().selectedIndices(), (std::vector<int>{0, 2}));
  EXPECT_TRUE(Takes()[0]->Selected);  // the row action did not run
  EXPECT_FALSE(Takes()[2]->Selected);
  EXPECT_EQ(static_cast<engine::Label&>(Named(T::kSummaryLabel)).text(), "2 takes selected");
  EXPECT_TRUE(ui::UiPanelBase::IsShown(Named(T::kSummaryLabel)));
  EXPECT_EQ(static_cast<engine::Button&>(Named(T::kExportButton)).text(), "Export 2 takes");
  EXPECT_TRUE(static_cast<engine::Foldout&>(Named(T::kExportFoldout)).value());
  engine::DropdownMenu menu;
  page_->List()->BuildContextMenu(menu);
  ASSERT_EQ(menu.MenuItems().size(), 1u);  // no duplicate for two rows
  EXPECT_EQ(menu.MenuItems()[0].name, "Export 2 takes");

  ASSERT_TRUE(engine::UiScriptDriver::Click(T::kExportButton));
  Frames(2);
  ASSERT_EQ(exports_->calls.size(), 1u);
  EXPECT_EQ(exports_->calls[0].Takes, (std::vector<std::shared_ptr<TakeRecord>>{Takes()[0], Takes()[2]}));

  // A Ctrl double click adds and removes its row again, and still runs no row action.
  engine::VisualElement& middle = *List().GetRootElementForIndex(1)->Q<engine::Label>();
  const engine::Vector2 m = engine::UiScriptDriver::ScreenCentre(*middle.panel(), middle);
  engine::Input::Source().SetKey(engine::KeyCode::LeftControl, true);
  Frames(1);
  engine::Input::Source().SetMousePosition(engine::Vector3(m.x, m.y, 0));
  for (int click = 0; click < 2; ++click) {
    engine::Input::Source().SetMouseButton(0, true);
    engine::Input::Source().SetMouseButton(0, false);
    Frames(1);
  }
  engine::Input::Source().SetKey(engine::KeyCode::LeftControl, false);
  Frames(3);
  EXPECT_EQ(List().selectedIndices(), (std::vector<int>{0, 2}));
  EXPECT_FALSE(Takes()[1]->Selected);
  EXPECT_TRUE(Takes()[0]->Selected);
}

TEST_F(TakeEditorTakesTest, AnExportCoversWholeTakesWhateverRangeTheOptionsHeld) {
  SettingsDataSubsection& options = AppState::Settings->ChainSettings;
  options.RangeStart = 0.2f;
  options.RangeEnd = 0.6f;
  options.Format = 1;
  ClickRow(1);
  ASSERT_TRUE(engine::UiScriptDriver::Click(T::kExportButton));
  Frames(2);
  ASSERT_EQ(exports_->calls.size(), 1u);
  ASSERT_EQ(exports_->calls[0].Takes.size(), 1u);
  EXPECT_EQ(exports_->calls[0].Takes[0], Takes()[1]);
  EXPECT_EQ(exports_->calls[0].Options.RangeStart, 0.0f);
  EXPECT_EQ(exports_->calls[0].Options.RangeEnd, 1.0f);
  EXPECT_EQ(options.RangeStart, 0.0f);
  EXPECT_EQ(options.RangeEnd, 1.0f);
  const auto events = telemetry->Of(21, 5);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_NE(Telemetry::Find(events[0]->properties, T::kKeyFlag), nullptr);
  // Format 0 carries no format options.
  options.Format = 0;
  ASSERT_TRUE(engine::UiScriptDriver::Click(T::kExportButton));
  Frames(2);
  ASSERT_EQ(telemetry->Of(21, 5).size(), 2u);
  EXPECT_EQ(Telemetry::Find(telemetry->Of(21, 5)[1]->properties, T::kKeyFlag), nullptr);
}

// An export as the flow runs it: its progress in the page's own footer, then a step of it that
// fails. The failure ends the export with its reason on the page.
engine::IEnumerator FailingStep() {
  co_yield nullptr;
  throw IoError("the disk is gone");
}
engine::IEnumerator ProgressThenFailure(ui::UiPagePanel* page, float* shownValue, std::string* shownTitle) {
  page->GetHandlers().SetSliderFraction("Walk", 0.25f);
  engine::ProgressBar& bar = *page->GetHandlers().GetProgressRoot().Q<engine::ProgressBar>();
  *shownValue = bar.value();
  *shownTitle = bar.title();
  co_yield nullptr;
  co_yield FailingStep();
  *shownTitle = "went on after the failure";
}

TEST_F(TakeEditorTakesTest, AnExportShowsItsProgressInTheFooterAndAFailureOnThePage) {
  float shownValue = -1.0f;
  std::string shownTitle;
  exports_->Routine = [&](ui::UiPagePanel& page) { return ProgressThenFailure(&page, &shownValue, &shownTitle); };
  ClickRow(0);
  ASSERT_TRUE(engine::UiScriptDriver::Click(T::kExportButton));
  Frames(4);
  ASSERT_EQ(exports_->calls.size(), 1u);
  // low 0 + (high 100 - 0) x 0.25.
  EXPECT_EQ(shownValue, 25.0f);
  EXPECT_EQ(shownTitle, "Walk");
  ASSERT_EQ(messages->Count(MessageKind::Error), 1u);
  EXPECT_EQ(messages->posted.back().first, "The export stopped: the disk is gone");
  EXPECT_EQ(messages->posted.back().second, MessageKind::Error);
}

TEST_F(TakeEditorTakesTest, TheTargetAvatarMenuReportsOnlyChangesBetweenSetAndNone) {
  ClickRow(0);
  TakeDetailsSection& details = *page_->Details();
  details.SetTargetAvatar(nullptr);
  EXPECT_TRUE(telemetry->Of(21, 1).empty());
  engine::DropdownMenu menu = details.BuildAvatarMenu();
  ASSERT_EQ(menu.MenuItems().size(), 3u);  // none, robot, knight
  ASSERT_TRUE(menu.Choose("robot"));
  Frames(1);
  EXPECT_EQ(details.TargetAvatar, workspace_->Avatars[0]);
  EXPECT_TRUE(Enabled(T::kApplyAvatarButton));
  ASSERT_TRUE(menu.Choose(std::string(T::kNoAvatarText)));
  Frames(1);
  EXPECT_EQ(telemetry->Of(21, 1).size(), 2u);
  EXPECT_FALSE(Enabled(T::kApplyAvatarButton));
  // Another take clears the target.
  ASSERT_TRUE(menu.Choose("knight"));
  ClickRow(1);
  EXPECT_EQ(details.TargetAvatar, nullptr);
}

// Takes without an avatar have no definition: flipping the option reports each change with the
// old and new value and writes nothing into the workspace.
TEST_F(TakeEditorTakesTest, TheSolverOptionToggleReportsEachChange) {
  ClickRow(0);
  const auto avatars = workspace_->Avatars;
  ASSERT_TRUE(engine::UiScriptDriver::Click(T::kSolverOptionToggle));
  Frames(1);
  ASSERT_TRUE(engine::UiScriptDriver::Click(T::kSolverOptionToggle));
  Frames(1);
  const auto events = telemetry->Of(21, 1);
  ASSERT_EQ(events.size(), 2u);
  const std::vector<std::pair<bool, bool>> changes = {{false, true}, {true, false}};
  for (std::size_t i = 0; i < changes.size(); ++i) {
    EXPECT_EQ(std::get<std::string>(Value(*events[i], T::kKeySetting)), T::kSolverOptionToggle);
    EXPECT_EQ(std::get<bool>(Value(*events[i], T::kKeyPrevious)), changes[i].first) << i;
    EXPECT_EQ(std::get<bool>(Value(*events[i], T::kKeyValue)), changes[i].second) << i;
  }
  EXPECT_EQ(workspace_->Avatars, avatars);
}

// A take whose avatar stores its set-up: the toggle shows the stored option flag (off), and a
// flip stores a copy with the flag on as the avatar's set-up and saves the workspace, while the
// definition read before keeps its flag.
TEST_F(TakeEditorTakesTest, TheSolverOptionToggleStoresTheFlagOnACopyOfTheAvatarsDefinition) {
  auto avatar = std::make_shared<AvatarDescriptorRecord>();
  avatar->Name = "robot";
  SkeletonDefinitionA stored;
  stored.SetName("robot set-up");
  stored.SetSolverData(SolverDataC::CreateDefault());
  ASSERT_FALSE(ui::SolverOptionRules::OptionFlag(stored));
  StoredAvatarDefinition::Store(*avatar, stored);
  Takes()[0]->AvatarSnapshot = avatar;
  ClickRow(0);
  auto& toggle = static_cast<engine::Toggle&>(Named(T::kSolverOptionToggle));
  const std::shared_ptr<SkeletonDefinitionA> before = page_->Details()->GetTakeDefinition();
  ASSERT_NE(before, nullptr);
  EXPECT_FALSE(toggle.value());
  EXPECT_TRUE(toggle.enabledSelf());  // a first-generation set-up may change the option

  ASSERT_TRUE(engine::UiScriptDriver::Click(T::kSolverOptionToggle));
  Frames(2);
  const auto events = telemetry->Of(21, 1);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(std::get<bool>(Value(*events[0], T::kKeyPrevious)), false);
  EXPECT_EQ(std::get<bool>(Value(*events[0], T::kKeyValue)), true);
  EXPECT_FALSE(ui::SolverOptionRules::OptionFlag(*before));
  const std::shared_ptr<SkeletonDefinitionA> after = page_->Details()->GetTakeDefinition();
  ASSERT_NE(after, nullptr);
  EXPECT_NE(after, before);
  EXPECT_TRUE(ui::SolverOptionRules::OptionFlag(*after));
  EXPECT_EQ(after->Name(), "robot set-up");
  EXPECT_TRUE(toggle.value());
  // Saved: the workspace read back holds the take's avatar with the flag on.
  const auto reloaded = Workspace::Load(workspace_->Root);
  ASSERT_EQ(reloaded->Takes.size(), 3u);
  ASSERT_NE(reloaded->Takes[0]->AvatarSnapshot, nullptr);
  const auto read = StoredAvatarDefinition::Read(*reloaded->Takes[0]->AvatarSnapshot);
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(ui::SolverOptionRules::OptionFlag(*read));
}

TEST_F(TakeEditorTakesTest, TheStudioButtonOpensTheSelectedTakesAvatarAndWritesTheAppliedEditBack) {
  const auto studio = std::make_shared<RecordingStudioOpener>();
  ui::StudioTakeOpenerSeam::Install(studio);
  auto entry = std::make_shared<AvatarDescriptorRecord>();
  entry->Name = "robot";
  Takes()[1]->AvatarSnapshot = entry;
  // Without a selected take the details' buttons are hidden and the opening does nothing.
  EXPECT_FALSE(ui::UiPanelBase::IsShown(Named(T::kDetailGroupC)));
  page_->Details()->OpenInStudio();
  Frames(2);
  EXPECT_TRUE(studio->requests.empty());

  ClickRow(1);
  ASSERT_TRUE(ui::UiPanelBase::IsShown(Named(T::kDetailGroupC)));
  ASSERT_TRUE(engine::UiScriptDriver::Click(T::kStudioButton));
  Frames(3);
  EXPECT_EQ(studio->requests, (std::vector<std::string>{"Jump"}));
  ASSERT_EQ(studio->openings.size(), 1u);
  // The studio edits a working copy of the take's avatar; the applied change comes back.
  EXPECT_EQ(studio->openings[0].EntryName, "robot");
  EXPECT_NE(studio->openings[0].Entry, entry);
  EXPECT_EQ(Takes()[1]->AvatarSnapshot->Name, "edited");

  // A take without an avatar asks for the request but has nothing to open.
  ClickRow(2);
  ASSERT_TRUE(engine::UiScriptDriver::Click(T::kStudioButton));
  Frames(3);
  EXPECT_EQ(studio->requests.size(), 2u);
  EXPECT_EQ(studio->openings.size(), 1u);
  ui::StudioTakeOpenerSeam::Install(nullptr);
}

class TakeCopyAvatarImportTest : public TakeEditorTakesTest {
 protected:
  void SetUp() override {
    TakeEditorTakesTest::SetUp();
    filebrowser::FileBrowser::Reset();
    page_->LoadRoutineFactory = [](const std::string& path, std::shared_ptr<AvatarAddDialog> callbacks) {
      return FakeLoad(path, std::move(callbacks));
    };
    ClickRow(0);
  }
  void TearDown() override {
    filebrowser::FileBrowser::Reset();
    TakeEditorTakesTest::TearDown();
  }
  void ClickImport() {
    ASSERT_TRUE(engine::UiScriptDriver::Click(T::kImportAvatarButton));
    Frames(10);
  }
};

TEST_F(TakeCopyAvatarImportTest, TheImportedAvatarBecomesTheTargetOfTheCopy) {
  ASSERT_TRUE(filebrowser::FileBrowser::QueueAnswer({"/m/dancer.vrm"}));
  ClickImport();
  // One model file asked for, from no particular folder.
  ASSERT_EQ(filebrowser::FileBrowser::Requests().size(), 1u);
  const filebrowser::FileDialogRequest& asked = filebrowser::FileBrowser::Requests()[0];
  EXPECT_EQ(asked.Title, T::kImportDialogTitle);
  EXPECT_EQ(asked.StartFolder, "");
  EXPECT_EQ(asked.Filters, MainStudioPanel::ImportFilters());
  EXPECT_FALSE(asked.Multiselect);
  // The new avatar is the target, no longer marked new; the choice is reported as the menu's.
  ASSERT_EQ(workspace_->Avatars.size(), 3u);
  TakeDetailsSection& details = *page_->Details();
  EXPECT_EQ(details.TargetAvatar, workspace_->Avatars.back());
  EXPECT_EQ(details.TargetAvatar->Name, "dancer");
  EXPECT_FALSE(details.TargetAvatar->IsNew);
  EXPECT_EQ(details.AvatarMenuButton->text(), std::string(T::kAvatarMenuPrefix) + "dancer");
  EXPECT_TRUE(Enabled(T::kApplyAvatarButton));
  const auto changes = telemetry->Of(21, 1);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(std::get<std::string>(Value(*changes[0], T::kKeyPrevious)), T::kValueNone);
  EXPECT_EQ(std::get<std::string>(Value(*changes[0], T::kKeyValue)), T::kValueSet);
  // The names that loaded are reported last.
  const auto loaded = telemetry->Of(15, 7);
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded[0]->properties.back().second, (TelemetryValue{std::vector<std::string>{"dancer"}}));

  // An import that adds nothing leaves the target as it was and reports no change.
  ASSERT_TRUE(filebrowser::FileBrowser::QueueAnswer({"/m/broken.glb"}));
  ClickImport();
  EXPECT_EQ(workspace_->Avatars.size(), 3u);
  EXPECT_EQ(details.TargetAvatar->Name, "dancer");
  EXPECT_EQ(telemetry->Of(21, 1).size(), 1u);
}

TEST_F(TakeCopyAvatarImportTest, CancellingTheDialogOnlyReportsIt) {
  ASSERT_TRUE(filebrowser::FileBrowser::QueueAnswer({}));
  ClickImport();
  const auto cancelled = telemetry->Of(15, 3);
  ASSERT_EQ(cancelled.size(), 1u);
  EXPECT_EQ(cancelled[0]->properties,
            (TelemetryProperties{{std::string(T::kKeyTrigger), std::string(T::kImportAvatarButton)}}));
  EXPECT_EQ(workspace_->Avatars.size(), 2u);
  EXPECT_EQ(page_->Details()->TargetAvatar, nullptr);
  EXPECT_TRUE(telemetry->Of(15, 5).empty());
}

TEST_F(TakeEditorTakesTest, AGizmoArmClickTurnsTheViewCamera) {
  ASSERT_NE(page_->Gizmo(), nullptr);
  EXPECT_EQ(page_->Gizmo()->ViewName(), "PlusZ");  // the camera looks along +z
  // The gizmo's +X arm (0.32 of its square right of the centre) shows the scene from +x.
  constexpr float kArm = 0.32f;
  engine::VisualElement& area = Named(T::kGizmoArea);
  const engine::Rect box = area.worldBound();
  const engine::Vector2 arm(box.center().x + kArm * box.width, box.center().y);
  const engine::Vector2 screen = area.panel()->PanelToScreen(arm);
  engine::Input::Source().SetMousePosition(engine::Vector3(screen.x, screen.y, 0));
  engine::Input::Source().SetMouseButton(0, true);
  engine::Input::Source().SetMouseButton(0, false);
  Frames(2);
  const engine::Vector3 forward = cameraObject_->transform()->forward();
  constexpr float kDirTol = 1e-5f;
  EXPECT_NEAR(forward.x, -1.0f, kDirTol);
  EXPECT_NEAR(forward.y, 0.0f, kDirTol);
  EXPECT_NEAR(forward.z, 0.0f, kDirTol);
  EXPECT_EQ(page_->Gizmo()->ViewName(), "MinusX");
}

}  // namespace
}  // namespace appweave::browser
