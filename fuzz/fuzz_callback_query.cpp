// Entry point for the account page's callback text: ParseCallbackQuery on the input, then what
// the client does with the tokens parameter (the engine's JSON utility into CallbackTokens).
// Every name and value comes from the input (decoding only shortens), names are never empty, and
// a failed token decode is an ArgumentException, nothing else.
#include <cstdint>
#include <string>
#include <string_view>

#include "app/web/CallbackQuery.h"
#include "app/web/WebProtocol.h"
#include "app/web/WebRecords.h"
#include "fuzz/FuzzSupport.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/base/JsonUtility.h"

using fuzz_support::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto values = appweave::ParseCallbackQuery(text);
  for (const auto& [name, value] : values) {
    Require(!name.empty(), "an empty name was kept");
    Require(name.size() + value.size() < size, "a pair is longer than its text");
  }
  const auto tokens = values.find(std::string(appweave::web_protocol::kTokensParameter));
  if (tokens != values.end()) {
    appweave::CallbackTokens decoded;
    try {
      engine::JsonUtility::FromJsonOverwrite(tokens->second, decoded);
    } catch (const engine::ArgumentException&) {
    }
  }
  return 0;
}
