// Entry point for the local service's JSON replies: byte 0 picks the endpoint the rest is read
// into. A reply is either applied or refused with InvalidDataError; a refused reply leaves the
// endpoint exactly as it was, and an applied one re-encodes without error.
#include <cstdint>
#include <string>
#include <string_view>

#include "app/foundation/Errors.h"
#include "app/web/LocalServiceJson.h"
#include "fuzz/FuzzSupport.h"

using fuzz_support::Require;

namespace {

template <typename T>
void Check(std::string_view reply) {
  T endpoint;
  const std::string before = appweave::LocalServiceJson::Encode(&endpoint);
  try {
    appweave::LocalServiceJson::Populate(&endpoint, reply);
  } catch (const appweave::InvalidDataError&) {
    Require(appweave::LocalServiceJson::Encode(&endpoint) == before, "a refused reply changed the endpoint");
    return;
  }
  (void)appweave::LocalServiceJson::Encode(&endpoint);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view reply(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 8) {
    case 0: Check<appweave::PrimaryServiceEndpoint>(reply); break;
    case 1: Check<appweave::TransformEndpoint>(reply); break;
    case 2: Check<appweave::AreaEndpoint>(reply); break;
    case 3: Check<appweave::StringListEndpoint>(reply); break;
    case 4: Check<appweave::CameraIntrinsicsEndpoint>(reply); break;
    case 5: Check<appweave::ServiceEndpointF>(reply); break;
    case 6: Check<appweave::ServiceEndpointC>(reply); break;
    default: Check<appweave::ServiceEndpointE>(reply); break;
  }
  return 0;
}
