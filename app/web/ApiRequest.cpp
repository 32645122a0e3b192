/*
 * Runs web requests as coroutines and turns each outcome into a stored reply or a stored error. A
 * form builds the request and its transfer, and Start hands SendRoutine, wrapped in GuardRoutine,
 * to the host. The guard steps the routine by hand, so an exception from sending or decoding ends
 * in Fail instead of escaping into the host's coroutine. A waiter is released by done_, which is
 * set either by Fail or by the outermost guard after the reply has been decoded.
 */
#include "app/web/ApiRequest.h"

#include <filesystem>
#include <stdexcept>

#include "app/web/WebServiceAddress.h"
#include "platform/engine/base/Debug.h"

namespace appweave {

namespace protocol = web_protocol;

// The routines a request runs: the send routine inside its guard.
struct ApiRequestRoutines {
  // Sends transfer with the request's time-out and headers, then stores the decoded reply or
  // throws the failure.
  static engine::IEnumerator SendRoutine(std::shared_ptr<ApiRequestBase> request, engine::WebRequest transfer) {
    // All settings and headers go onto the transfer before SendRoutine is yielded, since that
    // starts the sending.
    transfer.SetTimeout(request->Timeout());
    transfer.SetConnectTimeout(protocol::kConnectTimeoutSeconds);
    transfer.SetMaxResponseBytes(protocol::kMaxReplyBytes);
    if (!WebServiceAddress::ExtraCaFile().empty()) transfer.SetExtraCaFile(WebServiceAddress::ExtraCaFile());
    for (const auto& [name, value] : request->headers_) transfer.SetRequestHeader(name, value);
    co_yield transfer.SendRoutine();
    // The result is meaningful only once the yield above has finished. The reply body travels in
    // the ApiError's Text, while Fail logs only the error text.
    if (ApiRequestBase::IsFailureResult(transfer.result())) {
      throw WebRequestException(ApiError{static_cast<std::int32_t>(transfer.result()), transfer.responseCode(),
                                         transfer.error(), transfer.Text()});
    }
    // A throw from Decode takes the same path as a failed transfer: the guard stores it as the
    // request's error.
    request->Decode(transfer.Text());
  }

  // Advances inner until it ends or throws; a throw becomes the request's error (logged unless
  // on the telemetry route). Nested routines run inside guards of their own.
  static engine::IEnumerator GuardRoutine(engine::IEnumerator inner, std::shared_ptr<ApiRequestBase> request,
                                          bool outermost) {
    for (;;) {
      bool more = false;
      try {
        // An exception thrown in the routine's body surfaces from this call, which is why only
        // this step needs the try block.
        more = inner.MoveNext();
      } catch (...) {
        Fail(*request, std::current_exception());
        co_return;
      }
      if (!more) break;
      const engine::YieldItem item = inner.Current();
      if (const auto* nested = std::get_if<engine::IEnumerator>(&item.value())) {
        // The nested routine is wrapped too, because the host advances it directly and a throw
        // there would never pass through this guard's MoveNext.
        co_yield GuardRoutine(*nested, request, false);
        // The nested guard has already consumed the exception, so inner knows nothing of it.
        // Without this check inner would be resumed as if its nested routine had succeeded.
        if (request->error_) co_return;
      } else {
        co_yield item;
      }
    }
    // A nested guard must not set this: the waiter would resume when the transfer ends, before
    // Decode has stored the reply.
    if (outermost) request->done_ = true;
  }

  static void Fail(ApiRequestBase& request, std::exception_ptr error) {
    // The error is stored before the route is checked, so telemetry callers can still read it from
    // Error().
    request.error_ = error;
    request.done_ = true;
    if (request.Route() == protocol::kTelemetryRoute) return;
    std::string what = "unknown failure";
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& failure) {
      what = failure.what();
    } catch (...) {
    }
    engine::Debug::LogError("Web request " + request.Route() + " failed: " + what);
  }
};

ApiRequestBase::ApiRequestBase(ApiEndpoint endpoint, std::string_view token) : endpoint_(std::move(endpoint)) {
  // With an empty token no header is added at all, so IsAuthorized reports false.
  if (!token.empty()) {
    headers_.emplace_back(std::string(protocol::kAuthorizationHeader),
                          std::string(protocol::kAuthorizationPrefix) + std::string(token));
  }
}

std::string ApiRequestBase::GetUrl() const {
  const std::string base = WebServiceAddress::ApiBaseUrl();
  // Without a base the result is empty rather than the bare route; Start relies on this to detect
  // the case.
  return base.empty() ? std::string() : base + endpoint_.Route;
}

bool ApiRequestBase::IsAuthorized() const {
  for (const auto& header : headers_) {
    if (header.first == protocol::kAuthorizationHeader) return true;
  }
  return false;
}

bool ApiRequestBase::IsFailureResult(engine::WebRequestResult result) {
  return result == engine::WebRequestResult::ConnectionError || result == engine::WebRequestResult::ProtocolError ||
         result == engine::WebRequestResult::DataProcessingError;
}

void ApiRequestBase::Start(engine::MonoBehaviour& host, engine::WebRequest transfer) {
  // The forms build their transfers from GetUrl(), so an empty URL means there is no base. No
  // coroutine starts, and the request is already done when the form returns it.
  if (transfer.url().empty()) {
    ApiRequestRoutines::Fail(*this, std::make_exception_ptr(WebRequestException(
                                        ApiError{static_cast<std::int32_t>(engine::WebRequestResult::ConnectionError), 0,
                                                 std::string(protocol::text::kNoBase), std::string()})));
    return;
  }
  // The request must already be owned by a shared_ptr, or shared_from_this throws. The coroutine
  // frames hold this reference, so the request outlives a caller that drops its own.
  std::shared_ptr<ApiRequestBase> self = shared_from_this();
  host.StartCoroutine(ApiRequestRoutines::GuardRoutine(ApiRequestRoutines::SendRoutine(self, std::move(transfer)), self,
                                                       true));
}

engine::internal::Json ApiRequestBase::ParseEnvelope(const std::string& text) const {
  engine::internal::Json reply;
  try {
    reply = engine::internal::Json::parse(text);
  } catch (const std::exception&) {
    // The parser's message quotes the text, which may hold tokens: a fixed text instead.
    throw std::runtime_error(endpoint_.Route + std::string(protocol::text::kReplyNotJson));
  }
  engine::internal::Json envelope = engine::internal::Json::object();
  // Wrapping lets a reply that is not an object be read as a field: [1,2] becomes {"value":[1,2]}.
  envelope["value"] = std::move(reply);
  return envelope;
}

void ApiRequestBase::ThrowMissingMember() const {
  throw std::runtime_error(endpoint_.Route + std::string(protocol::text::kMissingMember));
}

namespace api_request_detail {

engine::WebRequest MakeGet(const ApiRequestBase& request) { return engine::WebRequest::Get(request.GetUrl()); }

engine::WebRequest MakePost(const ApiRequestBase& request, std::string json) {
  return engine::WebRequest::Post(request.GetUrl(), std::move(json), protocol::kJsonContentType);
}

}  // namespace api_request_detail

std::string_view UploadContentType(std::string_view fileName) {
  // The extension keeps its dot, so "Scan.JPG" is looked up as ".jpg"; entries in the table must
  // be lower case with a dot to match.
  std::string extension = std::filesystem::path(fileName).extension().string();
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  for (const auto& type : protocol::kUploadTypes) {
    if (extension == type.Extension) return type.ContentType;
  }
  return protocol::kUploadFallbackType;
}

std::shared_ptr<ApiRequest<UploadJobRecord>> FileUploadRequest(const std::string& path, std::string_view token,
                                                               engine::MonoBehaviour& host) {
  auto request = std::make_shared<ApiRequest<UploadJobRecord>>(
      ApiEndpoint{std::string(protocol::kUploadRoute), protocol::kUploadTimeoutSeconds}, token);
  // Only the last path component is sent as the file name: "scans/a.png" gives "a.png". The full
  // path serves to read the file.
  const std::string fileName = std::filesystem::path(path).filename().string();
  engine::WebRequest transfer = engine::WebRequest::PostForm(
      request->GetUrl(), {{std::string(protocol::kUploadField), std::string(), path, fileName,
                           std::string(UploadContentType(fileName))}});
  return ApiRequest<UploadJobRecord>::Begin(std::move(request), host, std::move(transfer));
}

}  // namespace appweave
