/*
 * Runs requests to the local service as routines and turns the end of each one into an outcome, a
 * log line and, on success, a filled endpoint. SendRoutine works out address, host and mapped
 * port, then leaves the transfer to Exchange. ConfirmCommand and ConfirmText are loops on top that
 * repeat requests until the service confirms or a deadline passes. Endpoints and outcomes are held
 * by pointer or reference across yields, so they must stay alive until the routine has ended or
 * been dropped.
 */
#include "app/web/LocalServiceClient.h"

#include <exception>
#include <limits>
#include <optional>
#include <utility>

#include "app/core/CoreTexts.h"
#include "app/foundation/Errors.h"
#include "app/tracking/LocalServiceConfig.h"
#include "app/web/LocalServiceJson.h"
#include "app/web/LocalServiceProtocol.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/base/Time.h"
#include "platform/engine/base/WaitForSecondsRealtime.h"
#include "platform/engine/web/WebRequest.h"

namespace appweave {

namespace {

namespace protocol = local_service_protocol;

constexpr std::size_t kDetailChars = 400;

static_assert(protocol::kDefaultServiceVersion == CoreTexts::kServiceAddressPlaceholder,
              "a default service must answer with the application's own default version text");

// The result is a view into text, so it lives no longer than the caller's string. Form feed and
// vertical tab are stripped too, which a JSON parser would not accept as white space around a
// reply.
std::string_view Trim(std::string_view text) {
  const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

// The body is encoded here, from the endpoint's fields as they stand now; later changes to the
// endpoint do not reach the request. GET and DELETE carry no body.
engine::WebRequest BuildRequest(ServiceRequestMethod method, std::string url, const ServiceEndpointRef& endpoint) {
  switch (method) {
    case ServiceRequestMethod::Post:
      return engine::WebRequest::Post(std::move(url), LocalServiceJson::Encode(endpoint),
                                      protocol::kJsonContentType);
    case ServiceRequestMethod::Put: {
      engine::WebRequest request = engine::WebRequest::Put(std::move(url), LocalServiceJson::Encode(endpoint));
      // Put is given no content type, unlike Post above, so the JSON type has to be set as a
      // header.
      request.SetRequestHeader(protocol::kContentTypeHeader, protocol::kJsonContentType);
      return request;
    }
    case ServiceRequestMethod::Delete:
      return engine::WebRequest::Delete(std::move(url));
    case ServiceRequestMethod::Get:
      break;
  }
  return engine::WebRequest::Get(std::move(url));
}

void LogLine(std::string_view url, std::string_view method, ServiceResult result, std::string_view detail) {
  // The cast relies on ServiceResult and the engine's WebRequestResult using the same numbers;
  // Exchange relies on it in the other direction.
  engine::Debug::Log("Local service request " + std::string(url) + " " + std::string(method) + " " +
                     engine::ToString(static_cast<engine::WebRequestResult>(result)) +
                     (detail.empty() ? std::string() : " " + std::string(detail)));
}

// The URL of a request on `endpoint`: the given host, or the stored one, with the port mapped by
// the client's options. Empty when the host is refused.
std::string UrlOf(const LocalServiceJson::Address& address, std::string_view host,
                  const std::map<int, int>& portOverrides) {
  // With an override of 8000 to 49200, an endpoint on 8000 goes to 49200 while one on 8001 keeps
  // its port.
  const auto mapped = portOverrides.find(address.Port);
  const int port = mapped == portOverrides.end() ? address.Port : mapped->second;
  return LocalServiceClient::BuildUrl(host, port, address.Route);
}

// The spec and the port map are taken by value because the routine runs on after the call that
// made it has returned.
engine::IEnumerator SendRoutine(ServiceRequestSpec spec, std::map<int, int> portOverrides) {
  ServiceRequestOutcome* outcome = spec.Outcome;
  if (outcome) {
    outcome->Result = 0;
    outcome->Finished = false;
  }
  LocalServiceJson::Address address = LocalServiceJson::AddressOf(spec.Endpoint);
  // A time-out of 1 or more replaces the endpoint's own; zero or a negative one counts as not
  // given.
  if (spec.TimeoutSeconds && *spec.TimeoutSeconds >= 1) address.TimeoutSeconds = *spec.TimeoutSeconds;
  const std::string host = spec.Host ? *spec.Host : LocalServiceConfig::Host();
  const std::string url = UrlOf(address, host, portOverrides);
  // The outcome must be finished on this path as well, or a caller waiting for Finished would wait
  // forever.
  if (url.empty()) {
    LocalServiceClient::RefuseHost(host, outcome);
    co_return;
  }
  co_yield LocalServiceClient::Exchange(BuildRequest(spec.Method, url, spec.Endpoint), address, outcome,
                                        LocalServiceClient::Populator(spec.Endpoint));
}

// Posts a command once, then polls its status with GET. Only the completed status confirms; a
// failed request or a text that is neither completed nor pending ends the polling at once with
// false. With a time-out of zero nothing is sent and the callback gets false.
engine::IEnumerator ConfirmCommand(ServiceEndpointE& endpoint, std::function<void(bool)> callback,
                                   float timeoutSeconds) {
  const float deadline = engine::Time::realtimeSinceStartup() + timeoutSeconds;
  bool confirmed = false;
  if (engine::Time::realtimeSinceStartup() < deadline) {
    // A reply without the text member leaves the field as it was, so an old status has to be
    // cleared before each request or it could pass for a new one.
    endpoint.Text.clear();
    ServiceRequestOutcome post;
    co_yield LocalServiceEndpoint::SendJsonA(&endpoint, post);
    bool accepted = post.IsSuccess();
    while (accepted && engine::Time::realtimeSinceStartup() < deadline) {
      endpoint.Text.clear();
      ServiceRequestOutcome get;
      co_yield LocalServiceEndpoint::SendGet(&endpoint, get);
      confirmed = get.IsSuccess() && endpoint.Text == protocol::kStatusCompleted;
      const bool pending = get.IsSuccess() && endpoint.Text == protocol::kStatusPending;
      // Checked again before the pause, so that no half second is spent waiting once the time is
      // up. A completed status that arrives after the deadline still counts.
      if (!pending || engine::Time::realtimeSinceStartup() >= deadline) break;
      co_yield engine::WaitForSecondsRealtime{0.5f};
    }
  }
  if (callback) callback(confirmed);
}

// host empty: the stored host, read for every request.
engine::IEnumerator ConfirmText(StringListEndpoint& endpoint, std::string wanted, std::optional<std::string> host,
                                std::function<void(bool)> callback, float timeoutSeconds) {
  // An infinite time-out gives an infinite deadline, so timeLeft stays true and only a match ends
  // the loop.
  const float deadline = engine::Time::realtimeSinceStartup() + timeoutSeconds;
  const auto timeLeft = [deadline] { return engine::Time::realtimeSinceStartup() < deadline; };
  const auto send = [&](ServiceRequestMethod method, ServiceRequestOutcome& outcome) {
    ServiceRequestSpec spec;
    spec.Method = method;
    spec.Endpoint = &endpoint;
    // Without a host in the spec, SendRoutine reads the stored one anew, so a changed host takes
    // effect from the next request.
    spec.Host = host;
    spec.Outcome = &outcome;
    return LocalServiceEndpoint::Send(std::move(spec));
  };
  bool ok = false;
  while (timeLeft()) {
    ServiceRequestOutcome get;
    co_yield send(ServiceRequestMethod::Get, get);
    // Asking first means that no PUT is sent when the service already reports the wanted text.
    if (get.IsSuccess() && endpoint.Reported == wanted) {
      ok = true;
      break;
    }
    if (!timeLeft()) break;
    // Set again in each round, since the reply to the GET may have overwritten Requested.
    endpoint.Requested = wanted;
    ServiceRequestOutcome put;
    co_yield send(ServiceRequestMethod::Put, put);
    // The reply to the PUT fills the endpoint too, so a service that answers with the new text is
    // confirmed without another GET.
    if (put.IsSuccess() && endpoint.Reported == wanted) {
      ok = true;
      break;
    }
    if (!timeLeft()) break;
    co_yield engine::WaitForSecondsRealtime{1.0f};
  }
  if (callback) callback(ok);
}

}  // namespace

std::string LocalServiceClient::BuildUrl(std::string_view host, int port, std::string_view route) {
  // The host comes from a stored preference: refuse anything that would move the request to
  // another path, user or scheme.
  if (host.empty() || host.find_first_of("/\\?#@ \t\r\n%") != std::string_view::npos) return {};
  // Host "localhost", port 8000 and route "/a" give the scheme followed by "localhost:8000/a". The
  // route must bring its own leading slash, as none is added.
  return std::string(protocol::kScheme) + std::string(host) + ":" + std::to_string(port) + std::string(route);
}

std::string LocalServiceClient::ProtocolErrorDetail(long status, std::string_view reply) {
  const std::string_view trimmed = Trim(reply);
  // A reply shorter than the limit is taken whole, and an empty one leaves just the status and the
  // colon.
  return "HTTP " + std::to_string(status) + ": " + std::string(trimmed.substr(0, kDetailChars));
}

engine::IEnumerator LocalServiceClient::Send(ServiceRequestSpec spec) {
  // The port map is copied at the call, so the routine does not refer back to this client.
  return SendRoutine(std::move(spec), options_.PortOverrides);
}

engine::IEnumerator LocalServiceClient::RoutineA(ServiceEndpointE& endpoint, std::function<void(bool)> callback,
                                                 float timeoutSeconds) {
  return ConfirmCommand(endpoint, std::move(callback), timeoutSeconds);
}

engine::IEnumerator LocalServiceClient::RoutineC(StringListEndpoint& endpoint, std::string wanted,
                                                 std::string host, std::function<void(bool)> callback,
                                                 float timeoutSeconds) {
  // Read once at the call, so the whole confirmation stays with one host even if the stored one
  // changes meanwhile; RoutineD follows such a change.
  if (host.empty()) host = LocalServiceConfig::Host();
  return ConfirmText(endpoint, std::move(wanted), std::move(host), std::move(callback), timeoutSeconds);
}

engine::IEnumerator LocalServiceClient::RoutineD(StringListEndpoint& endpoint, std::string wanted) {
  return ConfirmText(endpoint, std::move(wanted), std::nullopt, {}, std::numeric_limits<float>::infinity());
}

std::string LocalServiceClient::GetUrl(const ServiceEndpointRef& endpoint) const {
  return UrlOf(LocalServiceJson::AddressOf(endpoint), LocalServiceConfig::Host(), options_.PortOverrides);
}

void LocalServiceClient::Finish(ServiceRequestOutcome* outcome, ServiceResult result) {
  if (!outcome) return;
  outcome->Result = static_cast<int>(result);
  outcome->Finished = true;
}

std::function<void(const engine::WebRequest&)> LocalServiceClient::Populator(ServiceEndpointRef endpoint) {
  // Captures the endpoint reference, not its data: the endpoint is written when the reply arrives
  // and must still exist then.
  return [endpoint](const engine::WebRequest& request) { LocalServiceJson::Populate(endpoint, Trim(request.Text())); };
}

void LocalServiceClient::RefuseHost(std::string_view host, ServiceRequestOutcome* outcome) {
  engine::Debug::LogError("Local service request: refused host \"" + std::string(host) + "\"");
  LocalServiceClient::Finish(outcome, ServiceResult::ConnectionError);
}

engine::IEnumerator LocalServiceClient::Exchange(engine::WebRequest request, LocalServiceJson::Address address,
                                                 ServiceRequestOutcome* outcome,
                                                 std::function<void(const engine::WebRequest&)> accept) {
  // Cleared before the first yield, so that an outcome used for an earlier request does not look
  // finished during this one.
  if (outcome) {
    outcome->Result = 0;
    outcome->Finished = false;
  }
  request.SetTimeout(address.TimeoutSeconds);
  request.SetMaxResponseBytes(address.MaxReplyBytes);
  co_yield request.SendRoutine();

  auto result = static_cast<ServiceResult>(request.result());
  std::string detail;
  if (result == ServiceResult::ProtocolError) detail = ProtocolErrorDetail(request.responseCode(), request.Text());
  // Logged before the reply is read, so a reply that accept refuses shows as a success here,
  // followed by the error line below.
  LogLine(request.url(), request.method(), result, detail);
  if (result == ServiceResult::Success && accept) {
    try {
      // Only InvalidDataError becomes a result; another exception from accept leaves the routine
      // with the outcome unfinished.
      accept(request);
    } catch (const InvalidDataError& error) {
      engine::Debug::LogError(std::string(error.what()) + " (" + request.url() + ")");
      result = ServiceResult::DataProcessingError;
    }
  }
  LocalServiceClient::Finish(outcome, result);
}

}  // namespace appweave
