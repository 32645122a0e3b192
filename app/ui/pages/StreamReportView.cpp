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

void SetPlain(TextElement& label, std::string_view text) {
  if (label.text() != text) label.SetText(std::string(text));
}

}  // namespace

StreamReportView::StreamReportView(VisualElement& root)
    : panel_(ElementQuery::RequireShared(root, texts::kReportPanel)),
      subArea_(ElementQuery::RequireShared(*panel_, texts::kReportSubArea)),
      header_(ElementQuery::RequireShared<TextElement>(*panel_, texts::kReportHeader)),
      headerDetail_(ElementQuery::RequireShared<TextElement>(*panel_, texts::kReportHeaderDetail)),
      summaryName_(ElementQuery::RequireShared<TextElement>(*panel_, texts::kReportSummaryName)),
      summaryValue_(ElementQuery::RequireShared<TextElement>(*panel_, texts::kReportSummaryValue)),
      further_(ElementQuery::RequireShared<TextElement>(*panel_, texts::kReportFurther)),
      words_(ElementQuery::RequireShared(*panel_, texts::kReportWords)),
      noticeFoldout_(ElementQuery::RequireShared<engine::Foldout>(root, texts::kStreamNoticeFoldout)),
      noticeLabel_(ElementQuery::RequireShared<TextElement>(*noticeFoldout_, texts::kStreamNoticeLabel)) {
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    rows_[i].Row = ElementQuery::RequireShared(*words_, texts::kReportRows[i]);
    rows_[i].Main = ElementQuery::RequireShared<TextElement>(*rows_[i].Row, texts::kReportRowMain);
    if (i < 2) rows_[i].Second = ElementQuery::RequireShared<TextElement>(*rows_[i].Row, texts::kReportRowSecond);
  }
  for (std::size_t i = 0; i < wordGroups_.size(); ++i) {
    WordElements& group = wordGroups_[i];
    group.Group = ElementQuery::RequireShared(*words_, texts::kReportWordGroups[i]);
    group.Row = ElementQuery::RequireShared(*group.Group, texts::kReportWordRow);
    group.Name = ElementQuery::RequireShared<TextElement>(*group.Row, texts::kReportWordName);
    group.Value = ElementQuery::RequireShared<TextElement>(*group.Row, texts::kReportWordValue);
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
