// The studio opening's state object: a `StudioController` over the opening's two views, its two
// joint lists with their pictures and the body-shape values, with the step hooks filled from what
// the opening holds (the clip set, the views' own objects, the weights section, the finger rows),
// and the playback loop's preview steps (rebuilding the preview's definition, copying its pose).
// The three joint set-up diagrams lie over the pictures and share the controller's hover: the
// per-frame poll hovers the bone under the pointer in the joint view, a diagram marker under the
// pointer hovers its bone in the view, the lists, the pictures and the diagrams alike.
#include <algorithm>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/avatar/AvatarModel.h"
#include "app/avatar/SkeletonPose.h"
#include "app/foundation/Errors.h"
#include "app/ik/IkRig.h"
#include "app/ik/ProfilePresets.h"
#include "app/pose/SolverDataC.h"
#include "app/solver_gen1/SkeletonDefinitionA.h"
#include "app/ui/framework/ElementQuery.h"
#include "app/ui/framework/PlaybackBar.h"
#include "app/ui/framework/SkeletonOptionsView.h"
#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/studio/BoneObjectList.h"
#include "app/ui/studio/ConfigEditorModel.h"
#include "app/ui/studio/ConfigEditorPanel.h"
#include "app/ui/studio/DiagramAnchorTables.h"
#include "app/ui/studio/MainInitRoutine.h"
#include "app/ui/studio/MainStudioPanel.h"
#include "app/ui/studio/PropertyRowsPanel.h"
#include "app/ui/studio/SceneCharacterObject.h"
#include "app/ui/studio/StudioController.h"
#include "app/ui/studio/StudioOverlayLines.h"
#include "app/ui/studio/StudioTexts.h"
#include "app/ui/studio/StudioViewTexts.h"
#include "app/ui/studio/data/StudioEditorNames.h"
#include "app/ui/studio/seams/StudioPanels.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/core/Resources.h"
#include "platform/engine/render/Texture2D.h"
#include "platform/engine/ui/TextElement.h"

namespace appweave {
namespace {

// The whole-body built-in clip, whose character the avatar step poses.
constexpr std::int32_t kBodyClip = 1;
// The body rows of the two hands, which the finger tab's hand buttons frame.
constexpr const char* kLeftHandRow = "left-hand";
constexpr const char* kRightHandRow = "right-hand";

// On an editor without a bone list, bones are hovered and picked in the joint view alone: the
// object list shows no rows and takes no marks.
class ViewOnlyObjectList final : public StudioObjectList {
 public:
  bool IsShown() const override { return false; }
  std::int32_t PointerRow() const override { return -1; }
  void HoverRow(std::int32_t) override {}
  void SelectRow(std::int32_t, bool) override {}
  void SetChainMarks(const std::vector<std::int32_t>&) override {}
};

// The diagrams' anchors and picture sizes, from the studio's data file. The pictures stand only for
// their size: the diagrams place their markers in percent of it over the joint maps' pictures,
// which have the same proportions. A file that cannot be read leaves the diagrams without anchors:
// they draw nothing (logged).
MainStudioPanel::Settings LoadDiagramSettings() {
  MainStudioPanel::Settings settings;
  std::string error;
  const auto tables = DiagramAnchorTables::Load(engine::Resources::Folder() / DiagramAnchorTables::kDataFile, error);
  if (!tables) {
    engine::Debug::LogWarning("The studio's joint diagrams have no anchors: " + error);
    return settings;
  }
  tables->ApplyTo(settings);
  const auto picture = [](engine::Vector2 size) {
    return engine::Texture2D::Create(static_cast<int>(size.x), static_cast<int>(size.y));
  };
  settings.bodyPicture = picture(tables->bodySize);
  settings.handPicture = picture(tables->handSize);
  return settings;
}

}  // namespace

StudioOpening::~StudioOpening() = default;

void StudioOpening::BuildController() {
  const auto definition = std::dynamic_pointer_cast<SkeletonDefinitionA>(options_.descriptor->definition);
  if (definition == nullptr || definition->Data() == nullptr) {
    throw ArgumentMissingError("the studio's state needs the avatar's definition with its solver data");
  }
  const SolverDataC& data = *definition->Data();
  // A definition without a body profile is edited from the default one.
  // The configuration editor's model when the document has one, else a model of our own.
  if (configPanel_ == nullptr) {
    editor_ = std::make_unique<ConfigEditorModel>(data.Profile ? *data.Profile : ProfileCurveSet(),
                                                  *ProfilePresets::CreateAlternate(), ConfigOptionValues::From(data));
  }
  if (boneList_ != nullptr) {
    objectList_ = std::make_unique<BoneObjectList>(*boneList_);
  } else {
    objectList_ = std::make_unique<ViewOnlyObjectList>();
  }
  controller_ = std::make_unique<StudioController>();
  StudioController& c = *controller_;
  StudioJointPanels& panels = *jointPanels_;

  c.objectList = objectList_.get();
  c.mainView = jointView_.get();
  c.previewView = previewView_.get();
  if (options_.bindPreview) previewView_->SetBindOverride(options_.bindPreview);
  c.firstList = panels.bodyRows.get();
  c.secondList = panels.fingerRows.get();
  c.detailPanel1 = panels.bodyMap.get();
  c.detailPanel2 = panels.handMapA.get();
  c.detailPanel3 = panels.handMapB.get();
  c.configEditor = configPanel_ != nullptr ? &configPanel_->Model() : editor_.get();
  c.configPanel = configPanel_.get();
  c.definitionSource = definition;
  c.hierarchy = boneParents_;
  // The pick caption stands in the joint view's hint, where the bone is then clicked; hidden
  // until a row waits for its bone.
  if (auto* view = root_->Q(StudioEditorNames::kJointViewport)) {
    if (auto* hint = view->Q<engine::TextElement>(StudioEditorNames::kViewportHint)) {
      c.pickCaption = hint;
      ui::UiPanelBase::Hide(*hint);
    }
  }
  // The preview and the snapshot follow the options being edited; the definition's own change only
  // on apply.
  c.skeletonOptions = optionsView_ != nullptr ? &optionsView_->Options() : &definition->OptionsA();
  c.stepClips.assign(panels.tabClipEntries.begin(), panels.tabClipEntries.end());
  // The arm focus grows each arm's box over its hand's finger joint types.
  c.limbFocusExtrasA.assign(panels.leftFingerValues.begin(), panels.leftFingerValues.end());
  c.limbFocusExtrasB.assign(panels.rightFingerValues.begin(), panels.rightFingerValues.end());
  // The step tables: a step per tab, named as its header reads and reported under the tab's usage
  // name; its page shows only on its step. Edit mode navigates freely.
  for (std::size_t i = 0; i < panels.tabTelemetryNames.size(); ++i) {
    const std::string index = std::to_string(i);
    const auto* header = root_->Q<engine::TextElement>(StudioEditorNames::kTabHeaderPrefix + index);
    c.stepNames.push_back(header != nullptr ? header->text() : std::string());
    c.stepViews.panels.push_back(root_->Q(StudioEditorNames::kTabPagePrefix + index));
  }
  c.stepReportNames.assign(panels.tabTelemetryNames.begin(), panels.tabTelemetryNames.end());
  c.freeNavigation = options_.editMode;
  c.runValue = StudioViewTexts::kModeNames[options_.editMode ? 0 : 1];
  if (options_.clipSet != nullptr) c.clipTexts = options_.clipSet->GetMessages();

  const std::weak_ptr<StudioOpening> weak = weak_from_this();
  // Every hook reaches a live opening that has not been torn down.
  const auto live = [weak]() -> std::shared_ptr<StudioOpening> {
    auto opening = weak.lock();
    return opening != nullptr && !opening->stopRequested_ ? opening : nullptr;
  };
  c.startRoutine = [live](engine::IEnumerator routine) {
    if (const auto o = live(); o != nullptr && o->host_ != nullptr) o->host_->StartCoroutine(std::move(routine));
  };
  c.hasSideEntries = [&c](bool side) { return c.HasSideEntries(side); };
  c.isClipAvailable = [live](std::int32_t clip) {
    const auto o = live();
    return o != nullptr && o->IsClipAvailable(clip);
  };
  c.clipDuration = [live] {
    const auto o = live();
    return o != nullptr ? o->ClipDuration(o->activeClipEntry_) : 0.0f;
  };
  // The reference figure comes from the whole-body clip's character the first time the shape
  // step needs it.
  c.buildPreviewParts = [live] {
    const auto o = live();
    return o != nullptr && o->BuildReferenceFigure();
  };
  // The hand focus frames the hand the body rows hold, on the figure the preview shows; the
  // offset re-tunes the whole-body clip character's IK rig.
  c.handRowBone = [weak](bool left) -> std::int32_t {
    const auto o = weak.lock();
    if (o == nullptr || o->stopRequested_ || o->jointPanels_ == nullptr) return -1;
    const JointRecordCatalog& rows = *o->jointPanels_->bodyRows;
    const std::string name = left ? kLeftHandRow : kRightHandRow;
    for (std::int32_t row = 0; row < rows.RecordCount(); ++row) {
      if (rows.RecordName(row) == name) return rows.ObjectOfRecord(row);
    }
    return -1;
  };
  c.rebuildReferenceIk = [live](float offset) {
    if (const auto o = live()) o->RebuildClipIk(kBodyClip, offset);
  };
  c.referenceCharacter.bones = [weak]() -> std::span<const engine::Ref<engine::Transform>> {
    const auto o = weak.lock();
    return o != nullptr ? std::span<const engine::Ref<engine::Transform>>(o->referenceBones_)
                        : std::span<const engine::Ref<engine::Transform>>();
  };
  c.referenceCharacter.root = [weak]() -> const engine::Transform* {
    const auto o = weak.lock();
    if (o == nullptr || o->stopRequested_ || o->referenceBones_.empty() || o->referenceBones_[0] == nullptr) {
      return nullptr;
    }
    return o->referenceBones_[0]->parent().get();
  };
  c.jointEntryCount = [&c](std::int32_t jointType) -> std::size_t {
    if (!c.currentDefinition) return 0;
    const auto slot = c.currentDefinition->GetJointSlot(jointType);
    return slot ? slot->Entries().size() : 0;
  };

  // The four step hooks.
  c.prepareStep = [live](std::int32_t step, std::int32_t clip) {
    if (const auto o = live()) o->PrepareStep(step, clip);
  };
  c.showDefaultObjects = [live] {
    if (const auto o = live()) o->ShowDefaultObjects();
  };
  // The weights section shows while the set-up maps a finger; each options group while it maps
  // a joint of the group's kinds.
  c.setListRows = [live](const DiagramChains& chains) {
    const auto o = live();
    if (o == nullptr) return;
    if (o->jointPanels_->weightsPanel) o->jointPanels_->weightsPanel->RefreshVisibility(&chains);
    if (o->optionsView_ != nullptr) o->optionsView_->UpdateSections(&chains);
  };
  c.setSecondListHints = [live](const std::vector<std::optional<std::string>>& hints) {
    if (const auto o = live()) o->jointPanels_->fingerRows->SetHints(hints);
  };
  // The set-up's messages are the issue list's rows; a flagged one is a problem apply asks about.
  c.setHintRows = [live](const std::vector<JointLabelList::Row>& rows) {
    if (const auto o = live()) o->jointPanels_->ShowIssues(rows);
  };

  BuildDiagrams();
  // Entering a row or a picture's marker hovers its bone everywhere. A picture's marker click
  // shows the bone its row holds, or else waits for a bone for that row as the row's select
  // button does.
  struct Side {
    JointRecordCatalog* list;
    std::vector<MarkerMapPanel*> maps;
    bool fingers;
  };
  for (const Side& side : {Side{panels.bodyRows.get(), {panels.bodyMap.get()}, false},
                           Side{panels.fingerRows.get(), {panels.handMapA.get(), panels.handMapB.get()}, true}}) {
    const bool fingers = side.fingers;
    const auto hover = [live, fingers](std::int32_t row) {
      const auto o = live();
      if (o == nullptr) return;
      if (fingers) {
        o->controller_->HoverSecondRecord(row);
      } else {
        o->controller_->HoverFirstRecord(row);
      }
    };
    side.list->rowHovered.Add(hover);
    for (MarkerMapPanel* map : side.maps) {
      if (map == nullptr) continue;
      map->markerHovered.Add(hover);
      map->markerClicked.Add([live, fingers](std::int32_t row) {
        const auto o = live();
        if (o == nullptr) return;
        const JointRecordCatalog& list = fingers ? *o->jointPanels_->fingerRows : *o->jointPanels_->bodyRows;
        const std::int32_t bone = list.ObjectOfRecord(row);
        if (bone >= 0) {
          o->ShowMarkerBone(bone, fingers ? StudioTexts::kRecordKindSecond : StudioTexts::kRecordKindFirst);
        } else {
          o->PickRow(fingers, row);
        }
      });
    }
  }

  // The set-up follows the lists; the preview follows the body-shape values.
  for (JointRecordCatalog* list : {panels.bodyRows.get(), panels.fingerRows.get()}) {
    list->changed.Add([live] {
      if (const auto o = live()) {
        o->controller_->RebuildJointSetup();
        o->ReadAvatarWorld();
        o->controller_->BuildAvatarOverlays(o->avatarWorld_);
      }
    });
  }
  c.configEditor->SettingsChanged.Add([live] {
    if (const auto o = live()) o->controller_->ApplySettingsToViews();
  });
  // The offset rebuilds the reference's IK, the scale pair refits the reference characters, and a
  // change of the profile selector ends the selection (the guides follow).
  c.configEditor->OffsetChanged.Add([live] {
    if (const auto o = live()) o->controller_->RebuildReferenceIk();
  });
  c.configEditor->ScaleChanged.Add([live] {
    if (const auto o = live()) o->controller_->FitReferenceCharacters();
  });
  c.configEditor->SelectorChanged.Add([live] {
    if (const auto o = live()) o->controller_->ClearSelectionAndRefresh();
  });
  BuildOverlays();
  c.RebuildJointSetup();
  ReadAvatarWorld();
  c.BuildAvatarOverlays(avatarWorld_);
}

bool StudioOpening::BuildReferenceFigure() {
  if (referenceObjectA_ != nullptr) return true;
  ClipSet* clips = options_.clipSet.get();
  if (clips == nullptr || controller_ == nullptr || !clips->IsAvailable(kBodyClip)) return false;
  const engine::Ref<engine::GameObject> characterTemplate = clips->CharacterTemplate();
  if (characterTemplate == nullptr) return false;
  TakeDetails rig = clips->GetRigDescription(kBodyClip);
  referenceObjectA_ = std::make_unique<SceneCharacterObject>(characterTemplate, rig, *jointView_);
  referenceObjectB_ = std::make_unique<SceneCharacterObject>(characterTemplate, rig, *previewView_);
  StudioController& c = *controller_;
  c.referenceObjectA = referenceObjectA_.get();
  c.referenceObjectB = referenceObjectB_.get();
  c.referenceRigPoints = rig.GetPointList();
  // The reference bones are the clip character's own, in bone order.
  ReadClipBones(kBodyClip, referenceBones_);
  if (overlayLines_ != nullptr) {
    overlayLines_->AddReferenceSets({referenceObjectA_->RootParent(), referenceObjectB_->RootParent(),
                                     clips->GetInstanceTransform(kBodyClip)});
  }
  return true;
}

void StudioOpening::ReadClipBones(std::int32_t clip, std::vector<engine::Ref<engine::Transform>>& bones) {
  bones.clear();
  ClipSet* clips = options_.clipSet.get();
  if (clips == nullptr || !clips->IsAvailable(clip)) return;
  if (const CharacterParts& character = clips->GetCharacter(clip); character.Pose != nullptr) {
    for (const BoneHandle& bone : character.Pose->Bones()) bones.push_back(bone.Transform());
  }
}

void StudioOpening::RebuildClipIk(std::int32_t clip, float offset) {
  ClipSet* clips = options_.clipSet.get();
  if (clips == nullptr || !clips->IsAvailable(clip)) return;
  const CharacterParts& character = clips->GetCharacter(clip);
  if (character.Object == nullptr) return;
  const engine::Ref<IkRig> rig = character.Object->GetComponentInChildren<IkRig>(true);
  if (rig == nullptr) return;
  try {
    rig->RebuildWithScale(offset);
  } catch (const std::exception& e) {
    // A rig that was never built keeps its state; the preview goes on without the new offset.
    engine::Debug::LogException(e);
  }
}

void StudioOpening::ReadAvatarWorld() {
  avatarWorld_.clear();
  if (previewView_ == nullptr) return;
  for (const engine::Ref<engine::Transform>& joint : previewView_->GetAvatarJoints()) {
    avatarWorld_.push_back(joint != nullptr ? joint->localToWorldMatrix() : engine::Matrix4x4::identity);
  }
}

void StudioOpening::DrawAvatarOverlays(bool hold) {
  if (controller_ == nullptr || overlayLines_ == nullptr || stopRequested_ || previewView_ == nullptr) return;
  const engine::Ref<engine::Transform>& root = previewView_->AvatarRoot();
  if (root == nullptr) return;
  StudioController& c = *controller_;
  ReadAvatarWorld();
  const engine::Matrix4x4 rootInverse = root->worldToLocalMatrix();
  using S = StudioOverlayLines;
  const auto draw = [this](std::size_t set, std::size_t count) {
    overlayLines_->DrawSet(set, std::span<const std::vector<engine::Vector3>>(avatarLines_.data(), count));
  };
  if (!c.avatarChains.empty()) {
    draw(S::kAvatarChainSet, StudioController::DrawChains(avatarLines_, avatarWorld_, rootInverse, c.avatarChains));
    const std::size_t markers =
        c.avatarMarkerPair.has_value()
            ? StudioController::DrawJointMarkers(avatarLines_, avatarWorld_, rootInverse, *c.avatarMarkerPair,
                                                 StudioController::kMarkerLength)
            : 0;
    draw(S::kAvatarMarkerSet, markers);
    if (!hold) c.UpdateMarkerPair(avatarWorld_);
  }
  if (!c.avatarLayerA.empty()) {
    draw(S::kAvatarLayerASet, StudioController::DrawLayerA(avatarLines_, avatarWorld_, rootInverse, c.avatarLayerA));
  }
  if (!c.avatarLayerB.empty() && c.avatarMarkerPair.has_value()) {
    draw(S::kAvatarLayerBSet, StudioController::DrawLayerB(avatarLines_, avatarWorld_, rootInverse, c.avatarLayerB));
  }
  draw(S::kAvatarLayerCSet, StudioController::DrawLayerC(avatarLines_, avatarWorld_, rootInverse, c.avatarChains));
}

void StudioOpening::BuildOverlays() {
  const MainStudioPanel::Settings colours;
  overlayLines_ = std::make_unique<StudioOverlayLines>(jointView_, previewView_, colours.overlayColorA,
                                                       colours.overlayColorB, colours.overlayColorC);
  const std::weak_ptr<StudioOpening> weak = weak_from_this();
  // The sets of an opening being torn down are already gone (or about to be): nothing reaches them.
  const auto lines = [weak]() -> StudioOverlayLines* {
    const auto opening = weak.lock();
    return opening != nullptr && !opening->stopRequested_ ? opening->overlayLines_.get() : nullptr;
  };
  controller_->showOverlays = [lines](const OverlayVisibility& visibility) {
    if (auto* sets = lines()) sets->Show(visibility);
  };
  controller_->drawOverlay = [lines](StudioController::OverlayRole role,
                                     std::span<const std::vector<engine::Vector3>> polylines,
                                     StudioController::OverlayWidth width) {
    if (auto* sets = lines()) sets->DrawRole(role, polylines, width.byObjectScale, width.factor);
  };
  // The lines are in each view's avatar root space, over its avatar's bones.
  const auto character = [weak](bool joint) {
    StudioController::OverlayCharacter c;
    c.bones = [weak, joint]() -> std::span<const engine::Ref<engine::Transform>> {
      const auto opening = weak.lock();
      if (opening == nullptr) return {};
      const auto& view = joint ? opening->jointView_ : opening->previewView_;
      return view != nullptr ? std::span<const engine::Ref<engine::Transform>>(view->GetAvatarJoints())
                             : std::span<const engine::Ref<engine::Transform>>();
    };
    c.root = [weak, joint]() -> const engine::Transform* {
      const auto opening = weak.lock();
      if (opening == nullptr || opening->stopRequested_) return nullptr;
      const auto& view = joint ? opening->jointView_ : opening->previewView_;
      return view != nullptr ? view->AvatarRoot().get() : nullptr;
    };
    return c;
  };
  controller_->mainCharacter = character(true);
  controller_->previewCharacter = character(false);
  controller_->drawTrailLines = [lines](std::span<const std::vector<engine::Vector3>> mainTrails,
                                        std::span<const std::vector<engine::Vector3>> referenceTrails) {
    if (auto* sets = lines()) sets->DrawTrails(mainTrails, referenceTrails);
  };
}

ConfigEditorModel* StudioOpening::Editor() const {
  return configPanel_ != nullptr ? &configPanel_->Model() : editor_.get();
}

void StudioOpening::BuildDiagrams() {
  namespace N = StudioEditorNames;
  const MainStudioPanel::Settings settings = LoadDiagramSettings();
  const std::vector<std::string>& names = jointPanels_->bodyRows->BoneNames();
  engine::VisualElement* pictures[3] = {
      &ui::ElementQuery::Require(ui::ElementQuery::Require(*root_, N::kBodyMapHost), N::kBodyPicture),
      &ui::ElementQuery::Require(ui::ElementQuery::Require(*root_, N::kHandMapHostA), N::kHandPicture),
      &ui::ElementQuery::Require(ui::ElementQuery::Require(*root_, N::kHandMapHostB), N::kHandPicture)};
  const std::weak_ptr<StudioOpening> weak = weak_from_this();
  for (int kind = 0; kind < 3; ++kind) {
    auto& diagram = diagrams_[static_cast<std::size_t>(kind)];
    diagram = std::make_unique<PropertyRowsPanel>(*pictures[kind], kind, settings, names);
    const char* recordKind = kind == 0 ? StudioTexts::kRecordKindFirst : StudioTexts::kRecordKindSecond;
    // A marker's events reach a live opening only; the hover is not latched, so the per-frame poll
    // keeps it while the pointer stays on the marker.
    diagram->MarkerHovered.Add([weak](std::int32_t bone) {
      const auto o = weak.lock();
      if (o == nullptr || o->stopRequested_) return;
      // A bone the joint view's avatar lacks hovers nothing.
      const auto bones = static_cast<std::int32_t>(o->jointView_->GetAvatarJoints().size());
      o->controller_->HoverObject(bone < bones ? bone : -1, false);
    });
    diagram->MarkerClicked.Add([weak, recordKind](std::int32_t bone) {
      if (const auto o = weak.lock(); o != nullptr && !o->stopRequested_) o->ShowMarkerBone(bone, recordKind);
    });
    // The set-up draws no free slots, so a slot marker always holds a bone: it is shown as a joint
    // marker's is.
    diagram->SlotClicked.Add([weak, recordKind](JointSetupSlot slot, engine::VisualElement*) {
      if (const auto o = weak.lock(); o != nullptr && !o->stopRequested_ && slot.objectId >= 0) {
        o->ShowMarkerBone(slot.objectId, recordKind);
      }
    });
    controller_->diagrams[static_cast<std::size_t>(kind)] = diagram.get();
    controller_->diagramPanels[static_cast<std::size_t>(kind)] = diagram.get();
  }
}

void StudioOpening::ShowMarkerBone(std::int32_t bone, const char* recordKind) {
  // A marker of a bone the joint view's avatar lacks (a definition made for another avatar) is
  // left alone: it has nothing to show.
  if (bone >= static_cast<std::int32_t>(jointView_->GetAvatarJoints().size())) return;
  // Reported and framed (a marker without a bone ends the selection), then selected in the view.
  controller_->ActivateObject(bone, recordKind, StudioTexts::kFromDiagram);
  if (bone >= 0) controller_->SelectObject(bone);
}

void StudioOpening::DetachDiagrams() {
  for (const auto& diagram : diagrams_) {
    if (diagram != nullptr) diagram->Unbind();
  }
}

PropertyRowsPanel* StudioOpening::Diagram(int kind) const {
  return kind >= 0 && kind < 3 ? diagrams_[static_cast<std::size_t>(kind)].get() : nullptr;
}

void StudioOpening::SyncSelection() {
  if (jointView_ == nullptr) return;
  if (controller_ != nullptr) {
    controller_->PollHover();
  } else {
    jointView_->SetHoveredBone(jointView_->PickHoveredBone());
  }
}

// A bone selected in the view, or a row waiting for a bone.
bool StudioOpening::SelectionActive() const {
  return (jointView_ != nullptr && jointView_->SelectedBone() >= 0) || pickedRow_ >= 0;
}

void StudioOpening::ClearSelection() {
  if (jointView_ != nullptr) jointView_->SelectBone(-1);
  if (boneList_ != nullptr) boneList_->SetSelected(-1);
  if (pickedRow_ >= 0) PickRow(pickedFingers_, pickedRow_);  // the same row again lets go of it
  if (controller_ != nullptr) controller_->ClearPick();
}

void StudioOpening::PrepareStep(std::int32_t step, std::int32_t clip) {
  if (clip != 0 && IsClipAvailable(clip)) {
    // The preview's avatar follows the step's clip character: its solver reads that rig, and the
    // set-up is bound again over it before the next clip frame.
    // A character that cannot drive it leaves the preview unsolved (logged); the step still shows.
    try {
      options_.clipSet->BindCharacter(clip, [this](const CharacterParts& character) {
        const engine::Ref<AvatarModel> model =
            character.Object != nullptr ? character.Object->GetComponentInChildren<AvatarModel>(true) : nullptr;
        if (model == nullptr) throw ArgumentMissingError("the clip character has no avatar model to drive the preview");
        previewView_->BindAvatar(*model);
      });
    } catch (const std::exception& error) {
      engine::Debug::LogError(std::string(StudioViewTexts::kPreviewFailed) + error.what());
    }
    setupPending_ = true;
    SampleClip(clip, 0.0f);
  }
  previewView_->PoseFromLocalMatrices(controller_->localMatrices);
  if (step == PlaybackLoop::kAvatarTab && IsClipAvailable(kBodyClip)) {
    controller_->CopyReferencePose(jointView_->GetAvatarJoints());
  }
}

void StudioOpening::ShowDefaultObjects() {
  jointView_->ShowDefaultObjects();
  previewView_->ShowDefaultObjects();
}

// Pending while a list, weight or option-flag change waits (the opening's flag) or the state object
// asks for a binding (a body-shape edit with no bound copy to write into).
bool StudioOpening::SetupPending() const {
  return setupPending_ || (controller_ != nullptr && controller_->previewDirty);
}

void StudioOpening::SetSetupPending(bool pending) {
  setupPending_ = pending;
  if (controller_ != nullptr) controller_->previewDirty = pending;
}

bool StudioOpening::RebuildSolverSetup() {
  if (previewView_ == nullptr || controller_ == nullptr) return false;
  const std::shared_ptr<SolverWeightsPanel>& weights = jointPanels_->weightsPanel;
  previewFailed_ = false;
  bool bound = false;
  try {
    // A working copy of the set-up the lists describe, with copied options, the weights and the
    // body shape: the live definition changes only on apply.
    bound = controller_->ApplyOptionsToReference([weights](SolverDataC& data) {
      if (weights) weights->ApplyTo(&data);
    });
    if (!bound) engine::Debug::LogError(std::string(StudioViewTexts::kPreviewFailed) + StudioViewTexts::kPreviewNotBound);
  } catch (const std::exception& error) {
    // A set-up the solver refuses leaves the preview unsolved; the loop goes on.
    engine::Debug::LogError(std::string(StudioViewTexts::kPreviewFailed) + error.what());
  }
  if (bound) {
    // The bound set-up is the one the avatar overlays follow.
    ReadAvatarWorld();
    controller_->BuildAvatarOverlays(avatarWorld_);
  }
  if (!bound) {
    if (const auto* source = dynamic_cast<const SkeletonDefinitionA*>(options_.descriptor->definition.get())) {
      previewView_->ApplyLocalMatrices(source->BoneLocalMatrices());
    }
  }
  return bound;
}

void StudioOpening::MirrorAvatarPose() {
  if (controller_ != nullptr) controller_->CopyReferencePose(jointView_->GetAvatarJoints());
}

bool StudioOpening::IsCharacterView() {
  return controller_ != nullptr && !stopRequested_ && activeTab_ == PlaybackLoop::kAvatarTab &&
         referenceObjectA_ != nullptr && controller_->AreGuidesShown();
}

void StudioOpening::DrawClipCharacter(std::int32_t entry) {
  if (controller_ == nullptr || stopRequested_) return;
  if (options_.clipSet != nullptr && options_.clipSet->IsAvailable(entry)) {
    const CharacterParts& character = options_.clipSet->GetCharacter(entry);
    if (character.Pose != nullptr) {
      for (SceneCharacterObject* object : {referenceObjectA_.get(), referenceObjectB_.get()}) {
        if (object != nullptr) object->CopyRotationsFrom(character);
      }
    }
  }
  controller_->FollowReferencePose();
}

void StudioOpening::DrawReferenceFigure() {
  if (controller_ != nullptr && overlayLines_ != nullptr && !stopRequested_) controller_->DrawReferenceFigure();
}

void StudioOpening::RecordTrails() {
  if (controller_ != nullptr && overlayLines_ != nullptr && !stopRequested_) controller_->FollowPlayback();
}

}  // namespace appweave
