#include "app/web/LocalServiceJson.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <type_traits>

#include "app/foundation/Errors.h"
#include "app/web/LocalServiceProtocol.h"

namespace appweave::LocalServiceJson {

namespace {

namespace protocol = local_service_protocol;
namespace m = local_service_protocol::member;
using Json = nlohmann::ordered_json;

[[noreturn]] void Fail(std::string_view member, std::string_view what) {
  throw InvalidDataError("local service reply: member \"" + std::string(member) + "\" " + std::string(what));
}

const Json* Find(const Json& object, std::string_view name) {
  const auto it = object.find(std::string(name));
  return it == object.end() ? nullptr : &*it;
}

void ReadValue(const Json& value, std::string_view name, std::string& out) {
  if (!value.is_string()) Fail(name, "is not a text");
  out = value.get<std::string>();
}

void ReadValue(const Json& value, std::string_view name, bool& out) {
  if (!value.is_boolean()) Fail(name, "is not a boolean");
  out = value.get<bool>();
}

void ReadValue(const Json& value, std::string_view name, int& out) {
  if (value.is_number_unsigned()) {
    const auto v = value.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) Fail(name, "is out of range");
    out = static_cast<int>(v);
  } else if (value.is_number_integer()) {
    const auto v = value.get<std::int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
      Fail(name, "is out of range");
    }
    out = static_cast<int>(v);
  } else {
    Fail(name, "is not an integer");
  }
}

void ReadValue(const Json& value, std::string_view name, float& out) {
  if (!value.is_number()) Fail(name, "is not a number");
  out = static_cast<float>(value.get<double>());
}

template <typename T, std::size_t N>
void ReadValue(const Json& value, std::string_view name, std::array<T, N>& out) {
  if (!value.is_array() || value.size() != N) Fail(name, "is not an array of " + std::to_string(N));
  for (std::size_t i = 0; i < N; ++i) ReadValue(value[i], name, out[i]);
}

template <typename T>
void ReadValue(const Json& value, std::string_view name, std::vector<T>& out) {
  if (!value.is_array()) Fail(name, "is not an array");
  if (value.size() > protocol::kMaxReplyArray) Fail(name, "has too many entries");
  std::vector<T> result(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) ReadValue(value[i], name, result[i]);
  out = std::move(result);
}

void ReadValue(const Json& value, std::string_view name, IntrinsicsRecord& out) {
  if (!value.is_object()) Fail(name, "is not an object");
  IntrinsicsRecord result = out;
  auto read = [&](std::string_view key, float& field) {
    if (const Json* v = Find(value, key)) ReadValue(*v, key, field);
  };
  read(m::kPrincipalX, result.PrincipalX);
  read(m::kPrincipalY, result.PrincipalY);
  read(m::kFocalX, result.FocalX);
  read(m::kFocalY, result.FocalY);
  out = result;
}

// Reads the member `name` into field when present.
template <typename T>
void Member(const Json& object, std::string_view name, T& field) {
  if (const Json* v = Find(object, name)) ReadValue(*v, name, field);
}

Json ToJson(const IntrinsicsRecord& r) {
  Json j = Json::object();
  j[std::string(m::kPrincipalX)] = r.PrincipalX;
  j[std::string(m::kPrincipalY)] = r.PrincipalY;
  j[std::string(m::kFocalX)] = r.FocalX;
  j[std::string(m::kFocalY)] = r.FocalY;
  return j;
}

// One description per endpoint type: its address, its body, and how a reply fills it. Fill works
// on a copy so that a bad member leaves the endpoint as it was.
Address Of(const LocalServiceEndpointData& e) { return {e.Port, e.Route, e.State}; }

Address AddressFor(const PrimaryServiceEndpoint*) {
  return {protocol::kProbePort, std::string(protocol::kProbeRoute), 3};
}
Address AddressFor(const RecordingServiceEndpoint*) {
  return {protocol::kServicePort, std::string(protocol::kCalibrationRoute), 3};
}
Address AddressFor(const ServiceEndpointC*) {
  return {protocol::kServicePort, std::string(protocol::kProfileRoute), 3};
}
Address AddressFor(const HandSourceEndpoint*) {
  return {protocol::kServicePort, std::string(protocol::kHandSourceRoute), 3};
}
template <typename T>
  requires std::is_base_of_v<LocalServiceEndpointData, T>
Address AddressFor(const T* e) {
  return Of(*e);
}

#define STUDIO_KEY(k) std::string(m::k)

Json Body(const PrimaryServiceEndpoint& e) {
  return {{STUDIO_KEY(kVersion), e.AddressA}, {STUDIO_KEY(kIdentity), e.AddressB}, {STUDIO_KEY(kCalibration), e.Calibration}};
}
void Fill(PrimaryServiceEndpoint& e, const Json& j) {
  Member(j, m::kVersion, e.AddressA);
  Member(j, m::kIdentity, e.AddressB);
  Member(j, m::kCalibration, e.Calibration);
}

Json Body(const TransformEndpoint& e) { return {{STUDIO_KEY(kMatrix), e.Matrix}}; }
void Fill(TransformEndpoint& e, const Json& j) { Member(j, m::kMatrix, e.Matrix); }

Json Body(const AreaEndpoint& e) {
  return {{STUDIO_KEY(kCorners), e.Corners}, {STUDIO_KEY(kNumber), e.Number}, {STUDIO_KEY(kSize), e.Size},
          {STUDIO_KEY(kValues), e.Values}};
}
void Fill(AreaEndpoint& e, const Json& j) {
  Member(j, m::kCorners, e.Corners);
  Member(j, m::kNumber, e.Number);
  Member(j, m::kSize, e.Size);
  Member(j, m::kValues, e.Values);
}

Json Body(const ServiceEndpointD& e) { return {{STUDIO_KEY(kText), e.Text}}; }
void Fill(ServiceEndpointD& e, const Json& j) { Member(j, m::kText, e.Text); }
Json Body(const ServiceEndpointE& e) { return {{STUDIO_KEY(kText), e.Text}}; }
void Fill(ServiceEndpointE& e, const Json& j) { Member(j, m::kText, e.Text); }

Json Body(const StringListEndpoint& e) {
  return {{STUDIO_KEY(kRequested), e.Requested}, {STUDIO_KEY(kReported), e.Reported}, {STUDIO_KEY(kItems), e.Items}};
}
void Fill(StringListEndpoint& e, const Json& j) {
  Member(j, m::kRequested, e.Requested);
  Member(j, m::kReported, e.Reported);
  Member(j, m::kItems, e.Items);
}

Json Body(const CameraIntrinsicsEndpoint& e) {
  return {{STUDIO_KEY(kFirst), ToJson(e.First)}, {STUDIO_KEY(kSecond), ToJson(e.Second)}, {STUDIO_KEY(kFlagA), e.FlagA},
          {STUDIO_KEY(kFlagB), e.FlagB}, {STUDIO_KEY(kFlagValue), e.FlagValue}, {STUDIO_KEY(kPose), e.PoseRows},
          {STUDIO_KEY(kNumbers), e.Numbers}};
}
void Fill(CameraIntrinsicsEndpoint& e, const Json& j) {
  Member(j, m::kFirst, e.First);
  Member(j, m::kSecond, e.Second);
  Member(j, m::kFlagA, e.FlagA);
  Member(j, m::kFlagB, e.FlagB);
  Member(j, m::kFlagValue, e.FlagValue);
  Member(j, m::kPose, e.PoseRows);
  Member(j, m::kNumbers, e.Numbers);
}

Json Body(const ServiceEndpointF& e) { return {{STUDIO_KEY(kFirst), e.First}, {STUDIO_KEY(kSecond), e.Second}}; }
void Fill(ServiceEndpointF& e, const Json& j) {
  Member(j, m::kFirst, e.First);
  Member(j, m::kSecond, e.Second);
}

Json Body(const RecordingServiceEndpoint& e) { return {{STUDIO_KEY(kValue), e.Value}}; }
void Fill(RecordingServiceEndpoint& e, const Json& j) { Member(j, m::kValue, e.Value); }

Json Body(const ServiceEndpointC& e) {
  return {{STUDIO_KEY(kCommand), e.Command}, {STUDIO_KEY(kCount), e.Count}, {STUDIO_KEY(kValues), e.Values}};
}
void Fill(ServiceEndpointC& e, const Json& j) {
  Member(j, m::kCommand, e.Command);
  Member(j, m::kCount, e.Count);
  Member(j, m::kValues, e.Values);
}

Json Body(const HandSourceEndpoint& e) { return {{STUDIO_KEY(kValue), e.Value}}; }
void Fill(HandSourceEndpoint& e, const Json& j) { Member(j, m::kValue, e.Value); }

#undef STUDIO_KEY

template <typename T>
T* Require(T* endpoint) {
  if (!endpoint) throw ArgumentMissingError("local service request: missing endpoint");
  return endpoint;
}

}  // namespace

Address AddressOf(const ServiceEndpointRef& endpoint) {
  return std::visit([](auto* e) { return AddressFor(Require(e)); }, endpoint);
}

std::string Encode(const ServiceEndpointRef& endpoint) {
  return std::visit([](auto* e) { return Body(*Require(e)).dump(); }, endpoint);
}

void Populate(const ServiceEndpointRef& endpoint, std::string_view reply) {
  Json document;
  try {
    // Comments are skipped before and after the value; anything else after it is an error.
    document = Json::parse(reply.begin(), reply.end(), nullptr, true, true);
  } catch (const Json::exception& e) {
    throw InvalidDataError(std::string("local service reply is not valid JSON: ") + e.what());
  }
  if (!document.is_object()) throw InvalidDataError("local service reply is not a JSON object");
  std::visit(
      [&](auto* e) {
        auto copy = *Require(e);
        Fill(copy, document);
        *e = std::move(copy);
      },
      endpoint);
}

}  // namespace appweave::LocalServiceJson
