// What the application core uses of the web-service client and of the local-service client (the
// web services library, which builds later).
//
// Web-service client: the behaviour its requests run on, whether a sign-in is stored, forgetting
// it, and fetching the signed-in account. The core never reads the stored session itself: it asks
// only whether one is stored, and signing out deletes it.
//
// Local-service client: the HTTP requests on the local tracking service's endpoint objects (the
// probe on port 8001, the endpoints of the service host on port 8000 and the request records
// declared below), the two confirming routines, and the pose conversions between the service's
// frame and the engine's. Each request is a routine (not started): the caller yields it from its
// own routine or starts it on a behaviour; when it has finished, the outcome it was given holds
// the request's result and, on success, the endpoint's fields hold the reply. Stopping the
// routine abandons the request. The endpoint and the outcome must outlive the routine unless
// handed over as shared pointers. Until the web library is installed every request ends at once
// with a connection error (result 2) and one log line.
//
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/core/PrimaryServiceEndpoint.h"
#include "app/core/seams/LocalServiceEndpoints.h"
#include "app/foundation/AsyncResult.h"
#include "app/tracking/ServiceEndpoints.h"
#include "app/avatar/seams/SeamRegistry.h"
#include "platform/engine/base/IEnumerator.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

// The signed-in user's account as the web service returns it.
class IAccountRecord {
 public:
  virtual ~IAccountRecord() = default;
  // The account's name (the record's first text).
  virtual std::string Name() const = 0;
  // The account's integer id, when the record carries one (usage events copy it).
  virtual std::optional<std::int32_t> Id() const { return std::nullopt; }
};

using AccountRecordPtr = std::shared_ptr<const IAccountRecord>;

// One entry of the web service's text list: a key and its text.
struct RemoteText {
  std::string Key;
  std::string Text;
};

using RemoteTextList = std::shared_ptr<const std::vector<RemoteText>>;

class IWebApiClient {
 public:
  virtual ~IWebApiClient() = default;
  // The component requests and refresh routines run on.
  virtual engine::Ref<engine::MonoBehaviour> Host() const = 0;
  // Whether a sign-in is stored (the stored session's access token is not empty).
  virtual bool HasStoredSignIn() const = 0;
  // Deletes the stored session; it then reads back as two empty tokens.
  virtual void DeleteStoredSignIn() = 0;
  // Starts the account request; completes with the record, or null when the request failed.
  virtual std::shared_ptr<AsyncResult<AccountRecordPtr>> FetchAccount() = 0;
  // Starts on Host() a request for the remote text list; completes with the text of the first
  // entry whose key is key (a link identifier's address, for example), or none (the list failed,
  // or no entry has it). A client that does not implement it completes at once with none.
  virtual std::shared_ptr<AsyncResult<std::optional<std::string>>> FetchText(std::string key) {
    (void)key;
    return AsyncResult<std::optional<std::string>>::Completed(std::nullopt);
  }
  // Starts on Host() one request for the remote text list; completes with the whole list (empty
  // when the service has no texts), or null when the request failed. A client that does not
  // implement it completes at once with null.
  virtual std::shared_ptr<AsyncResult<RemoteTextList>> FetchTextList() {
    return AsyncResult<RemoteTextList>::Completed(nullptr);
  }
};

// ---- Local-service request records the application core creates (port 8000) ----

// The calibration request: one integer, 1 after construction. Sent with SendJsonA.
struct RecordingServiceEndpoint {
  int Value = 1;
};

// The actor-profile request: a command text, the number of floats (3 per point) and the points
// (x, y, z each). Sent with SendJsonB.
struct ServiceEndpointC {
  std::string Command;
  int Count = 0;
  std::vector<std::array<float, 3>> Values;
};

// The hand-source request: 1 when hand data comes from the service's own source, else 0. Sent
// with SendJsonB.
struct HandSourceEndpoint {
  int Value = 0;
};

// Every endpoint object a request can be made on. The probe's reply fills AddressA with the
// service's version text, AddressB with its identity text and Calibration with its calibration
// text. The endpoints after HandSourceEndpoint are declared in LocalServiceEndpoints.h.
using ServiceEndpointRef =
    std::variant<PrimaryServiceEndpoint*, TransformEndpoint*, AreaEndpoint*, ServiceEndpointD*,
                 ServiceEndpointE*, StringListEndpoint*, CameraIntrinsicsEndpoint*,
                 ServiceEndpointF*, RecordingServiceEndpoint*, ServiceEndpointC*,
                 HandSourceEndpoint*, ServiceFileListEndpoint*, ServiceFileEndpoint*,
                 ServiceEndpointB*, ServiceTextEndpointA*, ServiceRecordEndpointA*,
                 ServiceRecordEndpointB*, ServiceBinaryEndpoint*, ServiceTextEndpointB*,
                 ServiceCommandEndpointA*, ServiceCommandEndpointB*, ServiceTextEndpointC*,
                 ServiceTextEndpointD*, ServiceFormUploadEndpoint*, ServiceFileUploadEndpoint*,
                 ServiceNamedTextEndpoint*, ServiceRecordEndpointC*, ServiceFlagEndpoint*,
                 ServiceCommandEndpointC*, ServiceRecordEndpointD*>;

// Result codes of one request, as the engine's web requests report them.
enum class ServiceResult : int {
  InProgress = 0,
  Success = 1,
  ConnectionError = 2,
  ProtocolError = 3,
  DataProcessingError = 4,
};

// Outcome of the last request made with this record. Result is 0 while a request runs.
struct ServiceRequestOutcome {
  int Result = 0;
  // Set when the request has ended (whatever its result).
  bool Finished = false;
  // False for results 0 and 4; true for any other result when the process-wide success
  // override (LocalServiceJsonSettings) is set; else true exactly for result 1.
  bool IsSuccess() const;
};

enum class ServiceRequestMethod { Get, Post, Put, Delete };

// One request on one endpoint, as the helpers below build it.
struct ServiceRequestSpec {
  ServiceRequestMethod Method = ServiceRequestMethod::Get;
  ServiceEndpointRef Endpoint;
  // The host to use instead of the stored one (LocalServiceConfig) when set.
  std::optional<std::string> Host;
  // Receives the result; may be null when the caller does not look at it.
  ServiceRequestOutcome* Outcome = nullptr;
  // Kept alive until the routine ends (owner of Endpoint or Outcome); may be null.
  std::shared_ptr<void> KeepAlive;
  // Whole seconds this request may take instead of the endpoint's own time-out (none, or a value
  // below 1: the endpoint's).
  std::optional<int> TimeoutSeconds;
};

class ILocalServiceClient {
 public:
  static constexpr const char* kSeamName = "local service client";
  virtual ~ILocalServiceClient() = default;

  // The routine of one request: builds the URL from the host (or the stored host) at its first
  // step, sends the endpoint's data as JSON for POST and PUT, and on success fills the endpoint
  // from the JSON reply. Never throws for network failures: the outcome tells them.
  virtual engine::IEnumerator Send(ServiceRequestSpec spec) = 0;

  // Confirming routine on the check endpoint: POST, then GET while the reported status is the
  // pending status (every 0.5 s of real time) until it is the completed status or the
  // time-out passes; then calls callback with whether it completed. callback may be empty.
  virtual engine::IEnumerator RoutineA(ServiceEndpointE& endpoint, std::function<void(bool)> callback,
                                       float timeoutSeconds) = 0;
  // Confirming routine on the text-list endpoint: GET; when the reported text is not `wanted`,
  // PUT it as the requested text; retry every 1 s of real time until the service reports it or
  // the time-out passes; then calls callback with whether it did. host empty = the stored host.
  virtual engine::IEnumerator RoutineC(StringListEndpoint& endpoint, std::string wanted,
                                       std::string host, std::function<void(bool)> callback,
                                       float timeoutSeconds) = 0;
  // The same cycle as RoutineC on the stored host (read per request), without deadline or
  // callback: it ends only once a reply reports `wanted`.
  virtual engine::IEnumerator RoutineD(StringListEndpoint& endpoint, std::string wanted) = 0;
  // The URL a request on the endpoint goes to with the stored host now; empty when the stored
  // host is refused.
  virtual std::string GetUrl(const ServiceEndpointRef& endpoint) const = 0;
};

using LocalServiceClientSeam = SeamRegistry<ILocalServiceClient>;

// The request operations, forwarded to the installed local-service client.
namespace LocalServiceEndpoint {

// GET with the stored host; the reply fills the endpoint.
engine::IEnumerator SendGet(ServiceEndpointRef endpoint, ServiceRequestOutcome& outcome);
// GET with the given host.
engine::IEnumerator SendGetTo(ServiceEndpointRef endpoint, std::string host,
                              ServiceRequestOutcome& outcome);
// GET with the given host within timeoutSeconds instead of the endpoint's own time-out.
engine::IEnumerator SendGetTo(ServiceEndpointRef endpoint, std::string host,
                              ServiceRequestOutcome& outcome, int timeoutSeconds);
// POST of the endpoint's data as JSON; the reply fills the endpoint.
engine::IEnumerator SendJsonA(ServiceEndpointRef endpoint, ServiceRequestOutcome& outcome);
// PUT of the endpoint's data as JSON; the reply fills the endpoint.
engine::IEnumerator SendJsonB(ServiceEndpointRef endpoint, ServiceRequestOutcome& outcome);
engine::IEnumerator SendPutTo(ServiceEndpointRef endpoint, std::string host,
                              ServiceRequestOutcome& outcome);
// DELETE with the stored host; the reply fills the endpoint.
engine::IEnumerator SendDelete(ServiceEndpointRef endpoint, ServiceRequestOutcome& outcome);
// The URL of the endpoint with the stored host; empty while no client is installed or when the
// stored host is refused.
std::string GetUrl(const ServiceEndpointRef& endpoint);

// Fire-and-forget forms for requests nobody waits on: the routine owns the endpoint; the
// outcome is only logged. Start them on a behaviour.
engine::IEnumerator SendJsonB(std::shared_ptr<ServiceEndpointC> endpoint);
engine::IEnumerator SendJsonB(std::shared_ptr<HandSourceEndpoint> endpoint);

// The generic form (any method, owned endpoint or outcome).
engine::IEnumerator Send(ServiceRequestSpec spec);

inline bool IsSuccess(const ServiceRequestOutcome& outcome) { return outcome.IsSuccess(); }

}  // namespace LocalServiceEndpoint

// Confirming routines (the callback may never be called when the routine is stopped early).
// A: `endpoint` (the check endpoint) within timeoutSeconds of real time.
engine::IEnumerator ServiceRequestRoutineA(ServiceEndpointE& endpoint, std::function<void(bool)> callback,
                                           float timeoutSeconds);
// B: brings the text-list endpoint to report `payload`, on the stored host, within timeoutSeconds.
engine::IEnumerator ServiceRequestRoutineB(StringListEndpoint& endpoint, std::string payload,
                                           std::function<void(bool)> callback, float timeoutSeconds);
// C: as B on the given host.
engine::IEnumerator ServiceRequestRoutineC(StringListEndpoint& endpoint, std::string payload,
                                           std::string host, std::function<void(bool)> callback,
                                           float timeoutSeconds);

// D: brings the text-list endpoint to report `payload` on the stored host, retrying every 1 s of
// real time without end; nothing is called back. Without an installed client it logs and ends.
engine::IEnumerator ServiceRequestRoutineD(StringListEndpoint& endpoint, std::string payload);

// Conversions between the service's frame (mirrored across x = 0) and the engine's. Matrices are
// carried as translation, rotation and scale (shear and perspective are dropped).
namespace ServicePoseMath {

// The capture area's outline: each service point (x, z) becomes (-x, 0, z), in order. Throws
// InvalidDataError when a point holds fewer than two values (never for AreaEndpoint's pairs).
std::vector<engine::Vector3> ToVector3List(const AreaEndpoint& area);
// The transform endpoint's 16 row-major values in the service frame as an engine matrix.
engine::Matrix4x4 MatrixFromPose(const TransformEndpoint& endpoint);
// The camera record's pose rows as a matrix (element m_ij = row i, value j), not converted.
engine::Matrix4x4 RowsToMatrix(const CameraIntrinsicsEndpoint& camera);
// The camera record's pose in the engine's frame (RowsToMatrix, then ConvertFrame): the
// tracking-space-to-camera transform the viewport places and projects its render camera with.
engine::Matrix4x4 MatrixFromPoseFlipped(const CameraIntrinsicsEndpoint& camera);
// Stores `matrix` (engine frame) in the endpoint as 16 row-major values in the service frame.
void MatrixFromValues(TransformEndpoint& endpoint, const engine::Matrix4x4& matrix);
// The conversion itself (its own inverse): mirrored translation and rotation, same scale.
engine::Matrix4x4 ConvertFrame(const engine::Matrix4x4& matrix);

}  // namespace ServicePoseMath

}  // namespace appweave
