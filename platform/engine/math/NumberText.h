#pragma once
// Locale-independent number text: '.' is always the decimal point, whatever the process locale.
//
// Format strings follow the small subset of numeric formats the engine's ToString accepts:
//   ""          shortest text that reads back to the same float ("0.1", "1E+20" style exponents)
//   "F<n>"      fixed, n decimals (default 2), halves of the exact value away from zero
//               (0.125 -> "0.13"); a value that rounds to zero is written without sign ("0.00")
//   "N<n>"      as F with ',' between thousands groups
//   "E<n>"      scientific, n decimals (default 6), exponent of at least three digits ("1.5E+003")
//   "G<n>"      n significant digits (shortest round-trip when n is absent or 0)
// Lower-case letters are accepted. An unknown format falls back to "G".

#include <string>
#include <string_view>

namespace engine {

// Writes value with the given format (see above). Non-finite values give "NaN",
// "Infinity" and "-Infinity".
std::string FormatFloat(float value, std::string_view format = {});
std::string FormatDouble(double value, std::string_view format = {});
std::string FormatInt(long long value, std::string_view format = {});

// Reads a whole decimal float (optional sign, digits, '.', exponent; "NaN", "Infinity",
// "-Infinity"). Surrounding spaces are allowed. Returns false and leaves out untouched when the
// text is not entirely one number.
bool ParseFloat(std::string_view text, float& out);
bool ParseDouble(std::string_view text, double& out);
// Reads a whole decimal integer in range of int; false otherwise.
bool ParseInt(std::string_view text, int& out);

}  // namespace engine
