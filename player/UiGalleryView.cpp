#include "player/UiGalleryView.h"

#include <array>
#include <string>
#include <vector>

#include "app/ik/ProfilePresets.h"
#include "app/pose/SolverDataC.h"
#include "app/ui/framework/FrameworkElements.h"
#include "app/ui/framework/UiTexts.h"
#include "app/ui/studio/DiagramAnchorTables.h"
#include "app/ui/studio/DiagramPictures.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/core/Resources.h"
#include "platform/engine/base/Screen.h"
#include "platform/engine/ui/ListView.h"
#include "platform/engine/ui/ScrollView.h"
#include "platform/engine/ui/TextElement.h"

namespace appweave::player {

namespace {

// The owner of the gallery profile: the preset chain's reference and upper lengths.
class GalleryChainLengths final : public IChainPassData {
 public:
  engine::Vector2 Pair() const override { return IStageKinematics::kPresetPair; }
};

class GalleryBindingOwner final : public ui::UiPanelBase {};

// The row list's look: row height, guide width, indent per level and the guides' colour.
RowListStyle GalleryRowStyle() { return RowListStyle{22.0f, 2.0f, 12.0f, engine::Color(0.75f, 0.75f, 0.75f, 1)}; }

// A humanoid's joint set-up as the diagrams take it: entries per joint type (3 trunk, 6 neck and
// head, 1 and 2 legs, 4 and 5 arms, 7 to 16 the fingers), node numbers counted in that order.
DiagramChains GalleryHumanoidChains(std::vector<std::string>& names) {
  constexpr std::array<std::pair<std::int32_t, int>, 16> kLengths = {{
      {3, 4}, {6, 2}, {1, 4}, {2, 4}, {4, 4}, {5, 4}, {7, 3}, {8, 3}, {9, 3}, {10, 3}, {11, 3},
      {12, 3}, {13, 3}, {14, 3}, {15, 3}, {16, 3}}};
  DiagramChains chains;
  for (const auto& [type, length] : kLengths) {
    for (int i = 0; i < length; ++i) {
      JointMapEntry entry;
      entry.nodeIndex = static_cast<std::int32_t>(names.size());
      chains[type].push_back(entry);
      names.push_back("joint " + std::to_string(type) + "." + std::to_string(i + 1));
    }
  }
  return chains;
}

constexpr std::array<const char*, 6> kListItems = {"Walk", "Run", "Jump", "Turn", "Wave", "Sit"};

}  // namespace

void UiGalleryView::Awake() {
  RegisterFrameworkElements();
  panel_ = std::make_unique<engine::Panel>();
  screenWidth_ = engine::Screen::width();
  screenHeight_ = engine::Screen::height();
  panel_->SetScreenSize(screenWidth_, screenHeight_);
  LoadUiDocument(kDocumentPath)->CloneTree(panel_->visualTree());
  // The bindings' owner: disabled, as the gallery's panel has no document of its own.
  bindingOwner_ = gameObject()->AddComponent<GalleryBindingOwner>();
  bindingOwner_->SetEnabled(false);
  FillLists();
  BindFrameworkControls();
  BindStudioControls();
}

void UiGalleryView::BindFrameworkControls() {
  engine::VisualElement& root = panel_->visualTree();
  if (engine::VisualElement* row = root.Q("gallery-slider-row")) {
    // A range around zero, so that the fill mark shows where the value lies from the low bound.
    ui::UiPanelBase::SliderFieldBinding binding;
    binding.LabelText = "Twist";
    binding.Value = 0.0f;
    binding.Low = -90.0f;
    binding.High = 90.0f;
    binding.Precision = 1.0f;
    const std::weak_ptr<engine::VisualElement> rowRef = row->weak_from_this();
    binding.OnChange = [rowRef](float value) {
      if (const auto bound = rowRef.lock()) ui::UiPanelBase::SetSliderFill(*bound, value);
    };
    bindingOwner_->BindSliderField(*row, binding);
  }
  if (root.Q(std::string(ui::UiTexts::kOnOffBar)) != nullptr) {
    // Its faces follow the settings' options through watchers on this behaviour.
    onOffBar_ = std::make_unique<ui::OnOffButtonBar>(root, *this);
    onOffBar_->HideExtraButton();
    // Nothing plays in the gallery: the playback pair shows its start face alone, as a view's bar
    // does while no take plays (the pair is bound to a take's playback only on a page that has one).
    if (engine::VisualElement* stop = root.Q(std::string(ui::UiTexts::kTwoStateStop))) {
      ui::UiPanelBase::SetShown(false, *stop);
    }
  }
}

void UiGalleryView::BindStudioControls() {
  engine::VisualElement& root = panel_->visualTree();
  if (root.Q("gallery-playback") == nullptr) return;
  playbackBar_ = std::make_unique<ui::PlaybackBar>(root);
  playbackBar_->SetPosition(0.35f);
  optionsView_ = std::make_unique<ui::SkeletonOptionsView>();
  optionsView_->Build(*root.Q("gallery-options"), SkeletonOptions(), *bindingOwner_);
  ui::SkeletonOptionsView::JointMap joints;
  for (const std::int32_t type : {1, 2, 4, 5, 7}) joints[type] = {JointMapEntry{}};
  optionsView_->UpdateSections(&joints);
  profile_.shape = std::make_shared<GalleryChainLengths>();
  rangeGraph_ = std::make_unique<ui::RangeGraphControl>(*root.Q("gallery-range-front"), *root.Q("gallery-range-side"));
  rangeGraph_->SetSource(&profile_);
  StartCoroutine(rangeGraph_->CreateRoutine());
  BindStudioEditor();
}

void UiGalleryView::BindStudioEditor() {
  engine::VisualElement& root = panel_->visualTree();
  if (auto* host = root.Q("gallery-config")) {
    const std::shared_ptr<SolverDataC> data = SolverDataC::CreateDefault();
    configEditor_ = std::make_unique<ConfigEditorPanel>(*host, *data->Profile, *ProfilePresets::CreateAlternate(),
                                                        ConfigOptionValues::From(*data), *bindingOwner_);
    // The gallery's chain lengths stand in for a character's trunk: the shape rows show.
    configEditor_->SetSubjects(&profile_, nullptr, false, false);
    configEditor_->SetActive(true);
  }
  if (root.Q("gallery-diagram-body") == nullptr) return;
  std::string error;
  const auto tables =
      DiagramAnchorTables::Load(engine::Resources::Folder() / DiagramAnchorTables::kDataFile, error);
  if (!tables) {
    engine::Debug::LogError("gallery: no diagram anchors: " + error);
    return;
  }
  MainStudioPanel::Settings settings;
  DiagramPictures::ApplyTo(*tables, settings);
  std::vector<std::string> names;
  const DiagramChains chains = GalleryHumanoidChains(names);
  constexpr std::array<const char*, 3> kHosts = {"gallery-diagram-body", "gallery-diagram-hand-1",
                                                 "gallery-diagram-hand-2"};
  for (int kind = 0; kind < 3; ++kind) {
    auto* host = root.Q(kHosts[static_cast<std::size_t>(kind)]);
    if (host == nullptr) continue;
    auto& diagram = diagrams_[static_cast<std::size_t>(kind)];
    diagram = std::make_unique<PropertyRowsPanel>(*host, kind, settings, names);
    diagram->Show(chains, true, nullptr);
  }
}

void UiGalleryView::FillLists() {
  engine::VisualElement& root = panel_->visualTree();
  if (auto* host = root.Q<engine::ScrollView>("gallery-row-list")) {
    rowList_ = std::make_unique<RowListController>(GalleryRowStyle());
    rowList_->Attach(*host);
    const std::vector<int> parents = {-1, 0, 1, 1, -1, 4};
    rowList_->SetItems({"Hips", "Spine", "Chest", "Neck", "Camera", "Lens"}, parents);
  }
  if (auto* list = root.Q<engine::ListView>("gallery-list")) {
    list->makeItem = [] { return std::make_shared<engine::Label>(); };
    list->bindItem = [](engine::VisualElement& row, int index) {
      static_cast<engine::Label&>(row).SetText(kListItems[static_cast<std::size_t>(index)]);
    };
    list->SetItemCount(static_cast<int>(kListItems.size()));
  }
}

void UiGalleryView::Update() {
  // The panel follows the window (a --screen size or a resize).
  if (engine::Screen::width() == screenWidth_ && engine::Screen::height() == screenHeight_) return;
  screenWidth_ = engine::Screen::width();
  screenHeight_ = engine::Screen::height();
  panel_->SetScreenSize(screenWidth_, screenHeight_);
}

void UiGalleryView::OnDestroy() {
  if (rowList_) rowList_->Detach();
  if (rangeGraph_) rangeGraph_->BeginEdit();
  if (optionsView_) optionsView_->Unbind();
  if (playbackBar_) playbackBar_->Unbind();
  onOffBar_.reset();
  for (auto& diagram : diagrams_) {
    if (diagram) diagram->Unbind();
    diagram.reset();
  }
  configEditor_.reset();
  rangeGraph_.reset();
  optionsView_.reset();
  playbackBar_.reset();
  rowList_.reset();
  panel_.reset();
}

}  // namespace appweave::player
