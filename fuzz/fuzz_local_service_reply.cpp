// Entry point for the local service's JSON replies: byte 0 picks the endpoint (every endpoint
// type a request can be made on, in the order of ServiceEndpointRef), the rest is the reply text
// read into it. A reply is either applied or refused with InvalidDataError; a refused reply
// leaves the endpoint exactly as it was, and an applied one re-encodes without error.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "app/foundation/Errors.h"
#include "app/web/LocalServiceJson.h"
#include "fuzz/FuzzSupport.h"

using fuzz_support::Require;

namespace {

using Ref = appweave::ServiceEndpointRef;

template <typename T>
T Make() {
  if constexpr (std::is_default_constructible_v<T>) {
    return T();
  } else {
    return T("name with spaces/and a slash");  // file, upload and named-text endpoints
  }
}

template <typename T>
void Check(std::string_view reply) {
  T endpoint = Make<T>();
  const std::string before = appweave::LocalServiceJson::Encode(&endpoint);
  try {
    appweave::LocalServiceJson::Populate(&endpoint, reply);
  } catch (const appweave::InvalidDataError&) {
    Require(appweave::LocalServiceJson::Encode(&endpoint) == before, "a refused reply changed the endpoint");
    return;
  }
  (void)appweave::LocalServiceJson::Encode(&endpoint);
}

template <std::size_t I = 0>
void CheckEndpoint(std::size_t index, std::string_view reply) {
  if constexpr (I < std::variant_size_v<Ref>) {
    if (index == I) return Check<std::remove_pointer_t<std::variant_alternative_t<I, Ref>>>(reply);
    CheckEndpoint<I + 1>(index, reply);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view reply(reinterpret_cast<const char*>(data + 1), size - 1);
  CheckEndpoint(data[0] % std::variant_size_v<Ref>, reply);
  return 0;
}
