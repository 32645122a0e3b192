#include "app/core/seams/WebClientSeam.h"

#include "app/foundation/CommonExtensionsMirror.h"
#include "app/foundation/MatrixUtil.h"
#include "app/tracking/LocalServiceJsonSettings.h"
#include "platform/engine/base/Debug.h"

namespace appweave {

bool ServiceRequestOutcome::IsSuccess() const {
  if (Result == 0 || Result == 4) return false;
  // Checked after results 0 and 4 are refused, so the override cannot turn those into a success;
  // with it set, a result of 2 or 3 passes.
  if (LocalServiceJsonSettings::SuccessOverride) return true;
  return Result == 1;
}

namespace {

// Stands in for the web library when it is not installed: the request fails as an unreachable
// service would, so callers take their failure paths instead of waiting for ever.
engine::IEnumerator NoClientRoutine(ServiceRequestSpec spec) {
  // The spec is a by-value parameter, so the coroutine owns it, and KeepAlive with it, after the
  // caller has returned. Outcome is null for requests nobody waits on.
  if (spec.Outcome) {
    spec.Outcome->Result = static_cast<int>(ServiceResult::ConnectionError);
    spec.Outcome->Finished = true;
  }
  engine::Debug::LogWarning("local service request: no local-service client is installed");
  co_return;
}

// Endpoint and outcome are stored as plain pointers, so the spec does not keep them alive.
// KeepAlive and TimeoutSeconds stay empty here; callers that need them set them afterwards.
ServiceRequestSpec MakeSpec(ServiceRequestMethod method, ServiceEndpointRef endpoint, ServiceRequestOutcome* outcome,
                            std::optional<std::string> host = std::nullopt) {
  ServiceRequestSpec spec;
  spec.Method = method;
  spec.Endpoint = endpoint;
  spec.Outcome = outcome;
  spec.Host = std::move(host);
  return spec;
}

}  // namespace

namespace LocalServiceEndpoint {

namespace {

// A PUT whose routine owns its endpoint; nobody reads the outcome.
template <typename T>
engine::IEnumerator SendOwned(std::shared_ptr<T> endpoint) {
  // The raw pointer has to be taken before the next line moves the shared pointer away; after the
  // move, get() would give null.
  ServiceRequestSpec spec = MakeSpec(ServiceRequestMethod::Put, endpoint.get(), nullptr);
  // Converting to shared_ptr<void> keeps the original deleter, so the endpoint is still destroyed
  // as a T.
  spec.KeepAlive = std::move(endpoint);
  return Send(std::move(spec));
}

}  // namespace

// A plain function, not a coroutine: the outcome is reset and the client chosen at the call,
// before the routine's first step. A result left by an earlier request therefore cannot be taken
// for this one's, and a client installed after the call does not serve this request.
engine::IEnumerator Send(ServiceRequestSpec spec) {
  if (spec.Outcome) {
    spec.Outcome->Result = 0;
    spec.Outcome->Finished = false;
  }
  if (!LocalServiceClientSeam::IsInstalled()) return NoClientRoutine(std::move(spec));
  return LocalServiceClientSeam::Get().Send(std::move(spec));
}

engine::IEnumerator SendGet(ServiceEndpointRef endpoint, ServiceRequestOutcome& outcome) {
  return Send(MakeSpec(ServiceRequestMethod::Get, endpoint, &outcome));
}

engine::IEnumerator SendGetTo(ServiceEndpointRef endpoint, std::string host,
                              ServiceRequestOutcome& outcome) {
  return Send(MakeSpec(ServiceRequestMethod::Get, endpoint, &outcome, std::move(host)));
}

engine::IEnumerator SendGetTo(ServiceEndpointRef endpoint, std::string host,
                              ServiceRequestOutcome& outcome, int timeoutSeconds) {
  ServiceRequestSpec spec = MakeSpec(ServiceRequestMethod::Get, endpoint, &outcome, std::move(host));
  // The only helper here that sets a time-out; the others leave it empty, so the endpoint's own
  // applies.
  spec.TimeoutSeconds = timeoutSeconds;
  return Send(std::move(spec));
}

engine::IEnumerator SendJsonA(ServiceEndpointRef endpoint, ServiceRequestOutcome& outcome) {
  return Send(MakeSpec(ServiceRequestMethod::Post, endpoint, &outcome));
}

engine::IEnumerator SendJsonB(ServiceEndpointRef endpoint, ServiceRequestOutcome& outcome) {
  return Send(MakeSpec(ServiceRequestMethod::Put, endpoint, &outcome));
}

engine::IEnumerator SendPutTo(ServiceEndpointRef endpoint, std::string host,
                              ServiceRequestOutcome& outcome) {
  return Send(MakeSpec(ServiceRequestMethod::Put, endpoint, &outcome, std::move(host)));
}

engine::IEnumerator SendDelete(ServiceEndpointRef endpoint, ServiceRequestOutcome& outcome) {
  return Send(MakeSpec(ServiceRequestMethod::Delete, endpoint, &outcome));
}

std::string GetUrl(const ServiceEndpointRef& endpoint) {
  if (!LocalServiceClientSeam::IsInstalled()) return {};
  return LocalServiceClientSeam::Get().GetUrl(endpoint);
}

engine::IEnumerator SendJsonB(std::shared_ptr<ServiceEndpointC> endpoint) { return SendOwned(std::move(endpoint)); }

engine::IEnumerator SendJsonB(std::shared_ptr<HandSourceEndpoint> endpoint) { return SendOwned(std::move(endpoint)); }

}  // namespace LocalServiceEndpoint

namespace {

// The callback gets its false from inside the routine, so a caller hears of the missing client the
// same way as of any other failure.
engine::IEnumerator NoClientConfirm(std::function<void(bool)> callback) {
  engine::Debug::LogWarning("local service request: no local-service client is installed");
  // ServiceRequestRoutineD passes an empty callback, and calling an empty std::function throws.
  if (callback) callback(false);
  co_return;
}

}  // namespace

engine::IEnumerator ServiceRequestRoutineA(ServiceEndpointE& endpoint, std::function<void(bool)> callback,
                                           float timeoutSeconds) {
  if (!LocalServiceClientSeam::IsInstalled()) return NoClientConfirm(std::move(callback));
  return LocalServiceClientSeam::Get().RoutineA(endpoint, std::move(callback), timeoutSeconds);
}

engine::IEnumerator ServiceRequestRoutineB(StringListEndpoint& endpoint, std::string payload,
                                           std::function<void(bool)> callback, float timeoutSeconds) {
  // The empty host stands for the stored one, so this form and ServiceRequestRoutineC share one
  // path.
  return ServiceRequestRoutineC(endpoint, std::move(payload), std::string(), std::move(callback),
                                timeoutSeconds);
}

engine::IEnumerator ServiceRequestRoutineC(StringListEndpoint& endpoint, std::string payload,
                                           std::string host, std::function<void(bool)> callback,
                                           float timeoutSeconds) {
  if (!LocalServiceClientSeam::IsInstalled()) return NoClientConfirm(std::move(callback));
  return LocalServiceClientSeam::Get().RoutineC(endpoint, std::move(payload), std::move(host),
                                                std::move(callback), timeoutSeconds);
}

engine::IEnumerator ServiceRequestRoutineD(StringListEndpoint& endpoint, std::string payload) {
  if (!LocalServiceClientSeam::IsInstalled()) return NoClientConfirm({});
  return LocalServiceClientSeam::Get().RoutineD(endpoint, std::move(payload));
}

namespace ServicePoseMath {

// Takes the matrix apart, mirrors translation and rotation, and rebuilds it with the scale
// unchanged. A translation of (1, 2, 3) becomes (-1, 2, 3). Since only these three parts are
// carried over, shear does not survive the trip.
engine::Matrix4x4 ConvertFrame(const engine::Matrix4x4& matrix) {
  const engine::Vector3 position = CommonExtensions::MirrorX(MatrixUtil::GetTranslation(matrix));
  const engine::Quaternion rotation = CommonExtensions::MirrorXRotation(MatrixUtil::ExtractRotation(matrix));
  const engine::Vector3 scale = MatrixUtil::ExtractScale(matrix);
  return engine::Matrix4x4::TRS(position, rotation, scale);
}

std::vector<engine::Vector3> ToVector3List(const AreaEndpoint& area) {
  std::vector<engine::Vector3> points;
  points.reserve(area.Corners.size());
  // The pair's second value goes to z, not y, and the height is fixed at 0: the corner (1.5, 2)
  // becomes (-1.5, 0, 2).
  for (const auto& corner : area.Corners) points.push_back({-corner[0], 0.0f, corner[1]});
  return points;
}

engine::Matrix4x4 MatrixFromPose(const TransformEndpoint& endpoint) {
  engine::Matrix4x4 service;
  for (int row = 0; row < 4; ++row) {
    // Row-major index: row 1, column 3, the y translation, is read from value 1 * 4 + 3 = 7.
    // MatrixFromValues writes with the same formula, so the two must change together.
    for (int column = 0; column < 4; ++column) service(row, column) = endpoint.Matrix[row * 4 + column];
  }
  return ConvertFrame(service);
}

engine::Matrix4x4 RowsToMatrix(const CameraIntrinsicsEndpoint& camera) {
  engine::Matrix4x4 matrix;
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) matrix(row, column) = camera.PoseRows[row][column];
  }
  return matrix;
}

engine::Matrix4x4 MatrixFromPoseFlipped(const CameraIntrinsicsEndpoint& camera) {
  return ConvertFrame(RowsToMatrix(camera));
}

// The way back from MatrixFromPose: the same ConvertFrame serves, as mirroring twice restores the
// pose. It runs on a copy, so the caller's matrix stays in the engine's frame.
void MatrixFromValues(TransformEndpoint& endpoint, const engine::Matrix4x4& matrix) {
  const engine::Matrix4x4 service = ConvertFrame(matrix);
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) endpoint.Matrix[row * 4 + column] = service(row, column);
  }
}

}  // namespace ServicePoseMath

}  // namespace appweave
