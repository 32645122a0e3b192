// `IssueListControl`: the studio's small collapsible list of issues (a text and a flag each),
// flagged first, with a count, a one-line summary (the first item) and a marker whose class says
// whether any item is flagged. An empty list is never open; the marker shows while the list has
// rows and is closed. While open, the list is as high as its rows. Reset unregisters the frame's
// layout callback (also run by the destructor). Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/ui/ScrollView.h"
#include "platform/engine/ui/TextElement.h"
#include "platform/engine/ui/VisualElement.h"
#include "platform/engine/ui/VisualTreeAsset.h"

namespace appweave {

struct IssueItem {
  std::string text;
  bool flagged = false;
};

class IssueListControl {
 public:
  // Finds its parts below root (InvalidDataError when one is missing) and shows an empty list.
  IssueListControl(engine::VisualElement& root, std::shared_ptr<const engine::VisualTreeAsset> rowTemplate);
  ~IssueListControl();
  IssueListControl(const IssueListControl&) = delete;
  IssueListControl& operator=(const IssueListControl&) = delete;

  void SetItems(std::vector<IssueItem> items);
  void SetOpen(bool open);
  bool IsOpen() const;
  void Reset();
  std::int32_t GetItemCount() const;
  // The text of the first flagged item (flagged items come first); none without one.
  std::optional<std::string> FirstFlaggedText() const;
  bool ContainsElement(const engine::VisualElement* element) const;
  // The list's height while open: the sum of its rows' laid-out heights.
  void FitListHeight();

 private:
  void ToggleOpen();

  std::shared_ptr<engine::VisualElement> root_;
  std::shared_ptr<engine::VisualElement> marker_;
  std::shared_ptr<engine::TextElement> countLabel_;
  std::shared_ptr<engine::TextElement> summaryLabel_;
  std::shared_ptr<engine::ScrollView> list_;
  std::shared_ptr<engine::VisualElement> frame_;
  std::shared_ptr<const engine::VisualTreeAsset> rowTemplate_;
  std::optional<std::string> firstFlagged_;
  engine::CallbackId frameCallback_ = 0;
  bool frameRegistered_ = false;
};

}  // namespace appweave
