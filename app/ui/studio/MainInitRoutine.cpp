/*
 * Runs one opening of the studio editor as a coroutine, from filling in the page to writing the
 * result back. The routine prepares the page, builds the views and panels, connects the buttons
 * and then waits until a choice is set. Tab changes, row picks and edits meanwhile work on the
 * panels, and the avatar's definition receives the edits when an apply closes the opening.
 * Callbacks hold weak pointers to the opening, and its state flags tell them whether it still
 * accepts input. Closing and a failed start share one tear-down, which also resets the page for
 * the next opening.
 */
#include "app/ui/studio/MainInitRoutine.h"
#include "app/ui/studio/StudioController.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "app/core/seams/TelemetrySeam.h"
#include "app/foundation/Errors.h"
#include "app/ik/ProfilePresets.h"
#include "app/pose/JointSetupBuilder.h"
#include "app/pose/SolverDataC.h"
#include "app/solver_gen1/SkeletonDefinitionA.h"
#include "app/solver_gen1/SkeletonOptions.h"
#include "app/ui/framework/PlaybackBar.h"
#include "app/ui/framework/SkeletonOptionsView.h"
#include "app/ui/framework/StudioControlTexts.h"
#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/studio/ConfigEditorModel.h"
#include "app/ui/studio/MainStudioPanel.h"
#include "app/ui/studio/PropertyRowsPanel.h"
#include "app/ui/studio/SceneCharacterObject.h"
#include "app/ui/studio/StudioOverlayLines.h"
#include "app/ui/studio/StudioResetFlows.h"
#include "app/ui/studio/StudioTexts.h"
#include "app/ui/studio/StudioViewTexts.h"
#include "app/ui/studio/data/StudioEditorNames.h"
#include "app/ui/studio/seams/StudioPanels.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/base/JsonUtility.h"
#include "platform/engine/base/WaitUntil.h"
#include "platform/engine/ui/ScrollView.h"
#include "platform/engine/ui/Toggle.h"

namespace appweave {

namespace {

namespace T = StudioViewTexts;

// The usage event each opening sends once, with its mode.
constexpr std::int32_t kStudioCategory = 16;
constexpr std::int32_t kOpenedKind = 2;
constexpr std::int32_t kChangedKind = 1;
constexpr std::int32_t kAppliedKind = 7;
constexpr std::int32_t kClosedKind = 3;
// Tab indices run from 0 to 4. The pages, headers, titles, subtitles, event names and clip entries
// all use the same index, so a new tab needs an entry in each of them.
constexpr std::int32_t kTabCount = 5;

// Gives null both when the descriptor holds no definition and when it holds one of another type,
// because dynamic_cast passes a null pointer through. Callers therefore test just the result.
SkeletonOptions* OptionsOf(const AvatarDescriptor& descriptor) {
  auto* definition = dynamic_cast<SkeletonDefinitionA*>(descriptor.definition.get());
  return definition != nullptr ? &definition->OptionsA() : nullptr;
}

// For elements the studio cannot do without: a missing element and one of the wrong type both
// throw. Optional elements are looked up with Q and tested for null instead.
template <class E>
E* Find(engine::VisualElement& root, const char* name) {
  E* element = dynamic_cast<E*>(root.Q(name));
  if (element == nullptr) throw ArgumentMissingError(std::string("the studio has no element named ") + name);
  return element;
}

// Runs one tear-down step; a failure is logged and the next step still runs.
template <class Step>
void Guarded(Step&& step) {
  // When a statement throws, the rest of the same step is skipped as well. Work that has to happen
  // regardless belongs in a Guarded call of its own.
  try {
    step();
  } catch (const std::exception& error) {
    engine::Debug::LogError(std::string(T::kTearDownFailed) + error.what());
  }
}

}  // namespace

// Takes a copy of the three flags, so the values survive while WriteFlags changes the avatar's own
// options.
AlignmentFlags StudioOpening::ReadFlags(const AvatarDescriptor& descriptor) {
  const SkeletonOptions* options = OptionsOf(descriptor);
  if (options == nullptr) throw ArgumentMissingError("the avatar has no skeleton options");
  return AlignmentFlags{options->alignLegs, options->alignArms, options->alignHands};
}

void StudioOpening::WriteFlags(const AvatarDescriptor& descriptor, const AlignmentFlags& flags) {
  SkeletonOptions* options = OptionsOf(descriptor);
  if (options == nullptr) throw ArgumentMissingError("the avatar has no skeleton options");
  options->alignLegs = flags.legs;
  options->alignArms = flags.arms;
  options->alignHands = flags.hands;
}

StudioOpening::StudioOpening(engine::Ref<engine::MonoBehaviour> host, std::shared_ptr<engine::VisualElement> root,
                             StudioOpeningOptions options)
    : host_(std::move(host)), root_(std::move(root)), options_(std::move(options)) {}

// The page elements are looked up before the avatar's flags are touched. A page that lacks one of
// them thus fails the opening with the avatar unchanged.
void StudioOpening::Start() {
  if (options_.descriptor == nullptr) throw ArgumentMissingError("the studio needs an avatar");
  title_ = Find<engine::Label>(*root_, T::kTitle);
  heading_ = Find<engine::Label>(*root_, T::kHeading);
  apply_ = Find<engine::Button>(*root_, T::kApplyButton);
  cancel_ = Find<engine::Button>(*root_, T::kCancelButton);
  clipMessage_ = Find<engine::Label>(*root_, T::kClipMessage);
  // A secondary name gives 0 even in edit mode, edit mode alone gives 1 and a guided opening gives
  // 2. The index picks both the button caption and the heading, so those two arrays must keep the
  // same order.
  const std::size_t mode = options_.secondaryName ? 0 : (options_.editMode ? 1 : 2);
  const std::string& name = options_.descriptor->Name;
  title_->SetText(options_.secondaryName ? name + T::kTitleSeparator1 + *options_.secondaryName + T::kTitleSeparator2
                                         : name);
  apply_->SetText(T::kApplyCaptions[mode]);
  heading_->SetText(T::kHeadings[mode]);
  // The editor shows for this opening; the close of an earlier one hid it.
  ui::UiPanelBase::Show(*root_);
  // The class may sit on the root itself or on an element below it, and a page without it shows no
  // busy state. The mark stays until the routine has finished its wiring; TearDown removes it too,
  // for an opening that fails halfway.
  busyElement_ = root_->ClassListContains(T::kBusyHostClass) ? root_.get() : root_->Q({}, T::kBusyHostClass);
  if (busyElement_ != nullptr) busyElement_->AddToClassList(T::kBusyClass);
  ui::UiPanelBase::Hide(*clipMessage_);
  // The previews solve with the first generation while the studio is open.
  savedFlags_ = ReadFlags(*options_.descriptor);
  // Set before the flags are overwritten, so that a failure in the write or in BuildViews still
  // makes FailOpening put the saved values back.
  flagsSaved_ = true;
  WriteFlags(*options_.descriptor, AlignmentFlags{true, true, true});
}

void StudioOpening::BuildViews() {
  auto* jointElement = Find<engine::VisualElement>(*root_, T::kJointView);
  auto* previewElement = Find<engine::VisualElement>(*root_, T::kPreviewView);
  jointView_ = std::make_shared<StudioViewportCamera>();
  previewView_ = std::make_shared<StudioViewportCamera>();
  const auto setup = [&](StudioViewportCamera& view, engine::VisualElement& element, std::int32_t slot) {
    // With buildAvatar each view gets the avatar built for its slot; without it both views are set
    // up from the same descriptor. Slot 0 is the joint view and slot 1 the preview, and the last
    // argument is true for slot 0 alone.
    if (options_.buildAvatar) {
      view.SetupWithAvatar(options_.buildAvatar(slot), element, options_.pixelScale, options_.pointerOver, slot,
                           slot == 0);
    } else {
      view.Setup(options_.descriptor, element, options_.pixelScale, options_.pointerOver, slot, slot == 0);
    }
  };
  setup(*jointView_, *jointElement, 0);
  setup(*previewView_, *previewElement, 1);
  // Stays off until ShowTab reaches a tab that has a clip.
  previewView_->SetActive(false);
  // Each view's "Orthographic" switch follows and sets its projection.
  undoProjection_[0] = MainStudioPanel::BindOrthographicToggle(*jointView_, *jointElement, StudioEditorNames::kProjectionToggle);
  undoProjection_[1] =
      MainStudioPanel::BindOrthographicToggle(*previewView_, *previewElement, StudioEditorNames::kProjectionToggle);
  BuildPlaybackBar(*previewElement);
  // Comes after both setups because the panels read the bones, parents and mirror data from the
  // joint view's avatar.
  BuildJointPanels();
}

void StudioOpening::BuildPlaybackBar(engine::VisualElement& previewElement) {
  // A page without the bar is allowed: playbackBar_ stays null, and the later code tests for that
  // and relies on clipPaused_ alone.
  if (previewElement.Q(std::string(ui::StudioControlTexts::kPlaybackBar)) == nullptr) return;
  playbackBar_ = std::make_unique<ui::PlaybackBar>(previewElement);
  // Hidden until the preview shows a clip; it plays from the first tab on.
  playbackBar_->SetVisible(false);
  playbackBar_->SetPlaying(!clipPaused_);
  const std::weak_ptr<StudioOpening> weak = weak_from_this();
  // The opening owns the bar and the bar owns this callback. A shared pointer captured here would
  // close the circle, and the opening would not be freed.
  playbackBar_->PositionChanged.Add([weak](float fraction) {
    if (const auto live = weak.lock(); live != nullptr && !live->stopRequested_) live->SeekClip(fraction);
  });
}

void StudioOpening::BindClipToggle() {
  auto* options = root_->Q(StudioEditorNames::kClipOptions);
  clipToggle_ = options != nullptr ? options->Q<engine::Toggle>() : nullptr;
  if (clipToggle_ == nullptr || controller_ == nullptr) return;
  // The switch starts on without an event, so the controller's two fields are set by hand below to
  // agree with it.
  clipToggle_->SetValueWithoutNotify(true);
  controller_->avatarToggle = clipToggle_;
  controller_->avatarToggleOn = true;
  const std::weak_ptr<StudioOpening> weak = weak_from_this();
  // The switch belongs to the page, which serves later openings too. The returned id is kept so
  // that TearDown can take the callback off again.
  clipToggleCallback_ = clipToggle_->RegisterValueChangedCallback([weak](engine::ChangeEvent<bool>& e) {
    const auto live = weak.lock();
    if (live == nullptr || live->stopRequested_ || live->controller_ == nullptr) return;
    StudioController& c = *live->controller_;
    c.avatarToggleOn = e.newValue;
    // The built-in character's guides need its figure; it is made the first time it shows.
    if (e.newValue && c.buildPreviewParts) c.buildPreviewParts();
    c.RefreshOverlays();
  });
}

void StudioOpening::BuildJointPanels() {
  // Without a panel or the body rows' element the studio opens with its views alone: jointPanels_
  // stays null and the methods that need it return early. A missing definition or missing solver
  // data, in contrast, throws and fails the opening.
  if (options_.panel == nullptr || root_->Q(StudioEditorNames::kBodyRows) == nullptr) return;
  const auto* definition = dynamic_cast<const SkeletonDefinitionA*>(options_.descriptor->definition.get());
  if (definition == nullptr || definition->Data() == nullptr) {
    throw ArgumentMissingError("the studio's joint lists need the avatar's definition and solver data");
  }
  StudioJointPanelsSetup setup;
  setup.editorRoot = root_.get();
  // A null bone still adds an empty name and a zero position. Skipping it would shift the later
  // entries, and an index into these lists would no longer be the bone's index.
  for (const auto& bone : jointView_->GetAvatarJoints()) {
    setup.jointNames.push_back(bone != nullptr ? bone->gameObject()->name() : std::string());
    setup.bonePositions.push_back(bone != nullptr ? bone->position() : engine::Vector3::zero);
  }
  setup.boneParents = jointView_->Avatar()->rig->ParentIndices();
  // The mirror buttons pair bones as the joint view's rig does (by name, else by its rest
  // geometry); a rig whose mirror could not be built has none.
  setup.mirrorData = [rig = jointView_->Avatar()->rig]() -> const std::vector<std::int32_t>* {
    return rig != nullptr && rig->Mirror() != nullptr ? &rig->Mirror()->Partners() : nullptr;
  };
  // Kept beyond this method because marking, choosing and writing bones need the hierarchy later.
  // It must be set before BuildBoneList, which reads it for the indents.
  boneParents_ = setup.boneParents;
  setup.definition = definition;
  setup.solverData = definition->Data().get();
  setup.panel = options_.panel;
  setup.bodyTexture = options_.bodyTexture;
  setup.handTexture = options_.handTexture;
  // Runs before the panels are made because they receive the list through the setup. If the page
  // has no list or search field, they receive null.
  BuildBoneList(setup.jointNames);
  setup.jointList = boneList_.get();
  jointPanels_ = std::make_unique<StudioJointPanels>(setup);
  BindRowToggles();
  const std::weak_ptr<StudioOpening> weak = weak_from_this();
  jointPanels_->bodyRows->rowActivated.Add([weak](std::int32_t row) {
    if (const auto live = weak.lock()) live->PickRow(false, row);
  });
  jointPanels_->fingerRows->rowActivated.Add([weak](std::int32_t row) {
    if (const auto live = weak.lock()) live->PickRow(true, row);
  });
  // A press on a weight row stops the clip at a fixed frame, so the effect of the weight can be
  // judged on a still pose.
  jointPanels_->weightsPanel->rowPressed.Add([weak] {
    if (const auto live = weak.lock()) live->PauseAtFrame(StudioController::kStartFrame);
  });
  // The preview solves the edited set-up: a change of the lists or the weights builds it anew.
  const auto markPending = [weak] {
    if (const auto live = weak.lock()) live->setupPending_ = true;
  };
  jointPanels_->bodyRows->changed.Add(markPending);
  jointPanels_->fingerRows->changed.Add(markPending);
  const auto refreshCount = [weak] {
    if (const auto live = weak.lock(); live != nullptr && !live->stopRequested_) live->RefreshCountText();
  };
  jointPanels_->bodyRows->changed.Add(refreshCount);
  jointPanels_->fingerRows->changed.Add(refreshCount);
  jointPanels_->weightsPanel->changed.Add(markPending);
  // Clicks in the joint view and clicks in the bone list meet in SelectJoint; the list also passes
  // the name of its source for the usage event.
  jointView_->AddBoneSelected([weak](std::int32_t bone) {
    if (const auto live = weak.lock()) live->SelectJoint(bone);
  });
  BuildConfigPanel(*definition);
  BuildOptionsView(*definition);
  BuildController();
}

void StudioOpening::BuildBoneList(const std::vector<std::string>& boneNames) {
  auto* host = dynamic_cast<engine::ScrollView*>(root_->Q(StudioEditorNames::kJointListHost));
  auto* search = dynamic_cast<engine::TextField*>(root_->Q(StudioEditorNames::kSearchField));
  if (host == nullptr || search == nullptr) return;
  // A humanoid's finger chains run a dozen levels deep: a narrow indent keeps their names inside
  // the 220 px list.
  boneList_ = std::make_unique<RowListController>(
      RowListStyle{12.0f, 1.0f, 8.0f, engine::Color{0.75f, 0.75f, 0.75f, 1.0f}});
  boneList_->Attach(*host);
  const std::vector<int> parents(boneParents_.begin(), boneParents_.end());
  // The names go in by bone index, so a row number is a bone number. The two handlers below depend
  // on this when they pass the row straight on.
  boneList_->SetItems(boneNames, parents);
  if (auto* count = dynamic_cast<engine::Label*>(root_->Q(StudioEditorNames::kListCount))) {
    count->SetText(std::to_string(boneNames.size()) + T::kBoneCountSuffix);
  }
  // The starting text filters nothing: it is set before the field reports its changes.
  search->SetValueWithoutNotify(T::kSearchDefault);
  searchField_ = search;
  const std::weak_ptr<StudioOpening> weak = weak_from_this();
  // Filtering happens inside the list. The id is kept because the field outlives this opening and
  // must not go on reporting to it.
  searchCallback_ = search->RegisterValueChangedCallback([weak](engine::ChangeEvent<std::string>& e) {
    const auto live = weak.lock();
    if (live != nullptr && live->boneList_ != nullptr) live->boneList_->SetFilter(e.newValue);
  });
  // A row is a bone: a click chooses it, a double click brings it into the joint view.
  boneList_->SelectionChanged.Add([weak](int row) {
    if (const auto live = weak.lock()) live->SelectJoint(row, T::kChoiceFromList);
  });
  boneList_->ItemActivated.Add([weak](int row) {
    if (const auto live = weak.lock()) live->FocusBone(row);
  });
}

void StudioOpening::BindRowToggles() {
  RowToggleColumn* toggles = jointPanels_->rowToggles.get();
  if (toggles == nullptr) return;
  // The event reports later changes only, so the starting states are handed to the view once here.
  jointView_->SetExcludedBones(toggles->EffectiveStates());
  const std::weak_ptr<StudioOpening> weak = weak_from_this();
  toggles->changed.Add([weak] {
    const auto live = weak.lock();
    // The column is reached through the live opening instead of the pointer above, so the callback
    // keeps no raw pointer into the panels.
    if (live == nullptr || live->stopRequested_ || live->jointPanels_->rowToggles == nullptr) return;
    live->jointView_->SetExcludedBones(live->jointPanels_->rowToggles->EffectiveStates());
  });
}

void StudioOpening::SelectJoint(std::int32_t bone, const std::string& via) {
  if (jointView_ == nullptr || stopRequested_) return;
  // Only the upper end is tested. A negative bone goes through: ChooseBone ignores it, but the
  // selection call still receives it.
  if (bone >= static_cast<std::int32_t>(jointView_->GetAvatarJoints().size())) return;
  // Runs before the selection moves, so a picked row has already taken the bone when the
  // controller or the view reacts to it.
  ChooseBone(bone, via);
  if (controller_ != nullptr) {
    controller_->SelectObject(bone);
  } else {
    jointView_->SelectBone(bone);
  }
}

void StudioOpening::FocusBone(std::int32_t bone) {
  if (jointView_ == nullptr || stopRequested_ || host_ == nullptr) return;
  // Unlike SelectJoint, this refuses negative values, because the camera needs a real bone to move
  // to. The test of host_ above covers calls after tear-down, which clears it.
  if (bone < 0 || bone >= static_cast<std::int32_t>(jointView_->GetAvatarJoints().size())) return;
  host_->StartCoroutine(StudioViewportCamera::FocusBoneRoutine(jointView_, bone));
}

void StudioOpening::BuildConfigPanel(const SkeletonDefinitionA& definition) {
  engine::VisualElement* host = root_->Q(StudioEditorNames::kConfigHost);
  const std::shared_ptr<SolverDataC>& data = definition.Data();
  // The editor works on the profile inside the solver data, so without one there is nothing to
  // edit and configPanel_ stays null.
  if (host == nullptr || data == nullptr || data->Profile == nullptr) return;
  ConfigEditorModel::ChoiceRoutine choice;
  if (options_.showDialog) {
    // The dialog function is captured by copy, so the model can call it without reaching back into
    // the opening. When the caller supplied none, choice stays empty.
    choice = [show = options_.showDialog](const std::string& title, const std::string& text,
                                          std::shared_ptr<ui::DialogButton> first,
                                          std::shared_ptr<ui::DialogButton> second) {
      return show(title, text, std::move(first), std::move(second));
    };
  }
  configPanel_ = std::make_unique<ConfigEditorPanel>(*host, *data->Profile, *ProfilePresets::CreateAlternate(),
                                                     ConfigOptionValues::From(*data), *options_.panel, choice);
  const std::weak_ptr<StudioOpening> weak = weak_from_this();
  ConfigEditorModel& model = configPanel_->Model();
  model.FocusRequested.Add([weak](ConfigFocusTarget target) {
    if (const auto live = weak.lock()) live->OnConfigSeek(static_cast<std::int32_t>(target));
  });
  // The preview solves with the edited configuration: the studio's state object applies its values
  // straight into the bound copy; a change of the option flags binds it anew.
  model.OptionFlagsChanged.Add([weak] {
    if (const auto live = weak.lock()) live->setupPending_ = true;
  });
  // A point grabbed on the range graph turns the joint view to the graph's own view of the body:
  // from the front for the half-widths, from the side for the depths.
  configPanel_->Graph().PointChanged.Add([weak](ui::RangeGraphView view) {
    const auto live = weak.lock();
    // None names no view to turn to, so it leaves the camera as it is. Of the others, Front passes
    // true and any remaining value false.
    if (live == nullptr || live->stopRequested_ || live->jointView_ == nullptr || view == ui::RangeGraphView::None) return;
    live->jointView_->SetOrthographicView(view == ui::RangeGraphView::Front);
  });
}

void StudioOpening::BuildOptionsView(const SkeletonDefinitionA& definition) {
  engine::VisualElement* host = root_->Q(StudioTexts::kOptionsHost);
  if (host == nullptr) return;
  optionsView_ = std::make_unique<ui::SkeletonOptionsView>();
  optionsView_->Build(*host, definition.OptionsA(), *options_.panel);
  // The preview solves with the edited options: the mirror stage poses anew and the set-up binds
  // again.
  const std::weak_ptr<StudioOpening> weak = weak_from_this();
  // Two effects with different timing: the flag asks for a new binding of the set-up, while the
  // joint marks are refreshed at once.
  optionsView_->Changed.Add([weak] {
    const auto live = weak.lock();
    if (live == nullptr || live->stopRequested_) return;
    live->setupPending_ = true;
    if (live->controller_ != nullptr) live->controller_->RefreshJointMarks();
  });
}

void StudioOpening::SetSetupValid(bool valid) {
  // Compares with the current state first, so repeated calls with the same answer do not switch
  // the panel again.
  if (configPanel_ != nullptr && !stopRequested_ && configPanel_->Model().ActiveFlag() != valid) configPanel_->SetActive(valid);
}

void StudioOpening::OnConfigSeek(std::int32_t value) {
  if (value == static_cast<std::int32_t>(ConfigFocusTarget::None)) return;
  // The frame for a step depends on this option as well as on the step, and without a panel the
  // option counts as off.
  const bool spring = configPanel_ != nullptr && configPanel_->Model().Options().optionCFlag;
  PauseAtFrame(StudioController::StepFrame(value, spring));
}

void StudioOpening::BindTabs() {
  tabStrip_ = root_->Q(StudioEditorNames::kTabStrip);
  // Without joint panels or a tab strip nothing below is bound: no tab buttons, no reset, no clip
  // switch and no first ShowTab.
  if (jointPanels_ == nullptr || tabStrip_ == nullptr) return;
  tabTitle_ = root_->Q<engine::Label>(StudioEditorNames::kTabTitle);
  if (engine::VisualElement* side = root_->Q(StudioEditorNames::kSideArea)) {
    tabSubtitle_ = side->Q<engine::Label>(StudioEditorNames::kTabSubtitle);
    assignmentCount_ = side->Q<engine::Label>(StudioEditorNames::kAssignmentCount);
  }
  tabStrip_->EnableInClassList(StudioEditorNames::kUnlockedAllClass, options_.editMode);
  const std::weak_ptr<StudioOpening> weak = weak_from_this();
  // Looks for the button inside the given scope, and a missing one throws. The action gets the
  // opening as an argument, so it needs no captured pointer to it. Button and id are stored
  // together because TearDown needs both to remove the click.
  const auto bindIn = [&](engine::VisualElement& scope, const std::string& name, std::function<void(StudioOpening&)> action) {
    auto* button = dynamic_cast<engine::Button*>(scope.Q(name));
    if (button == nullptr) throw ArgumentMissingError("the studio has no button named " + name);
    tabClicks_.emplace_back(button, button->clickable().AddClicked([weak, action] {
      if (const auto live = weak.lock()) action(*live);
    }));
  };
  const auto bind = [&](const std::string& name, std::function<void(StudioOpening&)> action) {
    bindIn(*root_, name, std::move(action));
  };
  // The step buttons report themselves as the trigger.
  bind(StudioEditorNames::kPreviousTabButton,
       [](StudioOpening& o) { o.GoToTab(o.activeTab_ - 1, StudioEditorNames::kPreviousTabButton); });
  // In a guided opening this is how new tabs are reached. Going on from tab 1 shows tab 2 and
  // raises furthestTab_ to 2, after which header 2 can be clicked as well.
  bind(StudioEditorNames::kNextTabButton,
       [](StudioOpening& o) { o.GoToTab(o.activeTab_ + 1, StudioEditorNames::kNextTabButton); });
  for (std::int32_t i = 0; i < kTabCount; ++i) {
    bind(StudioEditorNames::kTabHeaderPrefix + std::to_string(i), [i](StudioOpening& o) {
      // Guided, a header opens only a tab already reached.
      if (o.options_.editMode || i <= o.furthestTab_) o.GoToTab(i, T::kTabHeaderTrigger);
    });
  }
  // The finger tab's focus buttons frame the preview on its figure's left or right hand as the body
  // rows hold it, or on the left or right arm end of the set-up with that hand's fingers.
  if (engine::VisualElement* fingers = root_->Q(StudioEditorNames::kTabPagePrefix + std::to_string(StudioResetFlows::kFingerTab))) {
    bindIn(*fingers, StudioEditorNames::kLeftHandFocus, [](StudioOpening& o) { o.controller_->FocusPreviewOnLeftHand(); });
    bindIn(*fingers, StudioEditorNames::kLeftArmFocus, [](StudioOpening& o) { o.controller_->FocusPreviewOnLimbA(); });
    bindIn(*fingers, StudioEditorNames::kRightHandFocus, [](StudioOpening& o) { o.controller_->FocusPreviewOnRightHand(); });
    bindIn(*fingers, StudioEditorNames::kRightArmFocus, [](StudioOpening& o) { o.controller_->FocusPreviewOnLimbB(); });
  }
  bind(StudioEditorNames::kResetButton, [](StudioOpening& o) { o.StartResetTab(); });
  BindClipToggle();
  BindPageContentPress();
  // Last, so that the labels and the controller bound above receive the first tab's state. GoToTab
  // would not do here, as it reports a tab change.
  ShowTab(0);
}

void StudioOpening::BindPageContentPress() {
  if (controller_ == nullptr) return;
  namespace N = StudioEditorNames;
  std::vector<const engine::VisualElement*>& keepers = controller_->selectionKeepers;
  // The list holds raw pointers to page elements, so it is rebuilt for this opening and cleared
  // again in TearDown. Names the page lacks are skipped.
  keepers.clear();
  for (const char* name : {N::kListPanel, N::kSharedArea, N::kSideArea, N::kBodyRows, N::kFingerRows, N::kBodyMapHost,
                           N::kHandMapHostA, N::kHandMapHostB, N::kClipOptions}) {
    if (const engine::VisualElement* keeper = root_->Q(name)) keepers.push_back(keeper);
  }
  // Adds the playback bar alone and not the viewport around it, so a press elsewhere in the
  // preview does not count as a press on a keeper.
  if (auto* preview = root_->Q(N::kPreviewViewport)) {
    if (const engine::VisualElement* bar = preview->Q(std::string(ui::StudioControlTexts::kPlaybackBar))) keepers.push_back(bar);
  }
  const std::weak_ptr<StudioOpening> weak = weak_from_this();
  // One callback on the root serves the whole page; the event's target tells the controller which
  // element was pressed.
  pageContentCallback_ = root_->RegisterCallback<engine::PointerDownEvent>([weak](engine::PointerDownEvent& e) {
    const auto live = weak.lock();
    if (live == nullptr || live->stopRequested_ || live->controller_ == nullptr) return;
    live->controller_->OnPageContentPointerDown(e.target);
  });
}

void StudioOpening::GoToTab(std::int32_t index, const std::string& trigger) {
  // Asking for the tab already shown does nothing, so it neither sends an event nor restarts the
  // clip.
  if (jointPanels_ == nullptr || index == activeTab_ || index < 0 || index >= kTabCount) return;
  const auto& names = jointPanels_->tabTelemetryNames;
  // Sent before ShowTab, while activeTab_ still holds the tab being left; afterwards both names
  // would be the same.
  Telemetry::Send(kStudioCategory, kChangedKind,
                  {{"setting", std::string(T::kTabSetting)},
                   {"previous", names[static_cast<std::size_t>(activeTab_)]},
                   {"value", names[static_cast<std::size_t>(index)]},
                   {"trigger", trigger},
                   {T::kModeKey, std::string(T::kModeNames[options_.editMode ? 0 : 1])}});
  ShowTab(index);
}

void StudioOpening::ShowTab(std::int32_t index) {
  if (jointPanels_ == nullptr || index < 0 || index >= kTabCount) return;
  activeTab_ = index;
  // Only grows here. After tabs 0, 1 and 3 a return to tab 1 leaves it at 3, so headers 0 to 3
  // stay open in a guided opening.
  furthestTab_ = std::max(furthestTab_, index);
  for (std::int32_t i = 0; i < kTabCount; ++i) {
    if (auto* page = root_->Q(StudioEditorNames::kTabPagePrefix + std::to_string(i))) {
      ui::UiPanelBase::SetShown(i == index, *page);
    }
    if (auto* header = root_->Q(StudioEditorNames::kTabHeaderPrefix + std::to_string(i))) {
      header->EnableInClassList(T::kTabSelectedClass, i == index);
    }
  }
  // The headers are drawn from furthestTab_ and the count from activeTab_, so both calls have to
  // follow the assignments above.
  UpdateTabHeaders();
  if (tabTitle_ != nullptr) tabTitle_->SetText(T::kTabTitles[index]);
  if (tabSubtitle_ != nullptr) tabSubtitle_->SetText(T::kTabSubtitles[index]);
  RefreshCountText();
  activeClipEntry_ = jointPanels_->tabClipEntries[static_cast<std::size_t>(index)];
  // Each tab begins its clip at the start and playing, even if the tab before it was paused.
  clipTime_ = 0.0f;
  SetClipPaused(false);
  if (playbackBar_ != nullptr) playbackBar_->SetPosition(0.0f);
  // The preview shows the avatar solved on the tab's clip; tabs without a clip leave it off.
  if (previewView_ != nullptr) previewView_->SetActive(activeClipEntry_ != 0);
  // The state object's step follows: the clip and preview of the step, the views' objects.
  if (controller_ != nullptr) controller_->SetMode(index);
}

void StudioOpening::UpdateTabHeaders() {
  for (std::int32_t i = 0; i < kTabCount; ++i) {
    if (auto* header = root_->Q(StudioEditorNames::kTabHeaderPrefix + std::to_string(i))) {
      // The same condition as in the header's click handler. The two must agree, or a header would
      // look open and refuse the click, or the reverse.
      header->EnableInClassList(StudioEditorNames::kTabUnlockedClass, options_.editMode || i <= furthestTab_);
    }
  }
}

void StudioOpening::RefreshCountText() {
  if (assignmentCount_ == nullptr || jointPanels_ == nullptr) return;
  // Just the two tabs with a row list have a count; the others show the default text.
  const JointRecordCatalog* list = activeTab_ == StudioResetFlows::kBodyTab     ? jointPanels_->bodyRows.get()
                                   : activeTab_ == StudioResetFlows::kFingerTab ? jointPanels_->fingerRows.get()
                                                                                : nullptr;
  assignmentCount_->SetText(list != nullptr ? list->GetCountText() : std::string(T::kAssignmentCountDefault));
}

void StudioOpening::PauseAtFrame(std::int32_t frame) {
  // Turns a frame number into seconds. If the rate were 30, frame 45 would give 1.5 s, and on a
  // clip of 3 s the bar would stand at 0.5.
  clipTime_ = static_cast<float>(frame) / StudioController::kClipFramesPerSecond;
  SetClipPaused(true);
  if (playbackBar_ != nullptr) {
    // A clip without length shows the bar's end rather than dividing by its length.
    const float length = ClipDuration(activeClipEntry_);
    playbackBar_->SetPosition(length > 0.0f ? clipTime_ / length : 1.0f);
  }
  // The clip has jumped, and a solver that carries state from frame to frame would otherwise blend
  // the pose before the jump into the one after it.
  ResetSolverHistory();
}

void StudioOpening::SeekClip(float fraction) {
  const float length = ClipDuration(activeClipEntry_);
  // The bar reports a fraction of the clip: 0.25 of a clip of 8 s gives 2 s. A clip without length
  // leaves the time unchanged.
  if (length > 0.0f) clipTime_ = fraction * length;
  // The slider's move set the bar playing: the clip plays on from there.
  if (playbackBar_ != nullptr) clipPaused_ = playbackBar_->IsPaused();
  ResetSolverHistory();
}

void StudioOpening::SetClipPaused(bool paused) {
  // The field and the bar are set together, so the field is right even on a page that has no bar.
  clipPaused_ = paused;
  if (playbackBar_ != nullptr) playbackBar_->SetPlaying(!paused);
}

void StudioOpening::ResetSolverHistory() {
  if (previewView_ == nullptr || stopRequested_) return;
  // A caller that solves the preview itself keeps the history too, so its function replaces the
  // view's own clearing.
  if (options_.clearPreviewHistory) {
    options_.clearPreviewHistory();
  } else {
    previewView_->ClearSolverHistory();
  }
  if (controller_ != nullptr) {
    controller_->ApplySettingsToViews();
    // A trail never joins the points on either side of a jump in clip time.
    controller_->ResetTrails();
  }
}

// The bar's state comes before clipPaused_ because the bar can change it by itself, as it does
// when its slider is moved.
bool StudioOpening::BarPaused() const { return playbackBar_ != nullptr ? playbackBar_->IsPaused() : clipPaused_; }

void StudioOpening::SetBarPosition(float fraction) {
  if (playbackBar_ != nullptr) playbackBar_->SetPosition(fraction);
}

void StudioOpening::SetBarVisible(bool visible) {
  if (playbackBar_ != nullptr) playbackBar_->SetVisible(visible);
}

void StudioOpening::PickRow(bool fingers, std::int32_t row) {
  if (jointPanels_ == nullptr) return;
  // A second click on the picked row ends the pick. Picking body row 3 gives the body list 3 and
  // the finger list -1; clicking it again gives both -1. One row at most is picked across the two
  // lists.
  const bool same = pickedRow_ == row && pickedFingers_ == fingers;
  pickedFingers_ = fingers;
  pickedRow_ = same ? -1 : row;
  jointPanels_->bodyRows->SetSelectedRow(!fingers && !same ? row : -1);
  jointPanels_->fingerRows->SetSelectedRow(fingers && !same ? row : -1);
  // Reads the pick from the fields, so it has to follow their assignment above.
  MarkPickedRowBones();
  // The joint view says which joint it waits for while the row is picked.
  if (controller_ != nullptr) {
    if (pickedRow_ >= 0) {
      controller_->ShowPickCaption(fingers ? *jointPanels_->fingerRows : *jointPanels_->bodyRows, pickedRow_);
    } else {
      controller_->HidePickCaption();
    }
  }
}

void StudioOpening::MarkPickedRowBones() {
  if (objectList_ == nullptr) return;
  std::vector<std::int32_t> bones;
  if (pickedRow_ >= 0) {
    const JointRecordCatalog& list = pickedFingers_ ? *jointPanels_->fingerRows : *jointPanels_->bodyRows;
    const JointRecordCatalog& other = pickedFingers_ ? *jointPanels_->bodyRows : *jointPanels_->fingerRows;
    // The other list takes part because bones held there bear on which ones this row may take.
    const std::vector<bool> allowed = list.ComputeAllowedBones(pickedRow_, other, boneParents_);
    for (std::size_t b = 0; b < allowed.size(); ++b) {
      if (allowed[b]) bones.push_back(static_cast<std::int32_t>(b));
    }
  }
  // Without a picked row the list of bones is empty, so no marks from an earlier pick are passed
  // on.
  objectList_->SetChainMarks(bones);
}

void StudioOpening::ChooseBone(std::int32_t bone, const std::string& via) {
  // A bone chosen while no row is picked is a plain selection and assigns nothing.
  if (jointPanels_ == nullptr || pickedRow_ < 0 || bone < 0) return;
  JointRecordCatalog& list = pickedFingers_ ? *jointPanels_->fingerRows : *jointPanels_->bodyRows;
  JointRecordCatalog& other = pickedFingers_ ? *jointPanels_->bodyRows : *jointPanels_->fingerRows;
  // The allowed-bone rule counts the row's own bone among the held ones (so it never offers it);
  // clicking the bone the row already holds is not a refusal: the row keeps it and the pick ends.
  const bool own = list.ObjectOfRecord(pickedRow_) == bone;
  if (!own) {
    const std::vector<bool> allowed = list.ComputeAllowedBones(pickedRow_, other, boneParents_);
    // A bone beyond the end of the answer is refused like one marked false. The row stays picked,
    // so the user can try another bone.
    if (static_cast<std::size_t>(bone) >= allowed.size() || !allowed[static_cast<std::size_t>(bone)]) return;
  }
  // Sent before the lists change. One property tells whether the bone already had a row in this
  // list, and after Assign that would be true each time.
  Telemetry::Send(kStudioCategory, kChangedKind,
                  {{StudioTexts::kKeyRecordKind,
                    std::string(pickedFingers_ ? StudioTexts::kRecordKindSecond : StudioTexts::kRecordKindFirst)},
                   {StudioTexts::kKeyRecordName, list.RecordName(pickedRow_)},
                   {StudioTexts::kKeyAssigned, list.RecordOfObject(bone) >= 0},
                   {StudioTexts::kKeyFlag, true},
                   {StudioTexts::kKeyCaller, via}});
  // Taken out of the other list first, so that a body row and a finger row do not end up holding
  // the same bone.
  other.Unassign(bone);
  list.Assign(pickedRow_, bone);
  list.SetSelectedRow(-1);
  // Cleared before the marks are refreshed, since MarkPickedRowBones would otherwise mark the
  // bones of the finished pick again.
  pickedRow_ = -1;
  MarkPickedRowBones();
  if (controller_ != nullptr) controller_->HidePickCaption();
}

// Takes the shared pointer by value, so the coroutine's own state keeps the opening alive across
// every wait. That is why the condition further down can use a plain pointer.
engine::IEnumerator StudioOpening::MainInitRoutine(std::shared_ptr<StudioOpening> opening) {
  try {
    opening->Start();
  } catch (const std::exception& error) {
    opening->FailOpening(error.what());
    co_return;
  }
  co_yield nullptr;
  co_yield nullptr;  // the editor lays itself out before the views size their textures
  try {
    opening->BuildViews();
  } catch (const std::exception& error) {
    opening->FailOpening(error.what());
    co_return;
  }
  co_yield nullptr;

  // Wiring: the views' drag routines, the playback loop, apply and cancel.
  const std::weak_ptr<StudioOpening> weak = opening;
  opening->host_->StartCoroutine(StudioViewportCamera::DragRoutine(opening->jointView_));
  opening->host_->StartCoroutine(StudioViewportCamera::DragRoutine(opening->previewView_));
  // The loop gets a weak pointer, so playback alone does not keep an opening alive.
  opening->host_->StartCoroutine(PlaybackLoop::Run(std::weak_ptr<PlaybackLoopHost>(opening)));
  opening->applyClick_ = opening->apply_->clickable().AddClicked([weak] {
    if (const auto live = weak.lock()) live->Choose(Choice::Apply);
  });
  opening->cancelClick_ = opening->cancel_->clickable().AddClicked([weak] {
    if (const auto live = weak.lock()) live->Choose(Choice::Cancel);
  });
  opening->BindTabs();
  // Taken once the panels are built and the first tab is shown. Whatever differs from this text
  // later counts as the user's edit, both when cancel decides whether to ask and in the closing
  // report.
  opening->initialSnapshot_ = opening->Snapshot();
  if (opening->busyElement_ != nullptr) opening->busyElement_->RemoveFromClassList(T::kBusyClass);
  Telemetry::Send(kStudioCategory, kOpenedKind,
                  {{T::kModeKey, std::string(T::kModeNames[opening->options_.editMode ? 0 : 1])}});
  // Set at the end of the wiring. Choose ignores clicks on apply and cancel until then.
  opening->open_ = true;

  StudioOpening* waiting = opening.get();
  const engine::WaitUntil chosen{[waiting] { return waiting->choice_ != Choice::None; }};
  co_yield chosen;
  // Returns at once if Abort has already closed the opening.
  opening->Close();
}

// Decides whether a click on apply or cancel needs a question first. Cancelling a guided opening
// asks each time, and cancelling in edit mode asks when something has changed. Applying asks only
// in a guided opening with a flagged issue. In edit mode, for example, cancel with an unchanged
// snapshot sets the choice at once. Without a dialog function or joint panels no question is
// asked.
void StudioOpening::Choose(Choice choice) {
  if (!open_ || choice_ != Choice::None || asking_) return;
  bool ask = false;
  if (options_.showDialog && jointPanels_ != nullptr) {
    if (choice == Choice::Cancel) {
      ask = !options_.editMode || Snapshot() != initialSnapshot_;
    } else if (!options_.editMode) {
      ask = ValidateSetup().has_value();
    }
  }
  if (!ask) {
    // Setting the choice is what releases the waiting routine, which then closes the opening.
    choice_ = choice;
    return;
  }
  // Blocks further clicks until the dialog is answered, so no second dialog can open over the
  // first.
  asking_ = true;
  host_->StartCoroutine(AskRoutine(weak_from_this(), choice));
}

engine::IEnumerator StudioOpening::AskRoutine(std::weak_ptr<StudioOpening> opening, Choice choice) {
  const bool cancel = choice == Choice::Cancel;
  std::shared_ptr<ui::DialogButton> first;
  std::shared_ptr<ui::DialogButton> second;
  engine::IEnumerator dialog;
  {
    // The block limits how long the strong pointer lives. It is gone before the wait below, so an
    // open dialog does not keep the opening alive, and the opening is locked afresh afterwards.
    const auto live = opening.lock();
    if (live == nullptr) co_return;
    const StudioOpeningOptions& o = live->options_;
    std::string title = T::kProblemsTitle;
    // The texts start out as those for applying with issues, the first flagged issue being the
    // body; both kinds of cancel replace them.
    std::string text = live->ValidateSetup().value_or(T::kProblemsBody);
    std::string confirm = T::kProblemsApply;
    std::string keep = T::kProblemsReview;
    if (cancel && !o.editMode) {
      // Guided, a cancel leaves the set-up unfinished.
      title = T::kLeaveTitle;
      text = T::kLeaveBody[0] + o.descriptor->Name + T::kLeaveBody[1];
      confirm = T::kLeaveConfirm;
      keep = T::kDiscardKeep;
    } else if (cancel) {
      title = T::kDiscardTitle;
      text = T::kDiscardBody[0] + o.secondaryName.value_or(o.descriptor->Name) + T::kDiscardBody[1];
      confirm = T::kDiscardConfirm;
      keep = T::kDiscardKeep;
    }
    // The two buttons are shared with the dialog, because whether one was pressed is read from
    // them after the wait.
    first = std::make_shared<ui::DialogButton>(ui::DialogButton{confirm, 2, false});
    second = std::make_shared<ui::DialogButton>(ui::DialogButton{keep, 1, false});
    dialog = o.showDialog(std::move(title), std::move(text), first, second);
  }
  co_yield dialog;
  const auto live = opening.lock();
  // An abort during the dialog has already torn the opening down, and a late answer must not
  // change its choice.
  if (live == nullptr || !live->open_) co_return;
  // Cleared whatever the answer was, so the user can press apply or cancel again after deciding to
  // stay.
  live->asking_ = false;
  if (first->Pressed) {
    live->choice_ = choice;
  } else if (!cancel && second->Pressed) {
    // Going back to review leads to the first tab with no choice made, so the routine goes on
    // waiting. Keeping the work after a cancel just leaves the current tab open.
    live->GoToTab(0, T::kOutcomeKey);
  }
}

void StudioOpening::WriteAssignments() {
  if (jointPanels_ == nullptr) return;
  auto* definition = dynamic_cast<SkeletonDefinitionA*>(options_.descriptor->definition.get());
  if (definition == nullptr) throw ArgumentMissingError("the avatar has no definition to write the joints into");
  WriteAssignmentsInto(*definition);
}

// Writes into the definition it is given and changes nothing in the opening itself.
void StudioOpening::WriteAssignmentsInto(SkeletonDefinitionA& definition) const {
  if (jointPanels_ == nullptr) return;
  // Body rows first, the finger rows after them (a later pair of a keypoint wins).
  std::vector<std::pair<std::int32_t, std::int32_t>> pairs;
  for (const JointRecordCatalog* list : {jointPanels_->bodyRows.get(), jointPanels_->fingerRows.get()}) {
    for (const auto& [keypoint, bone] : list->GetKeypointToBoneMap()) pairs.emplace_back(keypoint, bone);
  }
  // The builder gets plain pairs of keypoint and bone together with the bone hierarchy, so it does
  // not depend on the row lists.
  JointSetupBuilder::Build(definition, boneParents_, pairs, nullptr);
}

// An empty result means no flagged issue, and also that there is no list to ask. Choose and
// CloseReport treat both as a set-up without problems.
std::optional<std::string> StudioOpening::ValidateSetup() const {
  if (jointPanels_ == nullptr || jointPanels_->issueList == nullptr) return std::nullopt;
  return jointPanels_->issueList->FirstFlaggedText();
}

TelemetryProperties StudioOpening::CloseReport() const {
  const bool applying = choice_ == Choice::Apply;
  const bool changed = Snapshot() != initialSnapshot_;
  // Stays empty where there is nothing special to report: an apply in edit mode, a guided apply
  // without issues, or a cancel in edit mode with no changes.
  TelemetryValue outcome;
  if (applying && !options_.editMode) {
    if (ValidateSetup().has_value()) outcome = std::string(T::kOutcomeProblems);
  } else if (!applying && !options_.editMode) {
    outcome = std::string(T::kOutcomeGuidedCancel);
  } else if (!applying && changed) {
    outcome = std::string(T::kOutcomeDiscarded);
  }
  TelemetryValue issueCount;
  // Left empty in edit mode, so a reported 0 belongs to a guided opening.
  if (!options_.editMode) {
    issueCount = jointPanels_ != nullptr && jointPanels_->issueList != nullptr ? jointPanels_->issueList->GetItemCount()
                                                                               : std::int32_t{0};
  }
  return {{T::kModeKey, std::string(T::kModeNames[options_.editMode ? 0 : 1])},
          {T::kChangedKey, changed},
          {T::kOutcomeKey, outcome},
          {T::kIssueCountKey, issueCount}};
}

// Renders the edited set-up as text, so that two states can be compared with a plain string
// comparison. Without panels or a controller the text is empty both at the start and later, and so
// counts as unchanged.
std::string StudioOpening::Snapshot() const {
  if (jointPanels_ == nullptr || controller_ == nullptr) return {};
  const std::shared_ptr<SolverWeightsPanel>& weights = jointPanels_->weightsPanel;
  // Weights still held by their panel are applied to the data being exported; without this step a
  // changed weight would not show up as an edit.
  std::string text = controller_->ExportDefinitionJson([weights](SolverDataC& data) {
    if (weights) weights->ApplyTo(&data);
  });
  // The definition's text leaves its options out; apply writes them too.
  if (optionsView_ != nullptr) text += engine::JsonUtility::ToJson(optionsView_->Options());
  return text;
}

void StudioOpening::WriteEditedSettings() {
  if (jointPanels_ == nullptr) return;
  auto* definition = dynamic_cast<SkeletonDefinitionA*>(options_.descriptor->definition.get());
  if (definition == nullptr) throw ArgumentMissingError("the avatar has no definition to write the settings into");
  // The definition gets its own copy of the options, so it does not share an object with the view
  // that is being closed.
  if (optionsView_ != nullptr) {
    definition->SetOptions(
        std::make_shared<SkeletonOptions>(StudioController::CopySkeletonOptions(optionsView_->Options())));
  }
  const std::shared_ptr<SolverDataC>& data = definition->Data();
  if (data == nullptr) throw ArgumentMissingError("the avatar's definition has no solver data to write the settings into");
  if (jointPanels_->weightsPanel != nullptr) jointPanels_->weightsPanel->ApplyTo(data.get());
  // Follows the weights, so where both write the same value the configuration editor's stands.
  if (ConfigEditorModel* editor = Editor()) editor->ApplyTo(*data);
}

void StudioOpening::Abort() {
  if (closed_) return;
  // Makes Close take the cancel path, which restores the saved flags and writes no edits. No
  // question is asked, unlike with the cancel button.
  choice_ = Choice::Cancel;
  Close();
}

void StudioOpening::Close() {
  // Once only: an opening closed at once (Abort) is still awaited by its routine, which must not
  // close it again over the editor that the next opening shows.
  if (closed_) return;
  // Read while the set-up and its issue list still stand.
  TelemetryProperties report;
  // If the report cannot be made it stays empty, and the closing goes on regardless.
  Guarded([&] { report = CloseReport(); });
  // Disposes of the panels but does not reset their pointers. The write-back below still reads the
  // rows, weights and options through them, so TearDown must not release these objects.
  TearDown();
  if (choice_ == Choice::Cancel) {
    // Start changed the flags on the avatar itself, so leaving without applying has to undo that
    // explicitly.
    Guarded([&] { WriteFlags(*options_.descriptor, savedFlags_); });
  }
  bool applied = false;
  if (choice_ == Choice::Apply) {
    // Written back first: a request marked applied always has its set-up; a failed write leaves
    // the request unapplied (logged).
    try {
      WriteAssignments();
      WriteEditedSettings();
      // The caller's own saving comes after both writes, so it finds the finished set-up in the
      // definition.
      if (options_.writeBack) options_.writeBack();
      if (options_.request != nullptr) options_.request->applied = true;
      applied = true;
    } catch (const std::exception& error) {
      engine::Debug::LogError(std::string(T::kApplyFailed) + error.what());
    }
  }
  // The editor goes: what lay under it is the user's page again.
  Guarded([&] { ui::UiPanelBase::Hide(*root_); });
  closed_ = true;
  // An apply whose write failed is reported as a plain close, because applied is set at the end of
  // the write alone.
  Telemetry::Send(kStudioCategory, applied ? kAppliedKind : kClosedKind, report);
}

// Ends an opening that failed in Start or BuildViews. No usage event is sent, since the opened
// event has not been sent at that point either. Marking the opening closed makes a later Abort do
// nothing.
void StudioOpening::FailOpening(const std::string& why) {
  engine::Debug::LogError(std::string(T::kOpeningFailed) + why);
  TearDown();
  if (flagsSaved_) Guarded([&] { WriteFlags(*options_.descriptor, savedFlags_); });
  Guarded([&] { ui::UiPanelBase::Hide(*root_); });
  closed_ = true;
}

// Also runs after a start that stopped halfway, which is why pointers are tested before use. An id
// of 0 means that the callback was not registered.
void StudioOpening::TearDown() {
  open_ = false;
  // Set before the first step, because events may still arrive while the steps run and the
  // handlers that test this flag then leave.
  stopRequested_ = true;
  Guarded([&] {
    if (overlayLines_ != nullptr) overlayLines_->Destroy();
    overlayLines_.reset();
  });
  Guarded([&] {
    // The controller lets go of the two objects before they are destroyed, so it is not left
    // pointing at them.
    if (controller_ != nullptr) controller_->referenceObjectA = controller_->referenceObjectB = nullptr;
    for (const auto* object : {&referenceObjectA_, &referenceObjectB_}) {
      if (*object != nullptr) (*object)->Destroy();
    }
    referenceBones_.clear();
  });
  Guarded([&] {
    if (clipToggle_ != nullptr) {
      if (clipToggleCallback_ != 0) clipToggle_->UnregisterCallback(clipToggleCallback_);
      // Returned to its starting value without an event, and after the callback is gone.
      clipToggle_->SetValueWithoutNotify(true);
    }
    clipToggleCallback_ = 0;
    clipToggle_ = nullptr;
  });
  Guarded([&] {
    if (pageContentCallback_ != 0) root_->UnregisterCallback(pageContentCallback_);
    pageContentCallback_ = 0;
    if (controller_ != nullptr) controller_->selectionKeepers.clear();
  });
  Guarded([&] {
    if (playbackBar_ != nullptr) playbackBar_->Unbind();
  });
  Guarded([&] {
    // Done while the views still stand, as the undo functions act on their projection switches.
    for (std::function<void()>& undo : undoProjection_) {
      if (undo) undo();
      undo = nullptr;
    }
  });
  Guarded([&] {
    // The document keeps its first screen for the next opening.
    if (tabStrip_ != nullptr) tabStrip_->RemoveFromClassList(StudioEditorNames::kUnlockedAllClass);
    if (tabTitle_ != nullptr) tabTitle_->SetText(T::kTabTitles[0]);
    if (tabSubtitle_ != nullptr) tabSubtitle_->SetText(T::kTabSubtitles[0]);
    if (assignmentCount_ != nullptr) assignmentCount_->SetText(T::kAssignmentCountDefault);
    if (clipMessage_ != nullptr) ui::UiPanelBase::Hide(*clipMessage_);
    // Reset along with the header classes below, so the stored progress and the look of the strip
    // agree.
    furthestTab_ = 0;
    for (std::int32_t i = 0; i < kTabCount; ++i) {
      // The first tab's page under the first header, as the next opening starts.
      if (auto* page = root_->Q(StudioEditorNames::kTabPagePrefix + std::to_string(i))) {
        ui::UiPanelBase::SetShown(i == 0, *page);
      }
      if (auto* header = root_->Q(StudioEditorNames::kTabHeaderPrefix + std::to_string(i))) {
        header->EnableInClassList(T::kTabSelectedClass, i == 0);
        header->EnableInClassList(StudioEditorNames::kTabUnlockedClass, i == 0);
      }
    }
  });
  Guarded([&] {
    // Each view has a Guarded call of its own, so a failure in this one does not keep the preview
    // from being disposed of.
    if (jointView_ != nullptr) jointView_->Dispose();
  });
  Guarded([&] {
    if (previewView_ != nullptr) previewView_->Dispose();
  });
  Guarded([&] {
    if (options_.clipSet != nullptr) options_.clipSet->DestroyInstances();
  });
  Guarded([&] { DetachDiagrams(); });
  Guarded([&] {
    if (configPanel_ != nullptr) configPanel_->Unbind();
  });
  Guarded([&] {
    if (optionsView_ != nullptr) optionsView_->NotifyAll();
  });
  Guarded([&] {
    if (searchField_ == nullptr) return;
    if (searchCallback_ != 0) searchField_->UnregisterCallback(searchCallback_);
    searchCallback_ = 0;
    // Puts the starting text back without an event, so the next opening does not find the last
    // search in the field.
    searchField_->SetValueWithoutNotify(T::kSearchDefault);
  });
  Guarded([&] {
    if (boneList_ != nullptr) boneList_->Detach();
  });
  Guarded([&] {
    if (jointPanels_ != nullptr) jointPanels_->Dispose();
  });
  Guarded([&] {
    if (apply_ != nullptr && applyClick_ != 0) apply_->clickable().RemoveClicked(applyClick_);
    if (cancel_ != nullptr && cancelClick_ != 0) cancel_->clickable().RemoveClicked(cancelClick_);
    applyClick_ = cancelClick_ = 0;
  });
  Guarded([&] {
    // The stored button pointers refer to page elements that remain after this opening, so their
    // clicks have to be removed one by one.
    for (const auto& [button, id] : tabClicks_) button->clickable().RemoveClicked(id);
    tabClicks_.clear();
  });
  Guarded([&] {
    if (busyElement_ != nullptr) busyElement_->RemoveFromClassList(T::kBusyClass);
  });
  // With the host gone FocusBone starts no more coroutines.
  host_ = nullptr;
}

bool StudioOpening::IsClipAvailable(std::int32_t entry) {
  return options_.clipSet != nullptr && options_.clipSet->IsAvailable(entry);
}

float StudioOpening::ClipDuration(std::int32_t entry) {
  // A missing clip set counts as length 0, which PauseAtFrame and SeekClip treat as a clip without
  // length.
  return options_.clipSet != nullptr ? options_.clipSet->GetDuration(entry) : 0.0f;
}

void StudioOpening::SampleClip(std::int32_t entry, float time) {
  if (options_.clipSet != nullptr) options_.clipSet->SamplePose(entry, time);
}

std::string StudioOpening::ClipLoadError(std::int32_t entry) {
  // An empty text means that there is no error to show, whether the set is missing or it has
  // nothing to report.
  if (options_.clipSet == nullptr) return {};
  return options_.clipSet->GetLoadError(entry).value_or(std::string());
}

void StudioOpening::RefreshOverlays() {
  if (jointView_ != nullptr) jointView_->RequestRepaint();
}

bool StudioOpening::SolveAvatar(bool avatarTab, float dt) {
  // Once a solve has failed, further calls return here, so a loop calling this for each frame does
  // not log the same error each time.
  if (previewView_ == nullptr || previewFailed_) return false;
  try {
    // A caller's own solve function takes the place of the view's, and either one's result is
    // passed on unchanged.
    return options_.solvePreview ? options_.solvePreview(avatarTab, dt) : previewView_->SolveAvatar(avatarTab, dt);
  } catch (const std::exception& error) {
    // Logged once; the preview stays unsolved until the set-up is bound anew.
    engine::Debug::LogError(std::string(T::kPreviewFailed) + error.what());
    previewFailed_ = true;
    return false;
  }
}

void StudioOpening::ShowClipMessage(const std::string& text, bool shown) {
  if (clipMessage_ == nullptr) return;
  // The text is replaced even when the message is being hidden, so no older message is left in the
  // label.
  clipMessage_->SetText(text);
  ui::UiPanelBase::SetShown(shown, *clipMessage_);
}

}  // namespace appweave
