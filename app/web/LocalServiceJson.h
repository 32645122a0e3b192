// `LocalServiceJson`: the JSON form of every local-service endpoint object, and where each one
// lives (port, route, time-out). Bodies hold exactly the endpoint's data fields in declaration
// order; replies fill the fields whose member is present and keep the others. Main thread (the
// endpoints are main-thread objects); the functions themselves hold no state.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "app/core/seams/WebClientSeam.h"

namespace appweave::LocalServiceJson {

struct Address {
  int Port = 0;
  std::string Route;
  // Whole seconds for one request.
  int TimeoutSeconds = 3;
  // Largest reply kept (bytes); a larger one ends the request as a data processing error.
  std::size_t MaxReplyBytes = 0;
};

// Port, route and time-out of the endpoint. Throws ArgumentMissingError for a null endpoint.
Address AddressOf(const ServiceEndpointRef& endpoint);

// The endpoint's data fields as one compact JSON object.
std::string Encode(const ServiceEndpointRef& endpoint);

// Reads `reply` (leading and trailing comments allowed, date-like texts stay texts) and writes
// each member that names a data field into the endpoint; unknown members are ignored. Throws
// InvalidDataError, leaving the endpoint unchanged, when the reply is not one JSON object, has
// other content after it, or a member has the wrong type or size.
void Populate(const ServiceEndpointRef& endpoint, std::string_view reply);

}  // namespace appweave::LocalServiceJson
