/*
 * Compiles a PCRE2 pattern once and returns the named groups of a match as a map. The constructor
 * keeps the compiled code and a match context that carries the limits; Match only reads these two
 * and takes fresh match data on each call. A pattern that fails to compile is reported as
 * std::invalid_argument, a match that ends in an error as InvalidDataError.
 */
#include "app/web/NamedPattern.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <stdexcept>

#include "app/foundation/Errors.h"

namespace appweave {

namespace {

std::string ErrorText(int code) {
  PCRE2_UCHAR buffer[256];
  const int length = pcre2_get_error_message(code, buffer, sizeof buffer);
  // A negative length means PCRE2 knows no text for the code or the text did not fit, so the
  // number is given instead.
  return length < 0 ? "error " + std::to_string(code) : std::string(reinterpret_cast<const char*>(buffer));
}

}  // namespace

struct NamedPattern::Compiled {
  pcre2_code* code = nullptr;
  pcre2_match_context* context = nullptr;
  ~Compiled() {
    pcre2_match_context_free(context);
    pcre2_code_free(code);
  }
};

// compiled_ already owns its object when a throw below leaves the constructor, so ~Compiled still
// frees what was created; both free functions accept null.
NamedPattern::NamedPattern(std::string_view pattern, Options options) : compiled_(std::make_unique<Compiled>()) {
  std::uint32_t flags = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
  if (options.IgnoreCase) flags |= PCRE2_CASELESS;
  if (options.MultiLine) flags |= PCRE2_MULTILINE;
  if (options.ExplicitCapture) flags |= PCRE2_NO_AUTO_CAPTURE;
  if (options.IgnorePatternWhitespace) flags |= PCRE2_EXTENDED;
  int error = 0;
  PCRE2_SIZE offset = 0;
  compiled_->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), flags, &error,
                                  &offset, nullptr);
  if (compiled_->code == nullptr) {
    throw std::invalid_argument("NamedPattern: " + ErrorText(error) + " at offset " + std::to_string(offset));
  }
  compiled_->context = pcre2_match_context_create(nullptr);
  if (compiled_->context == nullptr) throw std::bad_alloc();
  pcre2_set_match_limit(compiled_->context, kMatchLimit);
  pcre2_set_depth_limit(compiled_->context, kDepthLimit);
  pcre2_set_heap_limit(compiled_->context, kHeapLimitKiB);
}

// Defaulted here because deleting through unique_ptr needs the complete Compiled. A moved-from
// object holds null and must not be matched.
NamedPattern::~NamedPattern() = default;
NamedPattern::NamedPattern(NamedPattern&&) noexcept = default;
NamedPattern& NamedPattern::operator=(NamedPattern&&) noexcept = default;

std::optional<std::map<std::string, std::string>> NamedPattern::Match(std::string_view text) const {
  // Sized from the pattern, so the offset vector has a pair for every group.
  std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data(
      pcre2_match_data_create_from_pattern(compiled_->code, nullptr), &pcre2_match_data_free);
  if (!data) throw std::bad_alloc();
  // An empty view may hold a null pointer; PCRE2 gets a real address instead.
  const char* subject = text.empty() ? "" : text.data();
  const int rc = pcre2_match(compiled_->code, reinterpret_cast<PCRE2_SPTR>(subject), text.size(), 0, 0, data.get(),
                             compiled_->context);
  if (rc == PCRE2_ERROR_NOMATCH) return std::nullopt;
  if (rc < 0) throw InvalidDataError("pattern match failed: " + ErrorText(rc));

  std::uint32_t count = 0;
  std::uint32_t entrySize = 0;
  PCRE2_SPTR table = nullptr;
  pcre2_pattern_info(compiled_->code, PCRE2_INFO_NAMECOUNT, &count);
  pcre2_pattern_info(compiled_->code, PCRE2_INFO_NAMEENTRYSIZE, &entrySize);
  pcre2_pattern_info(compiled_->code, PCRE2_INFO_NAMETABLE, &table);
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
  std::map<std::string, std::string> groups;
  for (std::uint32_t i = 0; i < count; ++i) {
    // Each entry: the group number (two bytes, high first), then the name and a zero byte.
    const PCRE2_SPTR entry = table + static_cast<std::size_t>(i) * entrySize;
    // Bytes 1 and 2 give group 258, whose offsets are ovector[516] and ovector[517].
    const std::uint32_t number = (static_cast<std::uint32_t>(entry[0]) << 8) | entry[1];
    const PCRE2_SIZE start = ovector[2 * number];
    const PCRE2_SIZE end = ovector[2 * number + 1];
    // A group that took no part is left out, while one that matched nothing stays as an empty
    // string: (?<a>x)|(?<b>y*) on "" yields only b.
    if (start == PCRE2_UNSET || end < start) continue;
    groups[reinterpret_cast<const char*>(entry + 2)] = std::string(text.substr(start, end - start));
  }
  return groups;
}

}  // namespace appweave
