// `PoseMirrorNames`: the static name side of the pose mirror, the names that the same bone on
// the other side of the body may carry ("LeftArm" -> "RightArm", "Arm.L" -> "Arm.R"), in the
// letter case of the input, and the reflection matrix of the mirror. `PoseMirror` derives from
// it, so these are reached as PoseMirror::MirrorCandidates and so on.
//
// Names come from user files: every operation takes any bytes and runs in time linear in the
// name's length (a fixed number of regular-expression passes, none of which backtracks beyond
// the few characters of its pattern). Letters and case follow the invariant Unicode rules
// (InvariantCase); matching is case-insensitive over ASCII, the only letters the side patterns
// hold. Pure functions; the compiled patterns are cached per thread.
#pragma once

#include <string>
#include <string_view>

#include "app/avatar/NameSequence.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Vector4.h"

namespace appweave {

class PoseMirrorNames {
 public:
  // The reflection in the X axis: diagonal (-1, 1, 1, 1).
  static constexpr engine::Matrix4x4 MirrorMatrix{
      engine::Vector4(-1.0f, 0.0f, 0.0f, 0.0f), engine::Vector4(0.0f, 1.0f, 0.0f, 0.0f),
      engine::Vector4(0.0f, 0.0f, 1.0f, 0.0f), engine::Vector4(0.0f, 0.0f, 0.0f, 1.0f)};

  // Lazily, in this order: WordSwaps (left/right markers), TokenSwaps (short tokens),
  // LetterSwaps ('l', 'r'), CamelSuffixSwap. Duplicates are kept; no element equals name.
  static NameSequence MirrorCandidates(std::string_view name);

  // For (a -> b) then (b -> a): every case-insensitive occurrence of the literal text replaced by
  // the other text in the occurrence's case (MatchCase); yielded when it changed the name.
  static NameSequence WordSwaps(std::string_view name, std::string_view a, std::string_view b);
  // As WordSwaps, for the text standing alone between separators or the name's ends.
  static NameSequence TokenSwaps(std::string_view name, std::string_view a, std::string_view b);
  // For (a -> b) then (b -> a), for each letter separator: the letter at the start followed by
  // the separator, then the separator followed by the letter at the end, swapped in the
  // letter's case; each changed name is yielded.
  static NameSequence LetterSwaps(std::string_view name, char a, char b);
  // At most one name: a final 'L'/'l' after a lower-case letter becomes 'R'/'r' (and back).
  static NameSequence CamelSuffixSwap(std::string_view name);

  // replacement in the case of model: all upper when model's letters are all upper (or it has
  // none), all lower when they are all lower; otherwise capitalised (rest lowered) when model
  // starts with an upper-case letter, first character lowered (rest kept) when it starts with a
  // lower-case one, unchanged when it starts with a non-letter. An empty argument returns
  // replacement unchanged.
  static std::string MatchCase(std::string_view replacement, std::string_view model);
  // c in upper case when model is an upper-case letter, else in lower case.
  static char32_t MatchCharCase(char32_t c, char32_t model);

 protected:
  PoseMirrorNames() = default;
};

}  // namespace appweave
