/*
 * Adds the request forms that do not fit the JSON-in, JSON-out pattern: raw fetches and file
 * uploads. Each routine resets the outcome, gets its URL from UrlOrFail, and passes the request to
 * LocalServiceClient::Exchange, which sets the final result. The helpers that can fail finish the
 * outcome themselves, so their callers just stop. Uploads read the whole file into memory before
 * anything is sent.
 */
#include "app/web/LocalServiceForms.h"

#include <fstream>
#include <optional>
#include <string>

#include "app/core/Guid.h"
#include "app/tracking/LocalServiceConfig.h"
#include "app/web/LocalServiceClient.h"
#include "app/web/LocalServiceJson.h"
#include "app/web/LocalServiceProtocol.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/web/WebRequest.h"

namespace appweave::LocalServiceForms {

namespace {

namespace protocol = local_service_protocol;

// The endpoint's URL with the stored host; empty after ending the request as a connection error
// (no client installed, or a refused host).
std::string UrlOrFail(const ServiceEndpointRef& endpoint, ServiceRequestOutcome& outcome) {
  // An empty URL has two causes that GetUrl does not tell apart, so the seam is asked afterwards
  // which one to report.
  std::string url = LocalServiceEndpoint::GetUrl(endpoint);
  if (!url.empty()) return url;
  if (LocalServiceClientSeam::IsInstalled()) {
    LocalServiceClient::RefuseHost(LocalServiceConfig::Host(), &outcome);
  } else {
    engine::Debug::LogWarning("local service request: no local-service client is installed");
    LocalServiceClient::Finish(&outcome, ServiceResult::ConnectionError);
  }
  return {};
}

// The whole file at path, or nullopt with the reason in error.
std::optional<std::string> ReadUploadFile(const std::string& path, std::string& error) {
  // Opened at its end, so that tellg gives the size without a separate query.
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) {
    error = "cannot be opened";
    return std::nullopt;
  }
  const std::streamoff size = file.tellg();
  // The negative case must come first, since the cast would turn -1 into a huge size. The limit
  // itself is allowed: 67,108,864 bytes pass, one more is refused.
  if (size < 0 || static_cast<std::uint64_t>(size) > kMaxUploadBytes) {
    error = size < 0 ? "cannot be read" : "is larger than " + std::to_string(kMaxUploadBytes) + " bytes";
    return std::nullopt;
  }
  std::string bytes(static_cast<std::size_t>(size), '\0');
  file.seekg(0);
  // Fails when fewer bytes arrive than were measured, for instance because the file shrank
  // meanwhile. An empty file reads well and gives an empty text, which is not the same as nullopt.
  if (!file.read(bytes.data(), size)) {
    error = "cannot be read";
    return std::nullopt;
  }
  return bytes;
}

// Ends an upload whose file cannot be read: one error line, a data processing error.
std::optional<std::string> ReadOrFail(const ServiceUploadData& endpoint, ServiceRequestOutcome& outcome) {
  std::string error;
  std::optional<std::string> bytes = ReadUploadFile(endpoint.Path, error);
  if (!bytes) {
    engine::Debug::LogError("Local service upload: the file \"" + endpoint.Path + "\" " + error);
    LocalServiceClient::Finish(&outcome, ServiceResult::DataProcessingError);
  }
  return bytes;
}

// A quoted form parameter: quotes and line breaks escaped as a form submission escapes them.
std::string FormQuoted(std::string_view text) {
  // The name a"b becomes "a%22b" with its outer quotes. A raw quote would end the parameter early,
  // and a raw line break would end the header line.
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"') {
      out += "%22";
    } else if (c == '\r') {
      out += "%0D";
    } else if (c == '\n') {
      out += "%0A";
    } else {
      out.push_back(c);
    }
  }
  return out + "\"";
}

// The routine holds outcome by reference and the endpoint as a pointer, so both must outlive it;
// accept runs only after a successful transfer.
engine::IEnumerator FetchRaw(ServiceEndpointRef endpoint, ServiceRequestOutcome& outcome,
                             std::function<void(const engine::WebRequest&)> accept) {
  outcome = ServiceRequestOutcome{};
  const std::string url = UrlOrFail(endpoint, outcome);
  if (url.empty()) co_return;
  co_yield LocalServiceClient::Exchange(engine::WebRequest::Get(url), LocalServiceJson::AddressOf(endpoint),
                                        &outcome, std::move(accept));
}

}  // namespace

engine::IEnumerator FetchBytes(ServiceBinaryEndpoint& endpoint, ServiceRequestOutcome& outcome) {
  ServiceBinaryEndpoint* target = &endpoint;
  // The reply bypasses LocalServiceJson, so Kind keeps its value. After a failed request the old
  // bytes stay, and the caller has to look at the outcome.
  return FetchRaw(target, outcome, [target](const engine::WebRequest& request) {
    target->Bytes.assign(request.Text().begin(), request.Text().end());
  });
}

engine::IEnumerator FetchText(ServiceNamedTextEndpoint& endpoint, ServiceRequestOutcome& outcome) {
  ServiceNamedTextEndpoint* target = &endpoint;
  // Only Text is replaced; Name stays as the caller set it.
  return FetchRaw(target, outcome, [target](const engine::WebRequest& request) { target->Text = request.Text(); });
}

engine::IEnumerator Upload(ServiceFormUploadEndpoint& endpoint, ServiceRequestOutcome& outcome) {
  outcome = ServiceRequestOutcome{};
  // The file comes before the URL, so an unreadable file is reported as such even when the host
  // would be refused too.
  const std::optional<std::string> bytes = ReadOrFail(endpoint, outcome);
  if (!bytes) co_return;
  const std::string url = UrlOrFail(&endpoint, outcome);
  if (url.empty()) co_return;
  // A new GUID for each upload keeps the delimiter from turning up inside the file's bytes, where
  // it would cut the part short.
  const std::string boundary = "studio-form-" + Guid::NewCompactText();
  // The empty line at the end separates the part's headers from the file's bytes.
  std::string body = "--" + boundary + "\r\nContent-Disposition: form-data; name=" +
                     FormQuoted(protocol::kFormFieldName) + "; filename=" + FormQuoted(endpoint.FileName) +
                     "\r\nContent-Type: " + std::string(protocol::kFileContentType) + "\r\n\r\n";
  body += *bytes;
  // The line break before the delimiter belongs to the delimiter, not to the file; the two dashes
  // after it mark the end of the form.
  body += "\r\n--" + boundary + "--\r\n";
  // The header names the boundary without the two leading dashes that each delimiter in the body
  // carries.
  engine::WebRequest request = engine::WebRequest::Post(
      url, std::move(body), std::string(protocol::kFormContentType) + "; boundary=" + boundary);
  co_yield LocalServiceClient::Exchange(std::move(request), LocalServiceJson::AddressOf(&endpoint), &outcome,
                                        LocalServiceClient::Populator(&endpoint));
}

engine::IEnumerator Upload(ServiceFileUploadEndpoint& endpoint, ServiceRequestOutcome& outcome) {
  outcome = ServiceRequestOutcome{};
  std::optional<std::string> bytes = ReadOrFail(endpoint, outcome);
  if (!bytes) co_return;
  const std::string url = UrlOrFail(&endpoint, outcome);
  if (url.empty()) co_return;
  // The bytes are moved rather than copied, so bytes must not be used after this line.
  engine::WebRequest request = engine::WebRequest::Post(url, std::move(*bytes), protocol::kFileContentType);
  co_yield LocalServiceClient::Exchange(std::move(request), LocalServiceJson::AddressOf(&endpoint), &outcome,
                                        LocalServiceClient::Populator(&endpoint));
}

}  // namespace appweave::LocalServiceForms
