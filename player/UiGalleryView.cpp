#include "player/UiGalleryView.h"

#include <array>
#include <string>
#include <vector>

#include "app/ui/framework/FrameworkElements.h"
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

constexpr std::array<const char*, 6> kListItems = {"Walk", "Run", "Jump", "Turn", "Wave", "Sit"};

}  // namespace

void UiGalleryView::Awake() {
  RegisterFrameworkElements();
  panel_ = std::make_unique<engine::Panel>();
  screenWidth_ = engine::Screen::width();
  screenHeight_ = engine::Screen::height();
  panel_->SetScreenSize(screenWidth_, screenHeight_);
  LoadUiDocument(kDocumentPath)->CloneTree(panel_->visualTree());
  FillLists();
  BindStudioControls();
}

void UiGalleryView::BindStudioControls() {
  engine::VisualElement& root = panel_->visualTree();
  if (root.Q("gallery-playback") == nullptr) return;
  playbackBar_ = std::make_unique<ui::PlaybackBar>(root);
  playbackBar_->SetPosition(0.35f);
  bindingOwner_ = gameObject()->AddComponent<GalleryBindingOwner>();
  bindingOwner_->SetEnabled(false);
  optionsView_ = std::make_unique<ui::SkeletonOptionsView>();
  optionsView_->Build(*root.Q("gallery-options"), SkeletonOptions(), *bindingOwner_);
  ui::SkeletonOptionsView::JointMap joints;
  for (const std::int32_t type : {1, 2, 4, 5, 7}) joints[type] = {JointMapEntry{}};
  optionsView_->UpdateSections(&joints);
  profile_.shape = std::make_shared<GalleryChainLengths>();
  rangeGraph_ = std::make_unique<ui::RangeGraphControl>(*root.Q("gallery-range-front"), *root.Q("gallery-range-side"));
  rangeGraph_->SetSource(&profile_);
  StartCoroutine(rangeGraph_->CreateRoutine());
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
  rangeGraph_.reset();
  optionsView_.reset();
  playbackBar_.reset();
  rowList_.reset();
  panel_.reset();
}

}  // namespace appweave::player
