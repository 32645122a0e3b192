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

inline constexpr std::string_view kJsonContentType = "application/json";
inline constexpr std::string_view kContentTypeHeader = "Content-Type";

// The version and identity texts a service answers the probe with unless told otherwise. They
// equal the application's own endpoint defaults, so a default service is accepted.
inline constexpr std::string_view kDefaultServiceVersion = "127.0.0.1";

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
}  // namespace member

// Largest reply the client keeps (bytes); larger replies are data processing errors.
inline constexpr std::size_t kMaxReplyBytes = 4u * 1024u * 1024u;
// Largest number of entries read from any reply array.
inline constexpr std::size_t kMaxReplyArray = 65536;

}  // namespace appweave::local_service_protocol
