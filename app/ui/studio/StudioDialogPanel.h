// `StudioDialogPanel`: the studio's dialog page, the framework's dialog over the studio's own
// panel: its document (UI/Studio/StudioDialog.xml) is cloned into the panel's tree, above the
// editor. A request fills the title, the text and the two buttons from their records (a null
// second record hides its button), shows the dialog, waits for a click on a shown button, marks
// that record Pressed and hides the dialog again. A newer request takes the dialog over: the one
// still waiting ends with nothing pressed. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/ui/framework/seams/DialogPanel.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/TextElement.h"
#include "platform/engine/ui/VisualElement.h"

namespace appweave {

class StudioDialogPanel final : public ui::DialogPanel {
 public:
  static constexpr const char* kDocument = "UI/Studio/StudioDialog.xml";
  static constexpr const char* kDialog = "studio-dialog";
  static constexpr const char* kTitle = "studio-dialog-title";
  static constexpr const char* kText = "studio-dialog-text";
  static constexpr const char* kFirstButton = "studio-dialog-first";
  static constexpr const char* kSecondButton = "studio-dialog-second";

  // Clones the dialog into tree unless tree already holds it (a fresh tree gets it anew);
  // ArgumentMissingError for a document without its parts.
  void AttachTo(engine::VisualElement& tree);
  // Unstarted routine of one request (needs AttachTo first).
  engine::IEnumerator Ask(std::string title, std::string text, std::shared_ptr<ui::DialogButton> first,
                          std::shared_ptr<ui::DialogButton> second);
  // The framework's form: the body as the text, confirm first, cancel second; page is not used
  // (the dialog lies over the studio's panel).
  engine::IEnumerator MessageRoutine(ui::UiPagePanel& page, std::optional<std::string> body, std::string title,
                                     std::shared_ptr<ui::DialogButton> confirm,
                                     std::shared_ptr<ui::DialogButton> cancel) override;
  bool IsShowing() const;
  // The shown (or last shown) request's title.
  std::string Title() const;

 private:
  struct Parts {
    std::shared_ptr<engine::VisualElement> dialog;
    engine::TextElement* title = nullptr;
    engine::TextElement* text = nullptr;
    engine::Button* first = nullptr;
    engine::Button* second = nullptr;
    int serial = 0;  // the newest request's number
  };
  static engine::IEnumerator Run(std::shared_ptr<Parts> parts, std::string title, std::string text,
                                 std::shared_ptr<ui::DialogButton> first, std::shared_ptr<ui::DialogButton> second);

  std::shared_ptr<Parts> parts_;
};

}  // namespace appweave
