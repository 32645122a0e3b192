// `LocalServiceForms`: the request forms that single local-service endpoints add to the common
// operations: raw bytes and raw text fetched with a GET, and a file uploaded as a multipart form
// or as the request body. Like every request they are routines (not started) that end with the
// outcome set and one log line; they never throw for network failures. The endpoint and the
// outcome must outlive the routine. Nothing in the application uses these endpoints yet.
// Main thread only.
#pragma once

#include <cstddef>

#include "app/core/seams/WebClientSeam.h"

namespace appweave::LocalServiceForms {

// Largest file an upload form reads (bytes); a larger one is refused like an unreadable one.
inline constexpr std::size_t kMaxUploadBytes = 64u * 1024u * 1024u;

// GET of the endpoint's URL; on success the reply's bytes replace Bytes (no JSON involved).
engine::IEnumerator FetchBytes(ServiceBinaryEndpoint& endpoint, ServiceRequestOutcome& outcome);
// GET of the endpoint's URL; on success the reply's text replaces Text.
engine::IEnumerator FetchText(ServiceNamedTextEndpoint& endpoint, ServiceRequestOutcome& outcome);
// POST of a multipart form with one binary field (the protocol's field name) holding the file at
// Path, sent under FileName; the JSON reply fills the endpoint. A file that cannot be read (or is
// larger than kMaxUploadBytes) ends the routine at once with a data processing error (4) and one
// error line; nothing is sent.
engine::IEnumerator Upload(ServiceFormUploadEndpoint& endpoint, ServiceRequestOutcome& outcome);
// POST of the file at Path as the body, with the protocol's file content type; otherwise as the
// form upload.
engine::IEnumerator Upload(ServiceFileUploadEndpoint& endpoint, ServiceRequestOutcome& outcome);

}  // namespace appweave::LocalServiceForms
