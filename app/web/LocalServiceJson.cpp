/*
 * Translates between endpoints and the service's JSON, and tells where each endpoint lives. A
 * Fields overload pairs the member names of a type with its data; ToJson walks that list to write
 * a body, and Member with ReadValue walks the same list to read a reply, so a field added there is
 * both sent and accepted. AddressOf, Encode and Populate are the ways in: each visits the endpoint
 * variant and throws when its pointer is null. Nothing is kept between calls.
 */
#include "app/web/LocalServiceJson.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <type_traits>

#include "app/foundation/Errors.h"
#include "app/web/LocalServiceProtocol.h"

namespace appweave::local_service_protocol {
// The endpoint classes carry their own routes (the application core's seams come before this
// library); the fake service serves the protocol's copies, so the two must agree.
static_assert(kFileListRoute == ServiceFileListEndpoint::kRoute && kFileRoutePrefix == ServiceFileEndpoint::kRoute &&
              kRefreshRoute == ServiceEndpointB::kRoute && kTextARoute == ServiceTextEndpointA::kRoute &&
              kTextBRoute == ServiceTextEndpointB::kRoute && kTextCRoute == ServiceTextEndpointC::kRoute &&
              kTextDRoute == ServiceTextEndpointD::kRoute && kRecordARoute == ServiceRecordEndpointA::kRoute &&
              kRecordBRoute == ServiceRecordEndpointB::kRoute && kBinaryRoute == ServiceBinaryEndpoint::kRoute &&
              kCommandARoute == ServiceCommandEndpointA::kRoute && kCommandBRoute == ServiceCommandEndpointB::kRoute &&
              kFormUploadRoute == ServiceFormUploadEndpoint::kRoute &&
              kFileUploadRoutePrefix == ServiceFileUploadEndpoint::kRoute &&
              kNamedTextRoutePrefix == ServiceNamedTextEndpoint::kRoute && kRecordCRoute == ServiceRecordEndpointC::kRoute &&
              kFlagRoute == ServiceFlagEndpoint::kRoute && kCommandCRoute == ServiceCommandEndpointC::kRoute &&
              kRecordDRoute == ServiceRecordEndpointD::kRoute,
              "an endpoint's route differs from the protocol's");
}  // namespace appweave::local_service_protocol

namespace appweave::LocalServiceJson {

namespace {

namespace protocol = local_service_protocol;
namespace m = local_service_protocol::member;
using Json = nlohmann::ordered_json;

// ---- The data fields of every endpoint and nested record, once each, in declaration order with
// their member names: field(name, value) is called for each. Bodies, replies and the fuzzer all
// go through these lists.

template <typename F>
void Fields(PrimaryServiceEndpoint& e, F&& field) {
  // The member names differ from the field names here: the version member fills AddressA and the
  // identity member fills AddressB.
  field(m::kVersion, e.AddressA);
  field(m::kIdentity, e.AddressB);
  field(m::kCalibration, e.Calibration);
}
template <typename F>
void Fields(TransformEndpoint& e, F&& field) {
  field(m::kMatrix, e.Matrix);
}
template <typename F>
void Fields(AreaEndpoint& e, F&& field) {
  field(m::kCorners, e.Corners);
  field(m::kNumber, e.Number);
  field(m::kSize, e.Size);
  field(m::kValues, e.Values);
}
template <typename F>
void Fields(ServiceEndpointD& e, F&& field) {
  field(m::kText, e.Text);
}
template <typename F>
void Fields(ServiceEndpointE& e, F&& field) {
  field(m::kText, e.Text);
}
template <typename F>
void Fields(StringListEndpoint& e, F&& field) {
  // Both texts travel in each direction. LocalServiceClient's ConfirmText sets Requested, sends
  // the endpoint with PUT and compares Reported from the reply.
  field(m::kRequested, e.Requested);
  field(m::kReported, e.Reported);
  field(m::kItems, e.Items);
}
template <typename F>
void Fields(IntrinsicsRecord& r, F&& field) {
  // Having a field list is all it takes for ToJson and ReadValue to treat this record as a nested
  // object wherever it is a field.
  field(m::kPrincipalX, r.PrincipalX);
  field(m::kPrincipalY, r.PrincipalY);
  field(m::kFocalX, r.FocalX);
  field(m::kFocalY, r.FocalY);
}
template <typename F>
void Fields(CameraIntrinsicsEndpoint& e, F&& field) {
  field(m::kFirst, e.First);
  field(m::kSecond, e.Second);
  field(m::kFlagA, e.FlagA);
  field(m::kFlagB, e.FlagB);
  field(m::kFlagValue, e.FlagValue);
  field(m::kPose, e.PoseRows);
  field(m::kNumbers, e.Numbers);
}
template <typename F>
void Fields(ServiceEndpointF& e, F&& field) {
  field(m::kFirst, e.First);
  field(m::kSecond, e.Second);
}
template <typename F>
void Fields(RecordingServiceEndpoint& e, F&& field) {
  field(m::kValue, e.Value);
}
template <typename F>
void Fields(ServiceEndpointC& e, F&& field) {
  field(m::kCommand, e.Command);
  field(m::kCount, e.Count);
  field(m::kValues, e.Values);
}
template <typename F>
void Fields(HandSourceEndpoint& e, F&& field) {
  field(m::kValue, e.Value);
}
template <typename F>
void Fields(ServiceFileEntry& r, F&& field) {
  field(m::kName, r.Name);
  field(m::kSize, r.Size);
  field(m::kStamp, r.Stamp);
  // SortKey travels under the protocol's order member.
  field(m::kOrder, r.SortKey);
}
template <typename F>
void Fields(ServiceFileListEndpoint& e, F&& field) {
  field(m::kFiles, e.Files);
}
template <typename F>
void Fields(ServiceFileEndpoint& e, F&& field) {
  field(m::kName, e.Name);
  field(m::kContent, e.Content);
}
// Endpoints without data: an empty object; a reply fills nothing.
template <typename T, typename F>
  requires(std::is_same_v<T, ServiceEndpointB> || std::is_same_v<T, ServiceCommandEndpointA> ||
           std::is_same_v<T, ServiceCommandEndpointB> || std::is_same_v<T, ServiceCommandEndpointC>)
void Fields(T&, F&&) {}
// The four one-text endpoints.
template <typename F>
void Fields(ServiceTextData& e, F&& field) {
  // Taken by the base class, so endpoints derived from it need no list of their own.
  field(m::kText, e.Text);
}
template <typename F>
void Fields(ServiceRecordEndpointA& e, F&& field) {
  field(m::kFirst, e.First);
  field(m::kSecond, e.Second);
  field(m::kNumber, e.Number);
  field(m::kThird, e.Third);
  field(m::kFourth, e.Fourth);
  field(m::kFifth, e.Fifth);
  field(m::kSixth, e.Sixth);
}
// Also ServiceRecordD1.
template <typename F>
void Fields(ServiceRecordB1& r, F&& field) {
  field(m::kA, r.A);
  field(m::kB, r.B);
  field(m::kC, r.C);
  field(m::kD, r.D);
  field(m::kE, r.E);
}
template <typename F>
void Fields(ServiceRecordB2& r, F&& field) {
  field(m::kA, r.A);
  field(m::kB, r.B);
  field(m::kC, r.C);
  field(m::kD, r.D);
}
template <typename F>
void Fields(ServiceRecordEndpointB& e, F&& field) {
  // Record and Entries are written and read through the lists of their own types, so one bad
  // member deep inside makes the whole reply fail.
  field(m::kRecord, e.Record);
  field(m::kEntries, e.Entries);
  field(m::kText, e.Text);
  field(m::kA, e.ValueA);
  field(m::kB, e.ValueB);
}
template <typename F>
void Fields(ServiceBinaryEndpoint& e, F&& field) {
  // This list serves the JSON path only; LocalServiceForms::FetchBytes writes the raw reply
  // straight into Bytes.
  field(m::kKind, e.Kind);
  field(m::kBytes, e.Bytes);
}
// Both upload endpoints.
template <typename F>
void Fields(ServiceUploadData& e, F&& field) {
  field(m::kPath, e.Path);
  field(m::kFileName, e.FileName);
  field(m::kReply, e.Reply);
  field(m::kDetail, e.Detail);
}
template <typename F>
void Fields(ServiceNamedTextEndpoint& e, F&& field) {
  field(m::kName, e.Name);
  field(m::kText, e.Text);
}
template <typename F>
void Fields(ServiceRecordEndpointC& e, F&& field) {
  field(m::kFirst, e.First);
  field(m::kSecond, e.Second);
  field(m::kThird, e.Third);
}
template <typename F>
void Fields(ServiceFlagEndpoint& e, F&& field) {
  field(m::kValue, e.Value);
}
template <typename F>
void Fields(ServiceRecordEndpointD& e, F&& field) {
  field(m::kFirst, e.First);
  field(m::kSecond, e.Second);
  field(m::kA, e.ValueA);
  field(m::kB, e.ValueB);
  field(m::kC, e.ValueC);
  field(m::kD, e.ValueD);
  field(m::kE, e.ValueE);
  field(m::kF, e.ValueF);
  // The order of these calls is the order of members in the body, because ordered_json keeps
  // members as they were inserted.
  field(m::kRecord, e.Record);
  field(m::kH, e.ValueH);
}

struct IgnoreField {
  template <typename T>
  void operator()(std::string_view, T&) const {}
};
// Endpoints and nested records: the types with a field list.
template <typename T>
concept HasFields = requires(T& value) { Fields(value, IgnoreField{}); };

// ---- Writing

template <typename T>
Json ToJson(const T& value);

// More specialised than the general template, so vectors come here and their elements may be
// records with a field list. Starting from Json::array() makes an empty vector "[]"; a default
// Json would be null.
template <typename T>
Json ToJson(const std::vector<T>& values) {
  Json array = Json::array();
  for (const T& v : values) array.push_back(ToJson(v));
  return array;
}

template <typename T>
Json ToJson(const T& value) {
  if constexpr (HasFields<T>) {
    Json object = Json::object();
    // The field list takes its values by reference; writing only reads them.
    Fields(const_cast<T&>(value), [&](std::string_view name, const auto& v) { object[std::string(name)] = ToJson(v); });
    // A type whose list is empty gives "{}", not null.
    return object;
  } else {
    // Values without a field list, such as texts and numbers, use the library's own conversion. A
    // number that is not finite is later dumped as null, which the number readers here refuse.
    return Json(value);
  }
}

// ---- Reading: every reader either fills its target whole or throws InvalidDataError.

[[noreturn]] void Fail(std::string_view member, std::string_view what) {
  throw InvalidDataError("local service reply: member \"" + std::string(member) + "\" " + std::string(what));
}

// Declared ahead of its body: the record reader below calls Member, while Member's body has to
// come after the ReadValue overloads it chooses from.
template <typename T>
void Member(const Json& object, std::string_view name, T& field);

void ReadValue(const Json& value, std::string_view name, std::string& out) {
  // Types are not converted: the number 5 is refused for a text field instead of becoming "5".
  if (!value.is_string()) Fail(name, "is not a text");
  out = value.get<std::string>();
}

void ReadValue(const Json& value, std::string_view name, bool& out) {
  // Only true and false pass; 0 and 1 are numbers and are refused.
  if (!value.is_boolean()) Fail(name, "is not a boolean");
  out = value.get<bool>();
}

// Integers of any width: a JSON integer within the type's range.
template <typename T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
void ReadValue(const Json& value, std::string_view name, T& out) {
  // The parser stores non-negative integers as unsigned, and is_number_integer is true for those
  // as well, so this test has to come first. For a 32-bit signed field 2147483647 passes and
  // 2147483648 is out of range.
  if (value.is_number_unsigned()) {
    const auto v = value.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) Fail(name, "is out of range");
    out = static_cast<T>(v);
  } else if (value.is_number_integer()) {
    const auto v = value.get<std::int64_t>();
    // For an unsigned 8-bit field the minimum is 0, so -1 fails the first test. The v > 0 guard
    // keeps negative values out of the unsigned comparison, where -5 would turn into
    // 18446744073709551611 and be refused even for a signed field.
    if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
        (v > 0 && static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))) {
      Fail(name, "is out of range");
    }
    out = static_cast<T>(v);
  } else {
    // A number written with a fraction or exponent counts as floating point, so 3.0 is refused
    // although its value is whole. So is an integer too large for 64 bits.
    Fail(name, "is not an integer");
  }
}

void ReadValue(const Json& value, std::string_view name, float& out) {
  // Integers are accepted too: 3 reads as 3.0. The value is read as a double and then rounded to
  // float precision.
  if (!value.is_number()) Fail(name, "is not a number");
  out = static_cast<float>(value.get<double>());
}

void ReadValue(const Json& value, std::string_view name, double& out) {
  if (!value.is_number()) Fail(name, "is not a number");
  out = value.get<double>();
}

// A nested record: an object whose members fill a copy of out (members missing keep their
// values), which replaces out only when every member was good.
template <typename R>
  requires HasFields<R>
void ReadValue(const Json& value, std::string_view name, R& out) {
  if (!value.is_object()) Fail(name, "is not an object");
  R result = out;
  // Only listed names are looked up, so extra members in the object are ignored.
  Fields(result, [&](std::string_view key, auto& field) { Member(value, key, field); });
  out = std::move(result);
}

template <typename T, std::size_t N>
void ReadValue(const Json& value, std::string_view name, std::array<T, N>& out) {
  if (!value.is_array() || value.size() != N) Fail(name, "is not an array of " + std::to_string(N));
  // Elements go straight into out: if the third is bad, the first two have already changed.
  // Populate works on a copy, so the endpoint does not see that. Errors carry the array's name,
  // not the index.
  for (std::size_t i = 0; i < N; ++i) ReadValue(value[i], name, out[i]);
}

template <typename T>
void ReadValue(const Json& value, std::string_view name, std::vector<T>& out) {
  if (!value.is_array()) Fail(name, "is not an array");
  // Checked before the vector is sized, so a long array is refused without allocating its elements
  // first.
  if (value.size() > protocol::kMaxReplyArray) Fail(name, "has too many entries");
  // Elements start from their type's defaults, not from the old entries, so a member missing in a
  // record element gets its default. A nested record outside a vector keeps its previous value
  // instead.
  std::vector<T> result(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) ReadValue(value[i], name, result[i]);
  out = std::move(result);
}

// Reads the member `name` into field when present.
template <typename T>
void Member(const Json& object, std::string_view name, T& field) {
  // A missing member is not an error and leaves the field as it was. A member that is present but
  // null does reach ReadValue, and fails there as the wrong type.
  const auto it = object.find(std::string(name));
  if (it != object.end()) ReadValue(*it, name, field);
}

// ---- Where each endpoint lives.

Address Of(const LocalServiceEndpointData& e) { return {e.Port, e.Route, e.State, protocol::kMaxReplyBytes}; }

// Chosen by the pointer's type alone; the endpoint itself is not read, so its address is the same
// for every instance.
Address AddressFor(const PrimaryServiceEndpoint*) {
  return {protocol::kProbePort, std::string(protocol::kProbeRoute), 3, protocol::kMaxReplyBytes};
}
Address AddressFor(const RecordingServiceEndpoint*) {
  return {protocol::kServicePort, std::string(protocol::kCalibrationRoute), 3, protocol::kMaxReplyBytes};
}
Address AddressFor(const ServiceEndpointC*) {
  return {protocol::kServicePort, std::string(protocol::kProfileRoute), 3, protocol::kMaxReplyBytes};
}
Address AddressFor(const HandSourceEndpoint*) {
  return {protocol::kServicePort, std::string(protocol::kHandSourceRoute), 3, protocol::kMaxReplyBytes};
}
// A diagnostics file's reply carries the whole file: the only endpoint with a larger cap.
Address AddressFor(const ServiceFileEndpoint* e) {
  Address address = Of(*e);
  address.MaxReplyBytes = protocol::kMaxFileReplyBytes;
  return address;
}
// Covers the endpoints that carry their own port and route. For ServiceFileEndpoint the plain
// overload above wins over this template, which is how it gets its larger reply cap.
template <typename T>
  requires std::is_base_of_v<LocalServiceEndpointData, T>
Address AddressFor(const T* e) {
  return Of(*e);
}

// Turns a null pointer inside the variant into an exception before it is dereferenced.
// LocalServiceClient::Exchange does not catch this type, so it is not reported as a request
// result.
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
  // The body is compact JSON without line breaks. Texts in the endpoint must be valid UTF-8,
  // because dump throws a library exception on other bytes.
  return std::visit([](auto* e) { return ToJson(*Require(e)).dump(); }, endpoint);
}

// Fills the endpoint whole or not at all. An empty object is a valid reply that changes nothing,
// so a caller who needs to know that a value is new must clear the field before the request.
void Populate(const ServiceEndpointRef& endpoint, std::string_view reply) {
  Json document;
  try {
    // Comments are skipped before and after the value; anything else after it is an error.
    document = Json::parse(reply.begin(), reply.end(), nullptr, true, true);
  } catch (const Json::exception& e) {
    // Library errors become InvalidDataError because that is the type LocalServiceClient::Exchange
    // turns into a data processing error.
    throw InvalidDataError(std::string("local service reply is not valid JSON: ") + e.what());
  }
  // An array, text, number or null at the top level is valid JSON but has no members to read, so
  // it is refused here.
  if (!document.is_object()) throw InvalidDataError("local service reply is not a JSON object");
  std::visit(
      [&](auto* e) {
        // Filled on a copy, so that a bad member leaves the endpoint as it was.
        auto copy = *Require(e);
        // With two listed members, the first good and the second bad, the exception leaves this
        // loop with only the copy changed, and the assignment below is not reached.
        Fields(copy, [&](std::string_view name, auto& field) { Member(document, name, field); });
        *e = std::move(copy);
      },
      endpoint);
}

}  // namespace appweave::LocalServiceJson
