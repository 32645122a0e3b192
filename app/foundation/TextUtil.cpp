/*
 * Builds message text and rich-text markup by joining fixed tags with the caller's text. The
 * colour helpers escape that text before enclosing it, and a colour becomes hex digits one channel
 * at a time. The size helpers insert the text as given, so markup already in it keeps working.
 */
#include "app/foundation/TextUtil.h"

#include <cstdio>

#include "platform/engine/ui/RichText.h"

namespace appweave::TextUtil {
namespace {

std::string Channel(float value) {
  // Truncation toward zero, as the cast of the scaled channel; out-of-range values keep all
  // their hex digits rather than being clamped.
  const double scaled = static_cast<double>(value) * 255.0;
  int32_t v = 0;
  // The range test comes first because casting a double outside int32 is undefined; such values,
  // and NaN, leave 0 and print "00". In range, 0.5 gives 127.5, then 127 and "7F", while 2.0 gives
  // 510 and "1FE".
  if (scaled >= -2147483648.0 && scaled < 2147483648.0) v = static_cast<int32_t>(scaled);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02X", static_cast<uint32_t>(v));
  return buf;
}

}  // namespace

std::string Wrap(std::string_view text) {
  std::string out(kWrapOpen);
  out += engine::RichText::Escape(text);
  out += kWrapClose;
  return out;
}

std::string ColorCode(engine::Color colour) {
  return Channel(colour.r) + Channel(colour.g) + Channel(colour.b) + Channel(colour.a);
}

std::string ColorWrap(std::string_view text, engine::Color colour) {
  std::string out(kColorWrapOpen);
  out += ColorCode(colour);
  out += kColorWrapMiddle;
  out += engine::RichText::Escape(text);
  out += kWrapClose;
  return out;
}

std::string FormatTextInt(std::string_view text, int32_t n) {
  return std::string(text) + ": " + std::to_string(n);
}

std::string FormatIntText(int32_t n, std::string_view text) {
  if (text.empty() || n < 1 || n > kMaxSizePercent) return std::string(text);
  std::string out(kSizeOpen);
  out += std::to_string(n);
  out += kSizePercentMiddle;
  out += text;
  out += kSizeClose;
  return out;
}

std::string FormatIntText(std::string_view text, int32_t n) { return FormatIntText(n, text); }

}  // namespace appweave::TextUtil
