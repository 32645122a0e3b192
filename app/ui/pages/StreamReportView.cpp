/*
 * Shows a parsed stream report in labels found below the section root. The constructor looks the
 * elements up from the outside in, each nested search starting at a parent found just before, and
 * keeps plain pointers for later use. Refresh parses the shared status text into report_, stops
 * there when it holds no lines, and otherwise goes through the parts, setting texts and visibility
 * together. Texts that may carry colour markers pass through ThemeColored, which takes the colours
 * from the computed style of the label that will show them.
 */
#include "app/ui/pages/StreamReportView.h"

#include "app/core/AppState.h"
#include "app/ui/framework/ElementQuery.h"
#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/pages/PageTexts.h"
#include "platform/engine/base/ColorUtility.h"

namespace appweave::ui {

namespace {

namespace P = PageTexts;
using engine::TextElement;

// Sets label from text and shows it exactly when the text is not empty.
void SetColoredShown(TextElement& label, std::string_view text) {
  // The text has to be set first, since the visibility test reads it back from the label.
  StreamReportView::ApplyThemeColors(label, text);
  UiPanelBase::SetShown(!label.text().empty(), label);
}

}  // namespace

StreamReportView::StreamReportView(engine::VisualElement& root) {
  panel_ = &ElementQuery::Require<engine::VisualElement>(root, P::kReportPanel);
  auto& area = ElementQuery::Require<engine::VisualElement>(*panel_, P::kReportArea);
  header_ = &ElementQuery::Require<TextElement>(area, P::kReportHeaderLabel);
  headerDetail_ = &ElementQuery::Require<TextElement>(area, P::kReportHeaderDetailLabel);
  summaryName_ = &ElementQuery::Require<TextElement>(area, P::kReportSummaryNameLabel);
  summaryValue_ = &ElementQuery::Require<TextElement>(area, P::kReportSummaryValueLabel);
  further_ = &ElementQuery::Require<TextElement>(area, P::kReportFurtherLabel);
  words_ = &ElementQuery::Require<engine::VisualElement>(area, P::kReportWordContainer);
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    KeyRow& row = rows_[i];
    row.Row = &ElementQuery::Require<engine::VisualElement>(*words_, P::kReportRows[i]);
    row.Main = &ElementQuery::Require<TextElement>(*row.Row, P::kReportRowMainLabel);
    // The third row has no second label: its pointer stays null, and Refresh tests for that before
    // writing.
    if (i < 2) row.Second = &ElementQuery::Require<TextElement>(*row.Row, P::kReportRowSecondLabel);
  }
  for (std::size_t i = 0; i < groups_.size(); ++i) {
    WordGroup& group = groups_[i];
    group.Group = &ElementQuery::Require<engine::VisualElement>(*words_, P::kReportWordGroups[i]);
    group.Row = &ElementQuery::Require<engine::VisualElement>(*group.Group, P::kReportWordRow);
    group.Name = &ElementQuery::Require<TextElement>(*group.Row, P::kReportWordNameLabel);
    group.Value = &ElementQuery::Require<TextElement>(*group.Row, P::kReportWordValueLabel);
  }
  noticeFoldout_ = &ElementQuery::Require<engine::Foldout>(root, P::kReportNoticeFoldout);
  notice_ = &ElementQuery::Require<TextElement>(*noticeFoldout_, P::kReportNoticeLabel);
  // The foldout shows exactly while there is a notice, also before the first report arrives.
  UiPanelBase::SetShown(!notice_->text().empty(), *noticeFoldout_);
}

// Works on a copy of text, one key at a time. For the key "good", each "<color=good>" becomes a
// tag such as "<color=#00FF00FF>" if the label's style defines that colour.
std::string StreamReportView::ThemeColored(const engine::VisualElement& label, std::string_view text) {
  std::string out(text);
  for (const std::string_view key : P::kReportColorKeys) {
    const std::string marker = std::string(P::kReportMarkerOpen) + std::string(key) + std::string(P::kReportMarkerClose);
    std::size_t at = out.find(marker);
    // A key the text doesn't use is skipped before the style lookup and the building of the tag.
    if (at == std::string::npos) continue;
    const std::string property = std::string(P::kReportColorPrefix) + std::string(key) + std::string(P::kReportColorSuffix);
    const engine::CustomStyleValue* custom = label.computedStyle().FindCustom(property);
    const engine::Color color =
        custom != nullptr && custom->kind == engine::CustomStyleValue::Kind::Color ? custom->color : engine::Color(0, 0, 0, 0);
    const std::string tag = std::string(P::kReportColorOpen) + engine::ColorUtility::ToHtmlStringRGBA(color) +
                            std::string(P::kReportMarkerClose);
    // The first pass uses the match found above. Each later search starts behind the inserted tag,
    // so replaced text is not scanned again and the loop ends.
    for (; at != std::string::npos; at = out.find(marker, at + tag.size())) out.replace(at, marker.size(), tag);
  }
  return out;
}

void StreamReportView::ApplyThemeColors(TextElement& label, std::string_view text) {
  label.SetText(ThemeColored(label, text));
}

void StreamReportView::Refresh() {
  report_.Parse(AppState::StreamingStatus);
  UiPanelBase::SetShown(report_.HasLines, *panel_);
  if (!report_.HasLines) return;

  ApplyThemeColors(*header_, report_.Header);
  headerDetail_->SetText(report_.HeaderDetail);
  UiPanelBase::SetShown(!report_.HeaderDetail.empty(), *headerDetail_);
  summaryName_->SetText(report_.SummaryName);
  ApplyThemeColors(*summaryValue_, report_.SummaryValue);

  bool anyRow = false;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const StreamStatusReport::Row& value = report_.Rows[i];
    KeyRow& row = rows_[i];
    // Gathered over all rows, because the container below must show when just one of them is
    // present.
    anyRow = anyRow || value.Present;
    UiPanelBase::SetShown(value.Present, *row.Row);
    ApplyThemeColors(*row.Main, value.Main);
    if (row.Second != nullptr) ApplyThemeColors(*row.Second, value.Second);
  }
  SetColoredShown(*further_, report_.FurtherLines);

  words_->EnableInClassList(P::kReportWordsListedClass, report_.HasWordList);
  UiPanelBase::SetShown(anyRow || report_.WordCount > 0, *words_);
  for (std::size_t i = 0; i < groups_.size(); ++i) {
    WordGroup& group = groups_[i];
    // WordCount counts the whole list, not just the stored words: with 1 only the first group has
    // a word, with 5 all three do.
    const bool hasWord = i < report_.WordCount;
    // A group stays visible for its keyed row or its word, whichever exists. With row 2 present
    // and a single word, the second group shows while its word line is hidden.
    UiPanelBase::SetShown(report_.Rows[i].Present || hasWord, *group.Group);
    UiPanelBase::SetShown(hasWord, *group.Row);
    // A hidden word line keeps its old texts; they are overwritten when a word appears there
    // again.
    if (!hasWord) continue;
    group.Name->SetText(report_.Words[i].Name);
    ApplyThemeColors(*group.Value, report_.Words[i].Value);
  }

  ApplyThemeColors(*notice_, AppState::StreamingStatusText);
  UiPanelBase::SetShown(!notice_->text().empty(), *noticeFoldout_);
}

}  // namespace appweave::ui
