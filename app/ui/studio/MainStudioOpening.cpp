// The main studio panel's own opening routines: the handler sets open their avatars in the set-up
// editor of the panel's document, shown while the opening runs. The joint maps show blank pictures
// of their sizes (the markers carry the assignments) and the built-in clips pose the panel's
// character template. The close questions show on the panel's own dialog page, and so does the
// question after an import with refused files; the import overlay is the footer's part B.
#include "app/ui/studio/MainStudioOpening.h"

#include <string>
#include <utility>

#include "app/ui/studio/MainStudioPanel.h"
#include "app/ui/studio/StudioDialogPanel.h"
#include "app/ui/studio/StudioTexts.h"
#include "app/ui/studio/data/StudioEditorNames.h"
#include "app/ui/studio/seams/ClipSet.h"
#include "platform/engine/render/Texture2D.h"
#include "platform/engine/ui/TextElement.h"
#include "platform/engine/ui/UIDocument.h"

namespace appweave {
namespace {

constexpr int kBodyPictureWidth = 512;
constexpr int kBodyPictureHeight = 1024;
constexpr int kHandPictureSize = 512;

// The panel's dialog page, over the document's present tree (made on the first opening).
engine::Ref<StudioDialogPanel> PanelDialog(MainStudioPanel& panel, engine::VisualElement& page) {
  engine::Ref<StudioDialogPanel> dialog = panel.GetComponent<StudioDialogPanel>();
  if (!dialog) dialog = panel.gameObject()->AddComponent<StudioDialogPanel>();
  dialog->AttachTo(page);
  return dialog;
}

// A question that could not be shown: ends at once, nothing pressed.
engine::IEnumerator Unasked() { co_return; }

}  // namespace

std::optional<StudioOpenRoutines::Screen> MainStudioScreen(MainStudioPanel& panel, engine::Ref<engine::MonoBehaviour> host) {
  const engine::Ref<engine::UIDocument> document = ui::UiPanelBase::GetDocument(panel);
  if (panel.IsDestroyed() || !document || document->rootVisualElement() == nullptr) return std::nullopt;
  engine::VisualElement& page = *document->rootVisualElement();
  engine::VisualElement* editor = page.Q(StudioEditorNames::kEditorRoot);
  if (editor == nullptr) return std::nullopt;
  StudioOpenRoutines::Screen screen;
  screen.host = std::move(host);
  screen.root = editor->shared_from_this();
  screen.shown = page.Q(StudioTexts::kEditorHost);
  StudioOpeningOptions& options = screen.options;
  const std::weak_ptr<engine::VisualElement> weakRoot = screen.root;
  options.pixelScale = [weakRoot] {
    const auto root = weakRoot.lock();
    return root != nullptr ? StudioOpenRoutines::PanelScale(*root) : 1.0f;
  };
  options.pointerOver = [](const engine::VisualElement& element) { return StudioOpenRoutines::PointerOver(element); };
  options.panel = &panel;
  options.bodyTexture = engine::Texture2D::Create(kBodyPictureWidth, kBodyPictureHeight);
  options.handTexture = engine::Texture2D::Create(kHandPictureSize, kHandPictureSize);
  if (panel.settings.characterTemplate) options.clipSet = ClipSets::Create(panel.settings.characterTemplate);
  // The dialog holds nothing of the opening, so the opening may hold it.
  options.showDialog = [dialog = PanelDialog(panel, page)](std::string title, std::string text,
                                                           std::shared_ptr<ui::DialogButton> first,
                                                           std::shared_ptr<ui::DialogButton> second) {
    return dialog->Ask(std::move(title), std::move(text), std::move(first), std::move(second));
  };
  return screen;
}

MainStudioPanel::MainStudioPanel() {
  const std::weak_ptr<const char> alive = alive_;
  StudioImportScreen import;
  import.showOverlay = [this, alive](const std::string& text) {
    if (alive.expired() || !GetDocument(*this)) return;
    engine::VisualElement& overlay = GetFooterPartB(*this);
    if (auto* label = overlay.Q<engine::TextElement>(StudioTexts::kImportOverlayText)) label->SetText(text);
    Show(overlay);
  };
  import.hideOverlay = [this, alive] {
    if (!alive.expired() && GetDocument(*this)) Hide(GetFooterPartB(*this));
  };
  import.ask = [this, alive](std::string title, std::string text, std::shared_ptr<ui::DialogButton> first,
                             std::shared_ptr<ui::DialogButton> second) -> engine::IEnumerator {
    const engine::Ref<engine::UIDocument> document = GetDocument(*this);
    if (alive.expired() || !document || document->rootVisualElement() == nullptr) return Unasked();
    return PanelDialog(*this, *document->rootVisualElement())
        ->Ask(std::move(title), std::move(text), std::move(first), std::move(second));
  };
  routines_ = std::make_shared<StudioOpenRoutines>(
      [this, alive]() -> std::optional<StudioOpenRoutines::Screen> {
        if (alive.expired()) return std::nullopt;
        return MainStudioScreen(*this, SelfAs<engine::MonoBehaviour>());
      },
      std::move(import));
}

}  // namespace appweave
