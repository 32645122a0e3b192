#include "app/ui/pages/StreamReportView.h"

#include <exception>
#include <string>
#include <utility>

#include "app/core/AppState.h"
#include "app/foundation/CoroutineUtil.h"
#include "app/ui/framework/ElementQuery.h"
#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/pages/PageTexts.h"
#include "platform/engine/base/Debug.h"

namespace appweave::ui {

namespace {

namespace texts = PageTexts;
using engine::TextElement;
using engine::VisualElement;

// The element below scope named name, held so that the view never points at a freed element.
template <class T = VisualElement>
std::shared_ptr<T> Hold(VisualElement& scope, std::string_view name) {
  return std::static_pointer_cast<T>(ElementQuery::Require<T>(scope, name).shared_from_this());
}

void SetPlain(TextElement& label, std::string_view text) {
  if (label.text() != text) label.SetText(std::string(text));
}

}  // namespace

StreamReportView::StreamReportView(VisualElement& root)
    : panel_(Hold(root, texts::kReportPanel)),
      subArea_(Hold(*panel_, texts::kReportSubArea)),
      header_(Hold<TextElement>(*panel_, texts::kReportHeader)),
      headerDetail_(Hold<TextElement>(*panel_, texts::kReportHeaderDetail)),
      summaryName_(Hold<TextElement>(*panel_, texts::kReportSummaryName)),
      summaryValue_(Hold<TextElement>(*panel_, texts::kReportSummaryValue)),
      further_(Hold<TextElement>(*panel_, texts::kReportFurther)),
      words_(Hold(*panel_, texts::kReportWords)),
      noticeFoldout_(Hold<engine::Foldout>(root, texts::kStreamNoticeFoldout)),
      noticeLabel_(Hold<TextElement>(*noticeFoldout_, texts::kStreamNoticeLabel)) {
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    rows_[i].Row = Hold(*words_, texts::kReportRows[i]);
    rows_[i].Main = Hold<TextElement>(*rows_[i].Row, texts::kReportRowMain);
    if (i < 2) rows_[i].Second = Hold<TextElement>(*rows_[i].Row, texts::kReportRowSecond);
  }
  for (std::size_t i = 0; i < wordGroups_.size(); ++i) {
    WordElements& group = wordGroups_[i];
    group.Group = Hold(*words_, texts::kReportWordGroups[i]);
    group.Row = Hold(*group.Group, texts::kReportWordRow);
    group.Name = Hold<TextElement>(*group.Row, texts::kReportWordName);
    group.Value = Hold<TextElement>(*group.Row, texts::kReportWordValue);
  }
}

void StreamReportView::ApplyThemeColors(TextElement& label, std::string_view text) {
  SetPlain(label, UiPanelBase::ReplacePlaceholders(label, text));
}

void StreamReportView::Refresh(std::string_view report, std::string_view notice) {
  report_.Parse(report);
  UiPanelBase::SetShown(report_.HasLines, *panel_);
  if (!report_.HasLines) return;

  ApplyThemeColors(*header_, report_.Header);
  SetPlain(*headerDetail_, report_.HeaderDetail);
  UiPanelBase::SetShown(!headerDetail_->text().empty(), *headerDetail_);
  SetPlain(*summaryName_, report_.SummaryName);
  ApplyThemeColors(*summaryValue_, report_.SummaryValue);

  bool anyRow = false;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const StreamStatusReport::Row& row = report_.Rows[i];
    anyRow = anyRow || row.Present;
    UiPanelBase::SetShown(row.Present, *rows_[i].Row);
    ApplyThemeColors(*rows_[i].Main, row.Main);
    if (rows_[i].Second) ApplyThemeColors(*rows_[i].Second, row.Second);
  }

  ApplyThemeColors(*further_, report_.FurtherLines);
  UiPanelBase::SetShown(!further_->text().empty(), *further_);

  words_->EnableInClassList(texts::kReportWordsListedClass, report_.HasWordList);
  UiPanelBase::SetShown(anyRow || report_.WordCount > 0, *words_);
  for (std::size_t i = 0; i < wordGroups_.size(); ++i) {
    WordElements& group = wordGroups_[i];
    const bool hasWord = i < report_.WordCount;
    UiPanelBase::SetShown(report_.Rows[i].Present || hasWord, *group.Group);
    UiPanelBase::SetShown(hasWord, *group.Row);
    SetPlain(*group.Name, report_.Words[i].Name);
    ApplyThemeColors(*group.Value, report_.Words[i].Value);
  }

  ApplyThemeColors(*noticeLabel_, notice);
  UiPanelBase::SetShown(!noticeLabel_->text().empty(), *noticeFoldout_);
}

void StreamReportView::RefreshStatusReport() { Refresh(AppState::StreamingStatus, AppState::StreamingStatusText); }

engine::Coroutine StreamReportView::RunRefresh(const engine::Ref<engine::MonoBehaviour>& host,
                                               std::function<void()> refresh, float seconds) {
  return CoroutineUtil::RunRepeating(
      host,
      [refresh = std::move(refresh)] {
        // One bad report must not end the refreshes of every later one.
        try {
          refresh();
        } catch (...) {
          engine::Debug::LogError(texts::kReportRefreshFailed);
          engine::Debug::LogException(std::current_exception());
        }
      },
      seconds);
}

}  // namespace appweave::ui
