// The HTTP side of the local tracking service as this application speaks it: URL form, routes,
// JSON member names, content types, status texts and the fixed texts the requests carry. The
// client (LocalServiceClient) and the fake service in tools/ both read them from here, so the
// two cannot drift apart. Routes of the service host's own endpoints live with those endpoints
// (app/tracking/ServiceEndpoints.h) and are repeated here for the fake service.
#pragma once

#include <cstddef>
#include <string_view>

namespace appweave::local_service_protocol {

// "http://" + host + ":" + port + route.
inline constexpr std::string_view kScheme = "http://";
inline constexpr int kProbePort = 8001;
inline constexpr int kServicePort = 8000;

// Port 8001.
inline constexpr std::string_view kProbeRoute = "/service/info";
// Port 8001: the diagnostics files (the listing, and one file: the prefix + the escaped name).
inline constexpr std::string_view kFileListRoute = "/service/files";
inline constexpr std::string_view kFileRoutePrefix = "/service/files/";
// Port 8001: endpoints the service offers that the application does not use.
inline constexpr std::string_view kTextARoute = "/service/text_a";
inline constexpr std::string_view kTextBRoute = "/service/text_b";
inline constexpr std::string_view kTextCRoute = "/service/text_c";
inline constexpr std::string_view kTextDRoute = "/service/text_d";
inline constexpr std::string_view kRecordARoute = "/service/record_a";
inline constexpr std::string_view kRecordBRoute = "/service/record_b";
inline constexpr std::string_view kBinaryRoute = "/service/binary";
inline constexpr std::string_view kCommandARoute = "/service/command_a";
inline constexpr std::string_view kCommandBRoute = "/service/command_b";
inline constexpr std::string_view kFormUploadRoute = "/service/form_upload";
inline constexpr std::string_view kFileUploadRoutePrefix = "/service/upload/";
inline constexpr std::string_view kNamedTextRoutePrefix = "/service/texts/";
// Port 8000: the service host's endpoints (same literals as their classes).
inline constexpr std::string_view kTransformRoute = "/transform";
inline constexpr std::string_view kAreaRoute = "/area";
inline constexpr std::string_view kStatusRoute = "/status";
inline constexpr std::string_view kCheckRoute = "/check";
inline constexpr std::string_view kNamesRoute = "/names";
inline constexpr std::string_view kCameraRoute = "/camera";
inline constexpr std::string_view kViewModeRoute = "/view_mode";
// Port 8000: the request records the application core creates.
inline constexpr std::string_view kCalibrationRoute = "/calibration";
inline constexpr std::string_view kProfileRoute = "/profile";
inline constexpr std::string_view kHandSourceRoute = "/hand_source";
// Port 8000: the browser views' refresh (an empty JSON object both ways).
inline constexpr std::string_view kRefreshRoute = "/refresh";
// Port 8000: endpoints the service offers that the application does not use.
inline constexpr std::string_view kRecordCRoute = "/record_c";
inline constexpr std::string_view kFlagRoute = "/flag";
inline constexpr std::string_view kCommandCRoute = "/command_c";
inline constexpr std::string_view kRecordDRoute = "/record_d";

inline constexpr std::string_view kJsonContentType = "application/json";
inline constexpr std::string_view kContentTypeHeader = "Content-Type";
// The file upload's body is the file's bytes as they are.
inline constexpr std::string_view kFileContentType = "application/octet-stream";
// The form upload: one binary field of this name in a multipart form.
inline constexpr std::string_view kFormContentType = "multipart/form-data";
inline constexpr std::string_view kFormFieldName = "file";

// The version and identity texts a service answers the probe with unless told otherwise. They
// equal the application's own endpoint defaults, so a default service is accepted.
inline constexpr std::string_view kDefaultServiceVersion = "127.0.0.1";

// Camera calibration texts as the service writes them (the probe's third text): four pose rows
// of at least four comma-separated numbers (row i holds m_i0 .. m_i3, in the service's frame),
// then the focal lengths, the principal point and the Brown-Conrady coefficients, one
// "key = value" line each, in this order. Keys are matched without regard to case; blank lines
// and lines before the first key are allowed; numbers use a point as decimal separator.
// The text the application holds until the service sends its own: the camera 1.5 m up and 3 m
// behind the area's centre, the default intrinsics, a mild barrel distortion.
inline constexpr std::string_view kDefaultCalibrationText =
    "# camera calibration\n"
    "pose.row0 = 1, 0, 0, 0\n"
    "pose.row1 = 0, 1, 0, 1.5\n"
    "pose.row2 = 0, 0, 1, -3\n"
    "pose.row3 = 0, 0, 0, 1\n"
    "fx = 965.7730712890625\n"
    "fy = 965.2029418945312\n"
    "cx = 719.5\n"
    "cy = 539.5\n"
    "k1 = -0.0563\n"
    "k2 = 0.0181\n"
    "p1 = 0.0004\n"
    "p2 = -0.0002\n";
// A second built-in text: the same camera turned a quarter to its left, without distortion.
inline constexpr std::string_view kBuiltInCalibrationText =
    "pose.row0 = 0, 0, 1, 0\n"
    "pose.row1 = 0, 1, 0, 1.5\n"
    "pose.row2 = -1, 0, 0, -3\n"
    "pose.row3 = 0, 0, 0, 1\n"
    "fx = 965.7730712890625\n"
    "fy = 965.2029418945312\n"
    "cx = 719.5\n"
    "cy = 539.5\n"
    "k1 = 0\n"
    "k2 = 0\n"
    "p1 = 0\n"
    "p2 = 0\n";

// Status texts of the check endpoint's command cycle.
inline constexpr std::string_view kStatusPending = "pending";
inline constexpr std::string_view kStatusCompleted = "completed";

// The command text of the actor-profile request.
inline constexpr std::string_view kProfileCommand = "set_profile";

// JSON member names, per endpoint, in the order the fields are declared.
namespace member {
// Probe reply.
inline constexpr std::string_view kVersion = "version";
inline constexpr std::string_view kIdentity = "identity";
inline constexpr std::string_view kCalibration = "calibration";
// Transform: 16 floats, row by row.
inline constexpr std::string_view kMatrix = "matrix";
// Capture area.
inline constexpr std::string_view kCorners = "corners";
inline constexpr std::string_view kNumber = "number";
inline constexpr std::string_view kSize = "size";
inline constexpr std::string_view kValues = "values";
// Plain text endpoints (status, check).
inline constexpr std::string_view kText = "text";
// Text list.
inline constexpr std::string_view kRequested = "requested";
inline constexpr std::string_view kReported = "reported";
inline constexpr std::string_view kItems = "items";
// Camera record.
inline constexpr std::string_view kFirst = "first";
inline constexpr std::string_view kSecond = "second";
inline constexpr std::string_view kFlagA = "flag_a";
inline constexpr std::string_view kFlagB = "flag_b";
inline constexpr std::string_view kFlagValue = "flag_value";
inline constexpr std::string_view kPose = "pose";
inline constexpr std::string_view kNumbers = "numbers";
inline constexpr std::string_view kPrincipalX = "cx";
inline constexpr std::string_view kPrincipalY = "cy";
inline constexpr std::string_view kFocalX = "fx";
inline constexpr std::string_view kFocalY = "fy";
// View mode: kFirst, kSecond. Calibration and hand source: kValue.
inline constexpr std::string_view kValue = "value";
// Actor profile.
inline constexpr std::string_view kCommand = "command";
inline constexpr std::string_view kCount = "count";
// kValues as above (three floats per point).
// File listing: an array of entries.
inline constexpr std::string_view kFiles = "files";
inline constexpr std::string_view kName = "name";
// kSize: the file's size in bytes.
inline constexpr std::string_view kStamp = "stamp";
inline constexpr std::string_view kOrder = "order";
// One file: kName, then its text.
inline constexpr std::string_view kContent = "content";
// Records of the unused endpoints: kFirst, kSecond, then these in their order.
inline constexpr std::string_view kThird = "third";
inline constexpr std::string_view kFourth = "fourth";
inline constexpr std::string_view kFifth = "fifth";
inline constexpr std::string_view kSixth = "sixth";
inline constexpr std::string_view kRecord = "record";
inline constexpr std::string_view kEntries = "entries";
inline constexpr std::string_view kA = "a";
inline constexpr std::string_view kB = "b";
inline constexpr std::string_view kC = "c";
inline constexpr std::string_view kD = "d";
inline constexpr std::string_view kE = "e";
inline constexpr std::string_view kF = "f";
inline constexpr std::string_view kH = "h";
// Binary endpoint: the kind asked for and the bytes (integers 0 to 255).
inline constexpr std::string_view kKind = "kind";
inline constexpr std::string_view kBytes = "bytes";
// Uploads: the path, the file name, and the service's reply and detail texts.
inline constexpr std::string_view kPath = "path";
inline constexpr std::string_view kFileName = "file_name";
inline constexpr std::string_view kReply = "reply";
inline constexpr std::string_view kDetail = "detail";
}  // namespace member

// Largest reply the client keeps (bytes); larger replies are data processing errors.
inline constexpr std::size_t kMaxReplyBytes = 4u * 1024u * 1024u;
// The same for one diagnostics file (ServiceFileEndpoint), whose reply carries the whole file.
inline constexpr std::size_t kMaxFileReplyBytes = 32u * 1024u * 1024u;
// Largest number of entries read from any reply array.
inline constexpr std::size_t kMaxReplyArray = 65536;

}  // namespace appweave::local_service_protocol
