#include "app/ui/studio/MainInitRoutine.h"

#include <exception>
#include <utility>

#include "app/foundation/Errors.h"
#include "app/solver_gen1/SkeletonDefinitionA.h"
#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/studio/StudioViewTexts.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/base/WaitUntil.h"

namespace appweave {

namespace {

namespace T = StudioViewTexts;

SkeletonOptions* OptionsOf(const AvatarDescriptor& descriptor) {
  auto* definition = dynamic_cast<SkeletonDefinitionA*>(descriptor.definition.get());
  return definition != nullptr ? &definition->OptionsA() : nullptr;
}

template <class E>
E* Find(engine::VisualElement& root, const char* name) {
  E* element = dynamic_cast<E*>(root.Q(name));
  if (element == nullptr) throw ArgumentMissingError(std::string("the studio has no element named ") + name);
  return element;
}

// Runs one tear-down step; a failure is logged and the next step still runs.
template <class Step>
void Guarded(Step&& step) {
  try {
    step();
  } catch (const std::exception& error) {
    engine::Debug::LogError(std::string(T::kTearDownFailed) + error.what());
  }
}

}  // namespace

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

void StudioOpening::Start() {
  if (options_.descriptor == nullptr) throw ArgumentMissingError("the studio needs an avatar");
  title_ = Find<engine::Label>(*root_, T::kTitle);
  heading_ = Find<engine::Label>(*root_, T::kHeading);
  apply_ = Find<engine::Button>(*root_, T::kApplyButton);
  cancel_ = Find<engine::Button>(*root_, T::kCancelButton);
  clipMessage_ = Find<engine::Label>(*root_, T::kClipMessage);
  const std::size_t mode = options_.secondaryName ? 0 : (options_.editMode ? 1 : 2);
  const std::string& name = options_.descriptor->Name;
  title_->SetText(options_.secondaryName ? name + T::kTitleSeparator1 + *options_.secondaryName + T::kTitleSeparator2
                                         : name);
  apply_->SetText(T::kApplyCaptions[mode]);
  heading_->SetText(T::kHeadings[mode]);
  busyElement_ = root_->ClassListContains(T::kBusyHostClass) ? root_.get() : root_->Q({}, T::kBusyHostClass);
  if (busyElement_ != nullptr) busyElement_->AddToClassList(T::kBusyClass);
  ui::UiPanelBase::Hide(*clipMessage_);
  // The previews solve with the first generation while the studio is open.
  savedFlags_ = ReadFlags(*options_.descriptor);
  flagsSaved_ = true;
  WriteFlags(*options_.descriptor, AlignmentFlags{true, true, true});
}

void StudioOpening::BuildViews() {
  auto* jointElement = Find<engine::VisualElement>(*root_, T::kJointView);
  auto* previewElement = Find<engine::VisualElement>(*root_, T::kPreviewView);
  jointView_ = std::make_shared<StudioViewportCamera>();
  previewView_ = std::make_shared<StudioViewportCamera>();
  const auto setup = [&](StudioViewportCamera& view, engine::VisualElement& element, std::int32_t slot) {
    if (options_.buildAvatar) {
      view.SetupWithAvatar(options_.buildAvatar(slot), element, options_.pixelScale, options_.pointerOver, slot,
                           slot == 0);
    } else {
      view.Setup(options_.descriptor, element, options_.pixelScale, options_.pointerOver, slot, slot == 0);
    }
  };
  setup(*jointView_, *jointElement, 0);
  setup(*previewView_, *previewElement, 1);
  previewView_->SetActive(false);
}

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
  opening->host_->StartCoroutine(PlaybackLoop::Run(std::weak_ptr<PlaybackLoopHost>(opening)));
  opening->applyClick_ = opening->apply_->clickable().AddClicked([weak] {
    if (const auto live = weak.lock()) live->Choose(Choice::Apply);
  });
  opening->cancelClick_ = opening->cancel_->clickable().AddClicked([weak] {
    if (const auto live = weak.lock()) live->Choose(Choice::Cancel);
  });
  if (opening->busyElement_ != nullptr) opening->busyElement_->RemoveFromClassList(T::kBusyClass);
  opening->open_ = true;

  StudioOpening* waiting = opening.get();
  const engine::WaitUntil chosen{[waiting] { return waiting->choice_ != Choice::None; }};
  co_yield chosen;
  opening->Close();
}

void StudioOpening::Choose(Choice choice) {
  if (open_ && choice_ == Choice::None) choice_ = choice;
}

void StudioOpening::Abort() {
  if (closed_) return;
  choice_ = Choice::Cancel;
  Close();
}

void StudioOpening::Close() {
  TearDown();
  if (choice_ == Choice::Cancel) {
    Guarded([&] { WriteFlags(*options_.descriptor, savedFlags_); });
  } else if (choice_ == Choice::Apply) {
    // Written back first: a request marked applied always has its set-up.
    if (options_.writeBack) options_.writeBack();
    if (options_.request != nullptr) options_.request->applied = true;
  }
  closed_ = true;
}

void StudioOpening::FailOpening(const std::string& why) {
  engine::Debug::LogError(std::string(T::kOpeningFailed) + why);
  TearDown();
  if (flagsSaved_) Guarded([&] { WriteFlags(*options_.descriptor, savedFlags_); });
  closed_ = true;
}

void StudioOpening::TearDown() {
  open_ = false;
  stopRequested_ = true;
  Guarded([&] {
    if (jointView_ != nullptr) jointView_->Dispose();
  });
  Guarded([&] {
    if (previewView_ != nullptr) previewView_->Dispose();
  });
  Guarded([&] {
    if (options_.clipSet != nullptr) options_.clipSet->DestroyInstances();
  });
  Guarded([&] {
    if (apply_ != nullptr && applyClick_ != 0) apply_->clickable().RemoveClicked(applyClick_);
    if (cancel_ != nullptr && cancelClick_ != 0) cancel_->clickable().RemoveClicked(cancelClick_);
    applyClick_ = cancelClick_ = 0;
  });
  Guarded([&] {
    if (busyElement_ != nullptr) busyElement_->RemoveFromClassList(T::kBusyClass);
  });
  host_ = nullptr;
}

void StudioOpening::SyncSelection() {
  if (jointView_ == nullptr) return;
  jointView_->SetHoveredBone(jointView_->PickHoveredBone());
}

bool StudioOpening::SelectionActive() const { return jointView_ != nullptr && jointView_->SelectedBone() >= 0; }

void StudioOpening::ClearSelection() {
  if (jointView_ != nullptr) jointView_->SelectBone(-1);
}

bool StudioOpening::IsClipAvailable(std::int32_t entry) {
  return options_.clipSet != nullptr && options_.clipSet->IsAvailable(entry);
}

float StudioOpening::ClipDuration(std::int32_t entry) {
  return options_.clipSet != nullptr ? options_.clipSet->GetDuration(entry) : 0.0f;
}

void StudioOpening::SampleClip(std::int32_t entry, float time) {
  if (options_.clipSet != nullptr) options_.clipSet->SamplePose(entry, time);
}

std::string StudioOpening::ClipLoadError(std::int32_t entry) {
  if (options_.clipSet == nullptr) return {};
  return options_.clipSet->GetLoadError(entry).value_or(std::string());
}

void StudioOpening::RefreshOverlays() {
  if (jointView_ != nullptr) jointView_->RequestRepaint();
}

bool StudioOpening::SolveAvatar(bool avatarTab, float dt) {
  return previewView_ != nullptr && previewView_->SolveAvatar(avatarTab, dt);
}

void StudioOpening::ShowClipMessage(const std::string& text, bool shown) {
  if (clipMessage_ == nullptr) return;
  clipMessage_->SetText(text);
  ui::UiPanelBase::SetShown(shown, *clipMessage_);
}

}  // namespace appweave
