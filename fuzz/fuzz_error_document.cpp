// Entry point for the sign-in form's reading of the web service's error document: any reply text
// gives a message that is not blank and one of the four field kinds.
#include <cctype>
#include <cstdint>
#include <string_view>

#include "app/ui/pages/PageTexts.h"
#include "app/ui/pages/ServerErrorReply.h"
#include "fuzz/FuzzSupport.h"

using fuzz_support::Require;
namespace texts = appweave::ui::PageTexts;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto [message, kind] = appweave::ui::ServerErrorReply::Describe(text);
  bool blank = true;
  for (const unsigned char c : message) blank = blank && std::isspace(c) != 0;
  Require(!blank, "a blank message");
  Require(kind == texts::kErrorDefaultKind || kind == texts::kErrorGeneralKind || kind == texts::kSignInEmail ||
              kind == texts::kSignInPassword,
          "an unknown field kind");
  return 0;
}
