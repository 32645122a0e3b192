// Entry point for the stored usage-event queues: ParseQueue on the input as the preference's
// text. It gives documents (none empty) or an ArgumentException whose message is the fixed text,
// never a piece of the input; a parsed queue written back reads back the same.
#include <cstdint>
#include <string>
#include <string_view>

#include "app/foundation/JsonStoredValue.h"
#include "app/web/TelemetryEvents.h"
#include "app/web/WebProtocol.h"
#include "fuzz/FuzzSupport.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/base/JsonUtility.h"

using fuzz_support::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> documents;
  try {
    documents = appweave::WebTelemetry::ParseQueue(text);
  } catch (const engine::ArgumentException& error) {
    Require(std::string_view(error.what()) == appweave::web_protocol::text::kStoredQueueUnreadable,
            "a refused queue's message is not the fixed text");
    return 0;
  }
  for (const auto& document : documents) Require(!document.empty(), "an empty document was kept");
  appweave::JsonValueWrapper<std::vector<std::string>> wrapper;
  wrapper.value = documents;
  Require(appweave::WebTelemetry::ParseQueue(engine::JsonUtility::ToJson(wrapper, true)) == documents,
          "a written queue does not read back");
  return 0;
}
