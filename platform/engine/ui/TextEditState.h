#pragma once
// The text being edited in a field, with a cursor and a selection (byte offsets on code-point
// boundaries): typing replaces the selection, Backspace/Delete, Left/Right (Shift extends),
// Home/End, Ctrl+A selects all.

#include <string>
#include <string_view>

#include "platform/engine/input/KeyCode.h"

namespace engine {

class TextEditState {
 public:
  std::string text;
  std::size_t cursorIndex = 0;  // where typing goes
  std::size_t selectIndex = 0;  // the other end of the selection (== cursor: none)
  std::size_t maxLength = 0;    // in code points; 0: no limit

  void SetText(std::string value);
  void SelectAll();
  void SelectRange(std::size_t from, std::size_t to);
  std::string_view selectedText() const;
  // One typed character; false when nothing changed.
  bool Type(char32_t c);
  // One key; true when the text changed.
  bool Key(KeyCode key, bool shift, bool ctrl);

 private:
  void DeleteSelection();
  std::size_t Previous(std::size_t i) const;
  std::size_t Next(std::size_t i) const;
};

}  // namespace engine
