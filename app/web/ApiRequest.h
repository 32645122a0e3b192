// The request family of the remote web service. A request is made by one of the forms below,
// which starts its transfer at once as a routine on the host behaviour, and is awaited by
// yielding it: it keeps the waiter suspended until it holds either a reply or an error. The
// family fixes the addressing (API base + route), the bodies (the engine's JSON utility,
// pretty-printed, application/json), the authorization header (sent only with a non-empty
// token), the failure results (connection, protocol and data processing errors), the reply
// decoding (the reply text must be one JSON value, read as the one member of an envelope) and the
// failure report: a WebRequestException with the full ApiError, or another exception for an
// undecodable reply, stored as the request's error and written to the engine log with its route
// (except on the telemetry route). Bodies, replies and the authorization header are never
// logged. Without an API base (WebServiceAddress) a request fails at once with result 2.
//
//   auto list = AnonymousGetRequest<std::vector<KeyTextRecord>>({route}, host);
//   co_yield list;
//   if (list->Result()) Use(*list->Result()); else Report(ApiError::FromException(list->Error()));
//
// Main thread only. If the host goes away first, the request stays pending.
#pragma once

#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/web/ApiError.h"
#include "app/web/WebProtocol.h"
#include "app/web/WebRecords.h"
#include "platform/engine/base/CustomYieldInstruction.h"
#include "platform/engine/base/JsonUtility.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/web/WebRequest.h"

namespace appweave {

// What a request is made on: its route and its time-out (seconds).
struct ApiEndpoint {
  std::string Route;
  int TimeoutSeconds = web_protocol::kDefaultTimeoutSeconds;
};

class ApiRequestBase : public engine::CustomYieldInstruction,
                       public std::enable_shared_from_this<ApiRequestBase> {
 public:
  const std::string& Route() const { return endpoint_.Route; }
  int Timeout() const { return endpoint_.TimeoutSeconds; }
  // API base + route; empty when no base is usable.
  std::string GetUrl() const;
  // Extra headers, in the order they are set on the transfer.
  const std::vector<std::pair<std::string, std::string>>& Headers() const { return headers_; }
  // Whether the authorization header is set (never its value).
  bool IsAuthorized() const;

  std::exception_ptr Error() const { return error_; }
  bool IsDone() const { return done_; }
  bool keepWaiting() override { return !done_; }

  // The engine results that count as failures: connection, protocol and data processing errors.
  static bool IsFailureResult(engine::WebRequestResult result);

 protected:
  ApiRequestBase(ApiEndpoint endpoint, std::string_view token);

  // Starts the guarded send routine of request on host (or fails at once without a base).
  void Start(engine::MonoBehaviour& host, engine::WebRequest request);
  // Stores the decoded reply; throws for a reply that cannot be decoded.
  virtual void Decode(const std::string& text) = 0;
  // text parsed as exactly one JSON value and wrapped as the envelope's member; throws with a
  // fixed message (never a piece of the text) when it is not JSON.
  engine::internal::Json ParseEnvelope(const std::string& text) const;
  // Throws the missing-member failure of this route.
  [[noreturn]] void ThrowMissingMember() const;

 private:
  friend struct ApiRequestRoutines;
  ApiEndpoint endpoint_;
  std::vector<std::pair<std::string, std::string>> headers_;
  std::exception_ptr error_;
  bool done_ = false;
};

template <typename Reply>
class ApiRequest final : public ApiRequestBase {
 public:
  ApiRequest(ApiEndpoint endpoint, std::string_view token) : ApiRequestBase(std::move(endpoint), token) {}

  // The decoded reply; null until the request succeeded.
  const std::shared_ptr<Reply>& Result() const { return result_; }

  // Starts request's transfer (used by the forms below).
  static std::shared_ptr<ApiRequest> Begin(std::shared_ptr<ApiRequest> request, engine::MonoBehaviour& host,
                                           engine::WebRequest transfer) {
    request->Start(host, std::move(transfer));
    return request;
  }

 private:
  void Decode(const std::string& text) override {
    if constexpr (std::is_same_v<Reply, EmptyResponse>) {
      if (text.find_first_not_of(" \t\r\n\f\v") == std::string::npos) {
        result_ = std::make_shared<EmptyResponse>();
        return;
      }
    }
    JsonEnvelope<Reply> envelope;
    engine::internal::ReadObject(ParseEnvelope(text), envelope);
    if (!envelope.Value) ThrowMissingMember();
    result_ = std::move(envelope.Value);
  }

  std::shared_ptr<Reply> result_;
};

namespace api_request_detail {
// The transfers of the forms: a GET, and a POST of JSON text.
engine::WebRequest MakeGet(const ApiRequestBase& request);
engine::WebRequest MakePost(const ApiRequestBase& request, std::string json);
}  // namespace api_request_detail

// GET of the route, the reply read into Reply; authorized when token is not empty.
template <typename Reply>
std::shared_ptr<ApiRequest<Reply>> GetRequest(ApiEndpoint endpoint, std::string_view token, engine::MonoBehaviour& host) {
  auto request = std::make_shared<ApiRequest<Reply>>(std::move(endpoint), token);
  engine::WebRequest transfer = api_request_detail::MakeGet(*request);
  return ApiRequest<Reply>::Begin(std::move(request), host, std::move(transfer));
}

// GET without authorization.
template <typename Reply>
std::shared_ptr<ApiRequest<Reply>> AnonymousGetRequest(ApiEndpoint endpoint, engine::MonoBehaviour& host) {
  return GetRequest<Reply>(std::move(endpoint), std::string_view(), host);
}

// POST of body as JSON; Reply EmptyResponse for calls whose reply carries nothing.
template <typename Body, typename Reply = EmptyResponse>
std::shared_ptr<ApiRequest<Reply>> PostRequest(ApiEndpoint endpoint, const Body& body, std::string_view token,
                                               engine::MonoBehaviour& host) {
  auto request = std::make_shared<ApiRequest<Reply>>(std::move(endpoint), token);
  engine::WebRequest transfer = api_request_detail::MakePost(*request, engine::JsonUtility::ToJson(body, true));
  return ApiRequest<Reply>::Begin(std::move(request), host, std::move(transfer));
}

// POST without authorization.
template <typename Body, typename Reply = EmptyResponse>
std::shared_ptr<ApiRequest<Reply>> AnonymousPostRequest(ApiEndpoint endpoint, const Body& body,
                                                        engine::MonoBehaviour& host) {
  return PostRequest<Body, Reply>(std::move(endpoint), body, std::string_view(), host);
}

// POST of a multipart form with the file at path as its one file part (read while sent; a file
// that cannot be read fails the request with result 4), on the upload route with the upload
// time-out; the reply is the upload's job.
std::shared_ptr<ApiRequest<UploadJobRecord>> FileUploadRequest(const std::string& path, std::string_view token,
                                                               engine::MonoBehaviour& host);

// The content type of an upload's file part by its file name's lower-cased extension.
std::string_view UploadContentType(std::string_view fileName);

}  // namespace appweave
