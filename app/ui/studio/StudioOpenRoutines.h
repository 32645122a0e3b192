// `StudioOpenRoutines`: the studio's opening routines behind the studio panel's handler sets. An
// item handler's routine opens the avatar in the studio (edit mode, the set's data as the title's
// second name) and ends once the studio has closed; an import's item routine hides the import
// overlay first and opens the avatar guided. Each opening runs on the screen its source gives at
// that moment (the component that runs its coroutines, the editor's root, the element shown while
// it is open and the options of that screen); without a screen the routine logs and ends. A path's
// routine shows the import overlay with the file's name, a pairs' routine ends an import with the
// files the loader refused (StudioImportRoutines), both on the import screen given here. One
// opening at a time: a routine started while one is open logs and ends.
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/ui/studio/MainInitRoutine.h"
#include "app/ui/studio/StudioImportRoutines.h"
#include "app/ui/studio/StudioViewportCamera.h"
#include "app/ui/studio/seams/StudioRoutines.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/ui/VisualElement.h"

namespace appweave {

class StudioOpenRoutines final : public StudioRoutines {
 public:
  struct Screen {
    engine::Ref<engine::MonoBehaviour> host;        // runs the opening's coroutines
    std::shared_ptr<engine::VisualElement> root;    // the editor's root
    engine::VisualElement* shown = nullptr;         // shown while open, hidden after (may be null)
    // The screen's options; the avatar, the request, the mode and the second name are the routine's.
    StudioOpeningOptions options;
  };
  using ScreenSource = std::function<std::optional<Screen>()>;

  // hideOverlay hides the import overlay (may be empty); the import shows nothing else.
  explicit StudioOpenRoutines(ScreenSource screen, std::function<void()> hideOverlay = {});
  StudioOpenRoutines(ScreenSource screen, StudioImportScreen import);

  engine::IEnumerator CreatePathRoutine(const std::string& text) override;
  engine::IEnumerator CreateOverlayHideRoutine() override;
  engine::IEnumerator CreatePairsRoutine(std::vector<NamePair> pairs, std::int32_t count,
                                         std::function<void()> onDone) override;
  engine::IEnumerator CreateItemAfterImportRoutine(const std::shared_ptr<AvatarDescriptor>& item,
                                                   const std::shared_ptr<ItemHandlerSet>& set) override;
  // mode 0 opens guided, any other for editing; a non-empty data is the title's second name.
  engine::IEnumerator CreateMainInitRoutine(const std::shared_ptr<AvatarDescriptor>& item,
                                            const std::shared_ptr<ItemHandlerSet>& set, std::int32_t mode,
                                            const std::string& data) override;

  // The opening last started and its request (null before the first).
  std::shared_ptr<StudioOpening> LastOpening() const;
  std::shared_ptr<StudioOpenRequest> LastRequest() const;

  // Whether the pointer is over an element: the element or one of its children is what its panel
  // shows under the pointer.
  static bool PointerOver(const engine::VisualElement& element);
  // The scale of the panel showing the element (1 when it is in none).
  static float PanelScale(const engine::VisualElement& element);

 private:
  struct Shared;
  static engine::IEnumerator Open(std::shared_ptr<Shared> shared, std::shared_ptr<AvatarDescriptor> item,
                                  std::weak_ptr<ItemHandlerSet> set, bool editMode,
                                  std::optional<std::string> secondaryName, bool hideOverlayFirst);

  std::shared_ptr<Shared> shared_;
};

}  // namespace appweave
