/*
 * Creates the coroutines that open an avatar in the studio, and passes import steps on to
 * StudioImportRoutines. Both item routines end in Open, which refuses early, or else records the
 * request and opening, shows the screen's element, waits for the main routine and hides the
 * element again. The state lies in Shared, which a running Open co-owns, so it does not depend on
 * the object that created it.
 */
#include "app/ui/studio/StudioOpenRoutines.h"

#include <utility>

#include "app/core/ItemHandlerSet.h"
#include "app/ui/framework/UiPanelBase.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/ui/Panel.h"

namespace appweave {

// The opening is held weakly, so this record does not prolong its life; the request is held
// strongly and stays readable after the opening is gone.
struct StudioOpenRoutines::Shared {
  ScreenSource screen;
  std::shared_ptr<StudioImportScreen> import;
  std::weak_ptr<StudioOpening> last;
  std::shared_ptr<StudioOpenRequest> lastRequest;
};

namespace {

// An empty coroutine, for callers that have already done their work but must return a routine.
engine::IEnumerator Finished() { co_return; }

}  // namespace

StudioOpenRoutines::StudioOpenRoutines(ScreenSource screen, std::function<void()> hideOverlay)
    : StudioOpenRoutines(std::move(screen), StudioImportScreen{{}, std::move(hideOverlay), {}}) {}

StudioOpenRoutines::StudioOpenRoutines(ScreenSource screen, StudioImportScreen import)
    : shared_(std::make_shared<Shared>()) {
  shared_->screen = std::move(screen);
  shared_->import = std::make_shared<StudioImportScreen>(std::move(import));
}

// Also null once the last opening has been freed, not just before the first.
std::shared_ptr<StudioOpening> StudioOpenRoutines::LastOpening() const { return shared_->last.lock(); }

std::shared_ptr<StudioOpenRequest> StudioOpenRoutines::LastRequest() const { return shared_->lastRequest; }

engine::IEnumerator StudioOpenRoutines::CreatePathRoutine(const std::string& text) {
  return StudioImportRoutines::Started(shared_->import, text);
}

engine::IEnumerator StudioOpenRoutines::CreateOverlayHideRoutine() {
  // Hides the overlay during the call itself; the returned routine does nothing more.
  if (shared_->import->hideOverlay) shared_->import->hideOverlay();
  return Finished();
}

engine::IEnumerator StudioOpenRoutines::CreatePairsRoutine(std::vector<NamePair> pairs, std::int32_t count,
                                                           std::function<void()> onDone) {
  return StudioImportRoutines::Refused(shared_->import, std::move(pairs), count, std::move(onDone));
}

engine::IEnumerator StudioOpenRoutines::CreateItemAfterImportRoutine(const std::shared_ptr<AvatarDescriptor>& item,
                                                                     const std::shared_ptr<ItemHandlerSet>& set) {
  return Open(shared_, item, set, false, std::nullopt, true);
}

engine::IEnumerator StudioOpenRoutines::CreateMainInitRoutine(const std::shared_ptr<AvatarDescriptor>& item,
                                                              const std::shared_ptr<ItemHandlerSet>& set,
                                                              std::int32_t mode, const std::string& data) {
  return Open(shared_, item, set, mode != 0, data.empty() ? std::nullopt : std::optional<std::string>(data), false);
}

// The parameters are taken by value because the coroutine outlives the call, and references to the
// caller's arguments would dangle after the first suspension. The handler set is weak, so a long
// opening does not keep it alive.
engine::IEnumerator StudioOpenRoutines::Open(std::shared_ptr<Shared> shared, std::shared_ptr<AvatarDescriptor> item,
                                             std::weak_ptr<ItemHandlerSet> set, bool editMode,
                                             std::optional<std::string> secondaryName, bool hideOverlayFirst) {
  // Comes before the checks, so the overlay goes away even when nothing can be opened.
  if (hideOverlayFirst && shared->import->hideOverlay) shared->import->hideOverlay();
  if (item == nullptr) {
    engine::Debug::LogWarning("studio: there is no avatar to open");
    co_return;
  }
  // An opening that is freed or already closed does not block a new one.
  if (const auto running = shared->last.lock(); running != nullptr && !running->IsClosed()) {
    engine::Debug::LogWarning("studio: \"" + item->Name + "\" is not opened: the studio is already open");
    co_return;
  }
  std::optional<Screen> screen = shared->screen ? shared->screen() : std::nullopt;
  if (!screen || !screen->host || screen->root == nullptr) {
    engine::Debug::LogWarning("studio: \"" + item->Name + "\" is not opened: there is no studio screen");
    co_return;
  }
  StudioOpeningOptions options = std::move(screen->options);
  options.descriptor = item;
  options.request = std::make_shared<StudioOpenRequest>();
  options.editMode = editMode;
  options.secondaryName = std::move(secondaryName);
  // Must be read before options is moved into the opening below.
  shared->lastRequest = options.request;
  auto opening = std::make_shared<StudioOpening>(screen->host, screen->root, std::move(options));
  // Set before the wait, so a routine started meanwhile finds this opening and refuses.
  shared->last = opening;
  // Reached only when an opening was made; a refused one leaves the flag alone.
  if (const auto live = set.lock()) live->applied = true;
  // Weak, because the element may disappear while the studio is open; hiding is then skipped.
  std::weak_ptr<engine::VisualElement> shown;
  if (screen->shown != nullptr) {
    shown = screen->shown->weak_from_this();
    ui::UiPanelBase::Show(*screen->shown);
  }
  // Releases the screen's references, so this frame does not hold them throughout the wait.
  screen.reset();
  engine::IEnumerator main = StudioOpening::MainInitRoutine(opening);
  co_yield main;
  if (const auto element = shown.lock()) ui::UiPanelBase::Hide(*element);
}

bool StudioOpenRoutines::PointerOver(const engine::VisualElement& element) {
  engine::Panel* panel = element.panel();
  if (panel == nullptr) return false;
  const engine::Vector3 mouse = engine::Input::mousePosition();
  // Starts at the element the panel picks under the pointer and climbs its parents. Something
  // unrelated lying on top therefore gives false, even inside the element's bounds.
  for (const engine::VisualElement* e = panel->Pick(panel->ScreenToPanel(engine::Vector2(mouse.x, mouse.y)));
       e != nullptr; e = e->parent()) {
    if (e == &element) return true;
  }
  return false;
}

float StudioOpenRoutines::PanelScale(const engine::VisualElement& element) {
  const engine::Panel* panel = element.panel();
  return panel != nullptr ? panel->scale() : 1.0f;
}

}  // namespace appweave
