// `StreamReportView`: the labels of the stream control section that show the stream sender's
// status report and notice. A refresh reads both texts again, shows each part where it has a
// place, hides the parts the report lacks and resolves the palette colour markers of every shown
// text against the style of its own label. With no report line nothing changes (the notice too).
// The repeating refresh outlives a failing refresh: the failure is logged and the next one runs.
// Main thread only.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string_view>

#include "app/ui/pages/StreamStatusReport.h"
#include "platform/engine/base/Coroutine.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/ui/Foldout.h"
#include "platform/engine/ui/TextElement.h"

namespace appweave::ui {

class StreamReportView {
 public:
  // The report's elements below root (the section's root); throws InvalidDataError when one is
  // missing. The view keeps the elements alive.
  explicit StreamReportView(engine::VisualElement& root);

  // Sets text into label, its palette markers replaced by the colours of the label's style.
  static void ApplyThemeColors(engine::TextElement& label, std::string_view text);

  // Shows report and notice (the sender's texts).
  void Refresh(std::string_view report, std::string_view notice);
  // Refresh with the application state's report and notice.
  void RefreshStatusReport();

  // Runs refresh on host every `seconds` of game time, the first at once. A refresh that throws
  // is written to the log and the routine goes on.
  static engine::Coroutine RunRefresh(const engine::Ref<engine::MonoBehaviour>& host,
                                      std::function<void()> refresh, float seconds);

  engine::Foldout& NoticeFoldout() { return *noticeFoldout_; }
  engine::VisualElement& SubArea() { return *subArea_; }
  const StreamStatusReport& Report() const { return report_; }

 private:
  struct RowElements {
    std::shared_ptr<engine::VisualElement> Row;
    std::shared_ptr<engine::TextElement> Main;
    std::shared_ptr<engine::TextElement> Second;  // rows 1 and 2
  };
  struct WordElements {
    std::shared_ptr<engine::VisualElement> Group;
    std::shared_ptr<engine::VisualElement> Row;
    std::shared_ptr<engine::TextElement> Name;
    std::shared_ptr<engine::TextElement> Value;
  };

  StreamStatusReport report_;
  std::shared_ptr<engine::VisualElement> panel_;
  std::shared_ptr<engine::VisualElement> subArea_;
  std::shared_ptr<engine::TextElement> header_;
  std::shared_ptr<engine::TextElement> headerDetail_;
  std::shared_ptr<engine::TextElement> summaryName_;
  std::shared_ptr<engine::TextElement> summaryValue_;
  std::shared_ptr<engine::TextElement> further_;
  std::shared_ptr<engine::VisualElement> words_;
  std::array<RowElements, 3> rows_;
  std::array<WordElements, 3> wordGroups_;
  std::shared_ptr<engine::Foldout> noticeFoldout_;
  std::shared_ptr<engine::TextElement> noticeLabel_;
};

}  // namespace appweave::ui
