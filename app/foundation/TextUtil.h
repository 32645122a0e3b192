// `TextUtil`: small text formatting helpers for messages and rich-text labels.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/engine/math/Color.h"

namespace appweave::TextUtil {

// Rich-text markup that sets a name off inside a message: the text in the highlight colour.
inline constexpr std::string_view kWrapOpen = "<color=#FFC857>";
inline constexpr std::string_view kColorWrapOpen = "<color=#";
inline constexpr std::string_view kColorWrapMiddle = ">";
inline constexpr std::string_view kWrapClose = "</color>";

// kWrapOpen + text + kWrapClose, the text escaped: a name from a file, a take, an avatar or a
// server shows as written, never as markup.
std::string Wrap(std::string_view text);
// kColorWrapOpen + ColorCode(colour) + kColorWrapMiddle + text + kWrapClose, the text escaped.
std::string ColorWrap(std::string_view text, engine::Color colour);
// r, g, b, a each times 255, truncated to an integer, as two (or more) upper-case hex digits.
std::string ColorCode(engine::Color colour);
// "<text>: <n>".
std::string FormatTextInt(std::string_view text, int32_t n);
// Markup that shows a text at a percentage of its element's font size.
inline constexpr std::string_view kSizeOpen = "<size=";
inline constexpr std::string_view kSizePercentMiddle = "%>";
inline constexpr std::string_view kSizeClose = "</size>";
// The largest percentage the rich text reads.
inline constexpr int32_t kMaxSizePercent = 1000;

// kSizeOpen + n + kSizePercentMiddle + text + kSizeClose: the text at n percent of its element's
// font size, whatever the argument order; n itself never shows. An empty text stays empty, and
// a percentage the rich text does not read (outside 1 to kMaxSizePercent) leaves the text as it is.
std::string FormatIntText(int32_t n, std::string_view text);
std::string FormatIntText(std::string_view text, int32_t n);

}  // namespace appweave::TextUtil
