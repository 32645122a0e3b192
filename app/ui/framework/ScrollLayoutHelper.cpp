#include "app/ui/framework/ScrollLayoutHelper.h"

#include <utility>

#include "app/foundation/CoroutineUtil.h"
#include "app/ui/framework/ElementQuery.h"
#include "platform/engine/base/Utf8.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/ui/RichText.h"
#include "platform/engine/ui/TextField.h"

namespace appweave::ui {

namespace {

using engine::VisualElement;

// How many frames a row's rename waits for the list to count the row.
constexpr int kNewRowWaitFrames = 10;

// The accepted characters of text, in order, and how many bytes of them lie before each of two
// byte offsets of text.
struct Filtered {
  std::string text;
  std::size_t cursor = 0;
  std::size_t select = 0;
};

Filtered ApplyFilter(std::string_view text, const ScrollLayoutHelper::Filter& accept, std::size_t cursor, std::size_t select) {
  Filtered out;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t start = i;
    const char32_t c = engine::RichText::NextCodePoint(text, i);
    if (accept && !accept(c)) continue;
    out.text.append(text.substr(start, i - start));
    if (start < cursor) out.cursor = out.text.size();
    if (start < select) out.select = out.text.size();
  }
  return out;
}

}  // namespace

struct ScrollLayoutHelper::State {
  struct Edit {
    Filter filter;
    Commit onCommit;
    std::weak_ptr<VisualElement> target;
    bool anchored = false;
  };

  UiPagePanel* page = nullptr;
  std::shared_ptr<VisualElement> overlay;
  std::shared_ptr<engine::TextField> field;
  // The action that ends the open edit; empty when none is open.
  std::function<void()> commitAction;
  engine::CallbackId changeHandler = 0;

  // The open edit; a tracking routine ends when its edit is no longer the open one.
  std::shared_ptr<Edit> current;

  void RunCommit() {
    if (!commitAction) return;
    const std::function<void()> run = std::move(commitAction);
    commitAction = nullptr;
    run();
  }
};

namespace {

using State = ScrollLayoutHelper::State;

void EndEdit(const std::shared_ptr<State>& state, const std::shared_ptr<State::Edit>& edit) {
  state->current.reset();
  state->field->UnregisterCallback(state->changeHandler);
  UiPanelBase::Hide(*state->overlay);
  if (edit->onCommit) edit->onCommit(state->field->value());
}

void FilterOnChange(State& state, const State::Edit& edit, const std::string& value) {
  engine::TextField& field = *state.field;
  const Filtered filtered = ApplyFilter(value, edit.filter, field.edit().cursorIndex, field.edit().selectIndex);
  if (filtered.text == value) return;
  // A rejected character typed or pasted anywhere does not appear; the caret stays after the
  // same accepted characters.
  field.SetValueWithoutNotify(filtered.text);
  field.SelectRange(filtered.select, filtered.cursor);
}

engine::IEnumerator TrackRoutine(std::shared_ptr<State> state, std::shared_ptr<State::Edit> edit) {
  engine::Rect cached(0.0f, 0.0f, 0.0f, 0.0f);
  VisualElement* slide = state->overlay->Q({}, UiTexts::kEditOverlaySlideClass);
  for (;;) {
    if (state->current != edit || !UiPanelBase::IsShown(*state->overlay)) co_return;
    const auto target = edit->target.lock();
    VisualElement* parent = state->overlay->parent();
    if (target && parent != nullptr) {
      const engine::Rect rect = target->ChangeCoordinatesTo(*parent, target->localBound());
      if (!(rect == cached)) {
        engine::InlineStyle& style = state->overlay->style();
        const auto px = [](float v) { return engine::Length::Pixels(v); };
        if (edit->anchored) {
          style.SetLength(engine::StyleProperty::Left, px(rect.x));
          style.SetLength(engine::StyleProperty::Right, px(parent->layout().width - (rect.x + rect.width)));
        } else {
          style.SetKeyword(engine::StyleProperty::Left, engine::StyleKeyword::Auto);
          style.SetKeyword(engine::StyleProperty::Right, engine::StyleKeyword::Auto);
        }
        style.SetLength(engine::StyleProperty::Top, px(rect.y));
        style.SetLength(engine::StyleProperty::Height, px(rect.height));
        state->field->style().SetLength(engine::StyleProperty::MinWidth, px(rect.width));
        cached = rect;
      }
    }
    // Scrolling the list under the edit ends it (the overlay hides; the routine ends next frame).
    const engine::Vector2 wheel = engine::Input::mouseScrollDelta();
    if (wheel.x * wheel.x + wheel.y * wheel.y >= UiTexts::kWheelEpsilonSquared) state->RunCommit();
    if (slide != nullptr) slide->style().SetTranslate(engine::Length::Pixels(0.0f), engine::Length::Pixels(0.0f));
    co_yield nullptr;
  }
}

}  // namespace

ScrollLayoutHelper::ScrollLayoutHelper(UiPagePanel& page) : state_(std::make_shared<State>()) {
  state_->page = &page;
  VisualElement& overlay = ElementQuery::Require(page.GetPageHeader(), UiTexts::kEditOverlay);
  engine::TextField* field = overlay.Q<engine::TextField>();
  if (field == nullptr) {
    throw InvalidDataError("ScrollLayoutHelper: the overlay \"" + std::string(UiTexts::kEditOverlay) + "\" holds no text field");
  }
  state_->overlay = overlay.shared_from_this();
  state_->field = std::static_pointer_cast<engine::TextField>(field->shared_from_this());
  const std::weak_ptr<State> weak = state_;
  field->RegisterCallback<engine::FocusOutEvent>([weak](engine::FocusOutEvent&) {
    if (const auto state = weak.lock()) state->RunCommit();
  });
  UiPanelBase::Hide(overlay);
}

bool ScrollLayoutHelper::IsEditing() const { return static_cast<bool>(state_->commitAction); }

void ScrollLayoutHelper::CommitOpenEdit() { state_->RunCommit(); }

void ScrollLayoutHelper::BeginInlineEdit(VisualElement& target, bool anchored, std::string_view text, Commit onCommit) {
  BeginInlineEditCore(target, anchored, text, std::move(onCommit), nullptr);
}

void ScrollLayoutHelper::BeginInlineEditCore(VisualElement& target, bool anchored, std::string_view text, Commit onCommit,
                                             Filter filter) {
  // One edit at a time: an open one is ended (and delivered) before the next opens, so no edit's
  // text is lost and no second tracking routine follows the wrong target.
  state_->RunCommit();
  auto edit = std::make_shared<State::Edit>();
  edit->filter = std::move(filter);
  edit->onCommit = std::move(onCommit);
  edit->target = target.weak_from_this();
  edit->anchored = anchored;
  state_->current = edit;
  state_->field->SetValueWithoutNotify(ApplyFilter(text, edit->filter, 0, 0).text);
  const std::weak_ptr<State> weak = state_;
  state_->changeHandler = state_->field->RegisterValueChangedCallback([weak, edit](engine::ChangeEvent<std::string>& e) {
    if (const auto state = weak.lock()) FilterOnChange(*state, *edit, e.newValue);
  });
  state_->commitAction = [weak, edit] {
    if (const auto state = weak.lock()) EndEdit(state, edit);
  };
  UiPanelBase::Show(*state_->overlay);
  state_->page->StartCoroutine(TrackRoutine(state_, edit));
  const std::weak_ptr<VisualElement> fieldRef = state_->field;
  CoroutineUtil::RunAfterDelay(state_->page->GetComponent<UiPagePanel>(),
                               [fieldRef] {
                                 if (const auto field = fieldRef.lock()) field->Focus();
                               },
                               0.0f);
}

std::string ScrollLayoutHelper::FlattenName(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto u = static_cast<unsigned char>(c);
    const bool dotRun = c == '.' && ((i + 1 < text.size() && text[i + 1] == '.') || (i > 0 && text[i - 1] == '.'));
    if (c == '/' || c == '\\' || c == ':' || u < 0x20 || u == 0x7f || dotRun) {
      out.push_back('_');
    } else {
      out.push_back(c);
    }
  }
  return out;
}

engine::IEnumerator ScrollLayoutHelper::RevealRow(engine::ListView* listView, int index,
                                                 std::shared_ptr<VisualElement>* row) {
  if (index < 0) co_return;
  // A row just added (a copy, a duplicate) reaches the list's count on a later frame, when the
  // list refreshes from its grown source: its rename waits those frames rather than being lost.
  for (int waited = 0; index >= listView->itemCount(); ++waited) {
    if (waited >= kNewRowWaitFrames) co_return;
    co_yield nullptr;
  }
  VisualElement* found = listView->GetRootElementForIndex(index);
  while (found == nullptr) {
    listView->ScrollToItem(index);
    co_yield nullptr;
    found = listView->GetRootElementForIndex(index);
  }
  *row = found->shared_from_this();
  const std::weak_ptr<VisualElement> rowRef = *row;
  const engine::WaitUntil laidOut{[rowRef] {
    const auto r = rowRef.lock();
    return !r || (r->layout().width > 0.0f && r->layout().height > 0.0f);
  }};
  co_yield laidOut;
  const engine::Rect bounds = (*row)->worldBound();
  const engine::Rect viewport = listView->scrollView().contentViewport().worldBound();
  engine::Vector2 offset = listView->scrollView().scrollOffset();
  const float rowBottom = bounds.y + bounds.height;
  const float viewBottom = viewport.y + viewport.height;
  if (rowBottom > viewBottom) {
    offset.y += rowBottom - viewBottom;
  } else if (bounds.y < viewport.y) {
    offset.y -= viewport.y - bounds.y;
  } else {
    co_return;
  }
  listView->scrollView().SetScrollOffset(offset);
  co_yield nullptr;
}

}  // namespace appweave::ui
