/*
 * Converts floats, doubles and integers to text and back. For output, ParseFormat reduces the
 * format string to a kind and a precision, and Format then picks Fixed, Shortest or ToChars, with
 * FixExponent and GroupThousands finishing the text. FormatInt borrows that path for F, N and E
 * and writes the other kinds itself. For input, the text is trimmed, the floating-point parsers
 * let ParseSpecial settle named values and a leading plus, and std::from_chars must consume all
 * that is left before the result is stored.
 */
#include "platform/engine/math/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>

namespace engine {
namespace {

struct NumberFormat {
  char kind = 'R';     // R (shortest), F, N, E, G, D
  int precision = -1;  // -1: not given
};

// Parses "<letter><digits>"; anything else falls back to general formatting.
NumberFormat ParseFormat(std::string_view format) {
  NumberFormat f;
  if (format.empty()) return f;
  char kind = format[0];
  if (kind >= 'a' && kind <= 'z') kind = static_cast<char>(kind - 'a' + 'A');
  int precision = -1;
  if (format.size() > 1) {
    // Two digits at most keep precision within 0 to 99, a bound that Fixed and the ToChars buffer
    // rely on; "F100" is treated as plain G.
    if (format.size() > 3) return NumberFormat{'G', -1};
    // A letter alone keeps -1 (not given), while "F0" really asks for no decimals.
    precision = 0;
    for (char c : format.substr(1)) {
      if (c < '0' || c > '9') return NumberFormat{'G', -1};
      precision = precision * 10 + (c - '0');
    }
  }
  switch (kind) {
    case 'F': case 'N': case 'E': case 'G': case 'D': case 'R':
      f.kind = kind;
      f.precision = precision;
      return f;
    default:
      return NumberFormat{'G', -1};
  }
}

// A negative precision selects the shortest round-trip digits. These depend on T, so a float must
// not be widened first: 0.1f gives "0.1", but as a double it would give "0.10000000149011612".
template <typename T>
std::string ToChars(T value, std::chars_format fmt, int precision) {
  char buffer[512];
  const auto result = precision < 0 ? std::to_chars(buffer, buffer + sizeof(buffer), value, fmt)
                                    : std::to_chars(buffer, buffer + sizeof(buffer), value, fmt, precision);
  if (result.ec != std::errc()) return "NaN";  // cannot happen for finite values within 512 chars
  return std::string(buffer, result.ptr);
}

// Rewrites a to_chars exponent ("e+05") as the engine writes it: capital E, sign, and at least
// minDigits digits.
std::string FixExponent(std::string text, int minDigits) {
  const auto e = text.find('e');
  if (e == std::string::npos) return text;
  std::string mantissa = text.substr(0, e);
  char sign = '+';
  std::size_t i = e + 1;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) sign = text[i++];
  // Zeros are stripped before padding, so with minDigits 3 "03" becomes "3" and then "003", while
  // "100" is kept.
  std::string digits = text.substr(i);
  while (digits.size() > 1 && digits[0] == '0') digits.erase(0, 1);
  while (static_cast<int>(digits.size()) < minDigits) digits.insert(0, "0");
  return mantissa + "E" + sign + digits;
}

// Fixed-point text with `precision` decimals, rounding the exact binary value half away from zero
// (as the engine's number text does: 0.125 -> "0.13"). A result that rounds to zero has no sign.
// exactDigits must cover every fractional digit of the type (149 for float, 1074 for double).
std::string Fixed(double value, int precision, int exactDigits) {
  // The longest double needs 309 integer digits, a point and 1074 decimals, 1384 characters in
  // all. Each call on a thread overwrites the buffer, so the text is copied out below.
  static thread_local char buffer[1500];
  // Asking for every fractional digit keeps to_chars from rounding, so the value is rounded only
  // once, below. The sign is left off so that the carry works on bare digits.
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), std::fabs(value), std::chars_format::fixed,
                                    exactDigits);
  if (result.ec != std::errc()) return "NaN";
  std::string digits(buffer, result.ptr);
  const std::size_t dot = digits.find('.');
  std::string intPart = dot == std::string::npos ? digits : digits.substr(0, dot);
  std::string fracPart = dot == std::string::npos ? std::string() : digits.substr(dot + 1);
  // The first dropped digit decides alone, and must be read before the resize cuts it off. For
  // 0.125 with precision 2 it is '5', so "012" becomes "013" and the result is "0.13".
  const bool roundUp = static_cast<int>(fracPart.size()) > precision && fracPart[precision] >= '5';
  fracPart.resize(static_cast<std::size_t>(precision), '0');
  std::string all = intPart + fracPart;
  if (roundUp) {
    int i = static_cast<int>(all.size()) - 1;
    for (; i >= 0; --i) {
      if (all[i] == '9') {
        all[i] = '0';
      } else {
        ++all[i];
        break;
      }
    }
    // The carry ran past the first digit: 9.5 with precision 0 turns "9" into "0" and then "10".
    if (i < 0) all.insert(0, "1");
  }
  // Counted from the end, because the carry may have added an integer digit.
  const std::size_t intLen = all.size() - static_cast<std::size_t>(precision);
  std::string out = all.substr(0, intLen);
  if (precision > 0) out += "." + all.substr(intLen);
  const bool nonZero = all.find_first_not_of('0') != std::string::npos;
  if (value < 0 && nonZero) out.insert(0, "-");
  return out;
}

// Commas go where the digits left before the point are a multiple of three, but not before the
// first digit: "-1234567.50" becomes "-1,234,567.50".
std::string GroupThousands(const std::string& text) {
  const std::size_t start = (!text.empty() && text[0] == '-') ? 1 : 0;
  std::size_t end = text.find('.');
  if (end == std::string::npos) end = text.size();
  std::string out = text.substr(0, start);
  for (std::size_t i = start; i < end; ++i) {
    if (i > start && (end - i) % 3 == 0) out += ',';
    out += text[i];
  }
  out.append(text, end, std::string::npos);
  return out;
}

// Shortest round-trip digits laid out the way the engine's default number text does: plain
// decimal for exponents in [-5, limit), scientific with a two-digit exponent otherwise.
template <typename T>
std::string Shortest(T value, int limit) {
  // The exponent is read from the rounded text itself. With limit 9, 1e20f yields "1e+20" and
  // stays scientific, while 0.1f yields "1e-01" and is laid out as "0.1".
  std::string sci = ToChars(value, std::chars_format::scientific, -1);
  const auto e = sci.find('e');
  const int exponent = std::atoi(sci.c_str() + e + 1);
  if (exponent < -5 || exponent >= limit) return FixExponent(sci, 2);
  return ToChars(value, std::chars_format::fixed, -1);
}

template <typename T>
std::string Format(T value, std::string_view format, int shortestLimit, int exactDigits) {
  // Non-finite values must leave here, since their to_chars text has no 'e' for Shortest to find.
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  const NumberFormat f = ParseFormat(format);
  switch (f.kind) {
    case 'F':
    case 'D':
      return Fixed(value, f.precision < 0 ? 2 : f.precision, exactDigits);
    case 'N':
      return GroupThousands(Fixed(value, f.precision < 0 ? 2 : f.precision, exactDigits));
    case 'E':
      return FixExponent(ToChars(value, std::chars_format::scientific, f.precision < 0 ? 6 : f.precision), 3);
    case 'G':
      // General style may produce plain decimal text, which FixExponent returns unchanged. With
      // "G3", 1234567 becomes "1.23E+06".
      if (f.precision > 0) return FixExponent(ToChars(value, std::chars_format::general, f.precision), 2);
      return Shortest(value, shortestLimit);
    default:
      return Shortest(value, shortestLimit);
  }
}

// Line breaks are not trimmed, so text that ends in one fails to parse.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char ca = a[i], cb = b[i];
    if (ca >= 'A' && ca <= 'Z') ca = static_cast<char>(ca - 'A' + 'a');
    if (cb >= 'A' && cb <= 'Z') cb = static_cast<char>(cb - 'A' + 'a');
    if (ca != cb) return false;
  }
  return true;
}

// Named values and a leading '+', which std::from_chars does not take.
template <typename T>
bool ParseSpecial(std::string_view& text, T& out, bool& handled) {
  // A false return rejects the text. On true, handled tells whether out already holds the value or
  // text is ready for std::from_chars.
  handled = true;
  bool negative = false;
  std::string_view body = text;
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
    negative = body[0] == '-';
    body.remove_prefix(1);
  }
  if (EqualsIgnoreCase(body, "NaN")) {
    out = std::numeric_limits<T>::quiet_NaN();
    return true;
  }
  if (EqualsIgnoreCase(body, "Infinity")) {
    out = negative ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
    return true;
  }
  // The check below also rejects a second sign and spellings such as "inf", which std::from_chars
  // would accept.
  handled = false;
  // Only plain decimal text from here on: digits, '.', exponent.
  if (body.empty() || !((body[0] >= '0' && body[0] <= '9') || body[0] == '.')) return false;
  // A minus stays in place because std::from_chars reads it itself.
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  return true;
}

}  // namespace

// The limit 9 keeps 1e8f as "100000000" but writes 1e9f as "1E+09".
std::string FormatFloat(float value, std::string_view format) { return Format(value, format, 9, 149); }
std::string FormatDouble(double value, std::string_view format) { return Format(value, format, 15, 1074); }

// Only D uses its precision here, as a minimum digit count; G and R give the plain digits.
std::string FormatInt(long long value, std::string_view format) {
  const NumberFormat f = ParseFormat(format);
  if (f.kind == 'F' || f.kind == 'N' || f.kind == 'E') {
    return FormatDouble(static_cast<double>(value), format);
  }
  std::string digits = std::to_string(value);
  if (f.kind == 'D' && f.precision > 0) {
    const bool negative = value < 0;
    // Zeros go between sign and digits, so -42 with "D5" gives "-00042". Working on text avoids
    // negating the smallest long long, which would overflow.
    std::string body = negative ? digits.substr(1) : digits;
    while (static_cast<int>(body.size()) < f.precision) body.insert(0, "0");
    digits = negative ? "-" + body : body;
  }
  return digits;
}

bool ParseDouble(std::string_view text, double& out) {
  text = Trim(text);
  bool handled = false;
  double value = 0.0;
  if (!ParseSpecial(text, value, handled)) return false;
  if (!handled) {
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // Trailing text, as in "1.5x", fails here, and so does a number outside the range of double.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return false;
  }
  out = value;
  return true;
}

bool ParseFloat(std::string_view text, float& out) {
  text = Trim(text);
  bool handled = false;
  float value = 0.0f;
  if (!ParseSpecial(text, value, handled)) return false;
  if (!handled) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    // Checked before the error code, because an out-of-range number is still consumed in full;
    // trailing text is thus refused whatever the size of the number.
    if (result.ptr != end) return false;
    if (result.ec == std::errc::result_out_of_range) {
      // Overflow reads as infinity and underflow as zero, like the engine's parser; the double
      // parse gives the direction.
      double wide = 0.0;
      const auto again = std::from_chars(text.data(), end, wide);
      if (again.ec != std::errc() || again.ptr != end) return false;
      value = static_cast<float>(wide);
    } else if (result.ec != std::errc()) {
      return false;
    }
  }
  out = value;
  return true;
}

bool ParseInt(std::string_view text, int& out) {
  text = Trim(text);
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  if (text.empty() || text[0] == '+') return false;
  int value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  // "3.5" stops at the point and "2147483648" is out of range, so both fail.
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return false;
  out = value;
  return true;
}

}  // namespace engine
