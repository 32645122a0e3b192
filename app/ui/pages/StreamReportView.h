// `StreamReportView`: the status report part of the stream control section. It finds its labels
// once under the section root (an InvalidDataError names a missing one) and, on each Refresh
// (every 0.5 s from the section's routine), rebuilds them from the stream sender's report and
// notice (`AppState::StreamingStatus`, `StreamingStatusText`): header and detail, summary, three
// keyed rows, the further lines, up to three words and the notice foldout; each part the report
// lacks is hidden. With an empty report nothing changes but the panel, which hides. Colour
// markers in the texts become rich-text colours from the label's style sheet (ApplyThemeColors).
// Main thread only; the elements must outlive the view (the section owns both).
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "app/ui/pages/StreamStatusReport.h"
#include "platform/engine/ui/Foldout.h"
#include "platform/engine/ui/TextElement.h"
#include "platform/engine/ui/VisualElement.h"

namespace appweave::ui {

class StreamReportView {
 public:
  explicit StreamReportView(engine::VisualElement& sectionRoot);

  void Refresh();
  // The report's rows, read by the last Refresh.
  const StreamStatusReport& Report() const { return report_; }

  // Sets label's text to text with every colour marker ("<color=good>") replaced, key by key in
  // order, by the colour of the label's custom style property for that key ("<color=#RRGGBBAA>");
  // an undefined property gives transparent black.
  static void ApplyThemeColors(engine::TextElement& label, std::string_view text);
  // text with the markers replaced as ApplyThemeColors does (without setting it).
  static std::string ThemeColored(const engine::VisualElement& label, std::string_view text);

 private:
  struct KeyRow {
    engine::VisualElement* Row = nullptr;
    engine::TextElement* Main = nullptr;
    engine::TextElement* Second = nullptr;  // rows 1 and 2 only
  };
  struct WordGroup {
    engine::VisualElement* Group = nullptr;
    engine::VisualElement* Row = nullptr;
    engine::TextElement* Name = nullptr;
    engine::TextElement* Value = nullptr;
  };

  StreamStatusReport report_;
  engine::VisualElement* panel_ = nullptr;
  engine::TextElement* header_ = nullptr;
  engine::TextElement* headerDetail_ = nullptr;
  engine::TextElement* summaryName_ = nullptr;
  engine::TextElement* summaryValue_ = nullptr;
  engine::TextElement* further_ = nullptr;
  engine::VisualElement* words_ = nullptr;
  std::array<KeyRow, 3> rows_{};
  std::array<WordGroup, 3> groups_{};
  engine::Foldout* noticeFoldout_ = nullptr;
  engine::TextElement* notice_ = nullptr;
};

}  // namespace appweave::ui
