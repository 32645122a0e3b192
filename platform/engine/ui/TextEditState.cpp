/*
 * Edits UTF-8 text through two byte offsets whose order is free: the smaller is taken as the start
 * of the selection and the larger as its end. Typing and deleting both go through DeleteSelection,
 * which removes that range and leaves the offsets equal. Previous and Next work out single steps,
 * so that an edit covers a whole code point and not one byte.
 */
#include "platform/engine/ui/TextEditState.h"

#include <algorithm>

#include "platform/engine/base/Utf8.h"
#include "platform/engine/ui/RichText.h"

namespace engine {

namespace {
std::size_t CodePoints(std::string_view s) {
  std::size_t n = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx, so counting the other bytes counts code
  // points: a two-byte character adds 1.
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return n;
}
}  // namespace

void TextEditState::SetText(std::string value) {
  text = std::move(value);
  cursorIndex = selectIndex = text.size();
}

void TextEditState::SelectAll() {
  selectIndex = 0;
  cursorIndex = text.size();
}

void TextEditState::SelectRange(std::size_t from, std::size_t to) {
  // Offsets past the end are clamped, then moved back to the first byte of the code point they
  // fall in.
  selectIndex = std::min(from, text.size());
  cursorIndex = std::min(to, text.size());
  while (selectIndex > 0 && (static_cast<unsigned char>(text[selectIndex]) & 0xC0) == 0x80) --selectIndex;
  while (cursorIndex > 0 && cursorIndex < text.size() && (static_cast<unsigned char>(text[cursorIndex]) & 0xC0) == 0x80) --cursorIndex;
}

std::string_view TextEditState::selectedText() const {
  const std::size_t a = std::min(cursorIndex, selectIndex), b = std::max(cursorIndex, selectIndex);
  return std::string_view(text).substr(a, b - a);
}

void TextEditState::DeleteSelection() {
  const std::size_t a = std::min(cursorIndex, selectIndex), b = std::max(cursorIndex, selectIndex);
  text.erase(a, b - a);
  cursorIndex = selectIndex = a;
}

std::size_t TextEditState::Previous(std::size_t i) const {
  if (i == 0) return 0;
  --i;
  while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
  return i;
}

std::size_t TextEditState::Next(std::size_t i) const {
  if (i >= text.size()) return text.size();
  std::size_t j = i;
  RichText::NextCodePoint(text, j);
  return j;
}

bool TextEditState::Type(char32_t c) {
  if (c < 0x20 || c == 0x7F || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return false;  // controls, bad
  // The selection is subtracted because typing replaces it: with maxLength 5 and "ell" selected in
  // "hello", 5 - 3 = 2 leaves room. The test comes before DeleteSelection so that a refused
  // character leaves the selected text in place.
  if (maxLength > 0 && CodePoints(text) - CodePoints(selectedText()) >= maxLength) return false;
  DeleteSelection();
  std::string encoded;
  utf8::Append(encoded, c);
  text.insert(cursorIndex, encoded);
  cursorIndex = selectIndex = cursorIndex + encoded.size();
  return true;
}

bool TextEditState::Key(KeyCode key, bool shift, bool ctrl) {
  const bool selection = cursorIndex != selectIndex;
  switch (key) {
    case KeyCode::Backspace:
      // Without a selection, one is made over the character before the cursor. At offset 0
      // Previous gives 0, the offsets stay equal and nothing is deleted.
      if (!selection) selectIndex = Previous(cursorIndex);
      if (cursorIndex == selectIndex) return false;
      DeleteSelection();
      return true;
    case KeyCode::Delete:
      if (!selection) selectIndex = Next(cursorIndex);
      if (cursorIndex == selectIndex) return false;
      DeleteSelection();
      return true;
    case KeyCode::LeftArrow:
      // Without Shift, a selection collapses to its left edge instead of stepping: offsets 2 and 5
      // give 2.
      cursorIndex = selection && !shift ? std::min(cursorIndex, selectIndex) : Previous(cursorIndex);
      if (!shift) selectIndex = cursorIndex;
      return false;
    case KeyCode::RightArrow:
      cursorIndex = selection && !shift ? std::max(cursorIndex, selectIndex) : Next(cursorIndex);
      if (!shift) selectIndex = cursorIndex;
      return false;
    case KeyCode::Home:
      cursorIndex = 0;
      if (!shift) selectIndex = 0;
      return false;
    case KeyCode::End:
      cursorIndex = text.size();
      if (!shift) selectIndex = cursorIndex;
      return false;
    case KeyCode::A:
      if (ctrl) SelectAll();
      return false;
    default:
      return false;
  }
}

}  // namespace engine
