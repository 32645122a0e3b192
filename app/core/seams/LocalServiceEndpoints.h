// The local tracking service's endpoint objects beyond the service host's (app/tracking) and the
// application core's request records (WebClientSeam.h): the diagnostics file listing and file
// fetch, the browser views' refresh, and the endpoints the service offers that nothing in the
// application uses yet (their request forms live in the web library, app/web/LocalServiceForms.h).
//
// Each one holds its port (8001 unless noted), route and time-out (State, whole seconds) and, in
// declaration order, the data fields its JSON body and reply hold. The routes are repeated in
// app/web/LocalServiceProtocol.h for the fake service, which checks them against these.
// Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/PrimaryServiceEndpoint.h"
#include "app/tracking/ServiceEndpoints.h"
#include "platform/engine/web/UrlEscape.h"

namespace appweave {

// An endpoint on the service's probe port (8001).
struct ProbePortEndpointData : LocalServiceEndpointData {
  explicit ProbePortEndpointData(std::string route) : LocalServiceEndpointData(std::move(route)) {
    Port = PrimaryServiceEndpoint::kPort;
  }
};

// One file the service offers for download: its name, size in bytes, a time-stamp text and the
// key the newest files sort by (larger is newer).
struct ServiceFileEntry {
  std::string Name;
  std::int64_t Size = 0;
  std::string Stamp;
  int SortKey = 0;
};

// The service's diagnostics files.
struct ServiceFileListEndpoint : ProbePortEndpointData {
  static constexpr std::string_view kRoute = "/service/files";
  ServiceFileListEndpoint() : ProbePortEndpointData(std::string(kRoute)) {}
  std::vector<ServiceFileEntry> Files;
};

// One diagnostics file: route = kRoute + the URL-escaped name it is made with. The reply fills
// Name (as the service names the file; empty until then) and Content (the file's text); replies
// to this endpoint may be larger than to the others (kMaxFileReplyBytes).
struct ServiceFileEndpoint : ProbePortEndpointData {
  static constexpr std::string_view kRoute = "/service/files/";
  explicit ServiceFileEndpoint(std::string_view name)
      : ProbePortEndpointData(std::string(kRoute) + engine::EscapeUrl(name)) {}
  std::string Name;
  std::string Content;
};

// The browser views' refresh request on port 8000: no data (the body is an empty JSON object).
struct ServiceEndpointB : LocalServiceEndpointData {
  static constexpr std::string_view kRoute = "/refresh";
  ServiceEndpointB() : LocalServiceEndpointData(std::string(kRoute)) {}
};

// ---- Offered by the service, not used by the application ----

// One text (the four text endpoints share this shape).
struct ServiceTextData : ProbePortEndpointData {
  using ProbePortEndpointData::ProbePortEndpointData;
  std::string Text;
};
struct ServiceTextEndpointA : ServiceTextData {
  static constexpr std::string_view kRoute = "/service/text_a";
  ServiceTextEndpointA() : ServiceTextData(std::string(kRoute)) {}
};
struct ServiceTextEndpointB : ServiceTextData {
  static constexpr std::string_view kRoute = "/service/text_b";
  ServiceTextEndpointB() : ServiceTextData(std::string(kRoute)) {}
};
struct ServiceTextEndpointC : ServiceTextData {
  static constexpr std::string_view kRoute = "/service/text_c";
  ServiceTextEndpointC() : ServiceTextData(std::string(kRoute)) {}
};
struct ServiceTextEndpointD : ServiceTextData {
  static constexpr std::string_view kRoute = "/service/text_d";
  ServiceTextEndpointD() : ServiceTextData(std::string(kRoute)) {}
};

struct ServiceRecordEndpointA : ProbePortEndpointData {
  static constexpr std::string_view kRoute = "/service/record_a";
  ServiceRecordEndpointA() : ProbePortEndpointData(std::string(kRoute)) {}
  std::string First;
  std::string Second;
  std::int64_t Number = 0;
  std::string Third;
  std::string Fourth;
  std::string Fifth;
  std::string Sixth;
};

struct ServiceRecordB1 {
  int A = 0;
  int B = 0;
  int C = 0;
  int D = 0;
  std::int64_t E = 0;
};
struct ServiceRecordB2 {
  std::string A;
  std::string B;
  std::string C;
  std::string D;
};
struct ServiceRecordEndpointB : ProbePortEndpointData {
  static constexpr std::string_view kRoute = "/service/record_b";
  ServiceRecordEndpointB() : ProbePortEndpointData(std::string(kRoute)) {}
  ServiceRecordB1 Record;
  std::vector<ServiceRecordB2> Entries;
  std::string Text;
  int ValueA = 0;
  int ValueB = 0;
};

// Raw bytes (FetchBytes): Kind names what is asked for.
struct ServiceBinaryEndpoint : ProbePortEndpointData {
  static constexpr std::string_view kRoute = "/service/binary";
  static constexpr std::string_view kKind = "snapshot";
  ServiceBinaryEndpoint() : ProbePortEndpointData(std::string(kRoute)) {}
  std::string Kind = std::string(kKind);
  std::vector<std::uint8_t> Bytes;
};

// A command without data (the three command endpoints share this shape).
struct ServiceCommandEndpointA : ProbePortEndpointData {
  static constexpr std::string_view kRoute = "/service/command_a";
  ServiceCommandEndpointA() : ProbePortEndpointData(std::string(kRoute)) {}
};
struct ServiceCommandEndpointB : ProbePortEndpointData {
  static constexpr std::string_view kRoute = "/service/command_b";
  ServiceCommandEndpointB() : ProbePortEndpointData(std::string(kRoute)) {}
};

// An upload of the file at Path: FileName is its file name; the service's reply fills Reply and
// Detail.
struct ServiceUploadData : ProbePortEndpointData {
  ServiceUploadData(std::string route, std::string path)
      : ProbePortEndpointData(std::move(route)),
        Path(std::move(path)),
        FileName(std::filesystem::path(Path).filename().string()) {}
  std::string Path;
  std::string FileName;
  std::string Reply;
  std::string Detail;
};
// Sent as a multipart form (Upload); the route stays plain.
struct ServiceFormUploadEndpoint : ServiceUploadData {
  static constexpr std::string_view kRoute = "/service/form_upload";
  explicit ServiceFormUploadEndpoint(std::string path) : ServiceUploadData(std::string(kRoute), std::move(path)) {}
};
// Sent as the file's bytes (Upload); route = kRoute + the URL-escaped file name.
struct ServiceFileUploadEndpoint : ServiceUploadData {
  static constexpr std::string_view kRoute = "/service/upload/";
  explicit ServiceFileUploadEndpoint(std::string path) : ServiceUploadData(std::string(kRoute), std::move(path)) {
    Route += engine::EscapeUrl(FileName);
  }
};

// A named text (FetchText): route = kRoute + the URL-escaped name; Text is the reply's text.
struct ServiceNamedTextEndpoint : ProbePortEndpointData {
  static constexpr std::string_view kRoute = "/service/texts/";
  explicit ServiceNamedTextEndpoint(std::string name)
      : ProbePortEndpointData(std::string(kRoute) + engine::EscapeUrl(name)), Name(std::move(name)) {}
  std::string Name;
  std::string Text;
};

// Port 8000.
struct ServiceRecordEndpointC : LocalServiceEndpointData {
  static constexpr std::string_view kRoute = "/record_c";
  ServiceRecordEndpointC() : LocalServiceEndpointData(std::string(kRoute)) {}
  std::string First;
  std::string Second;
  std::string Third;
};
struct ServiceFlagEndpoint : LocalServiceEndpointData {
  static constexpr std::string_view kRoute = "/flag";
  ServiceFlagEndpoint() : LocalServiceEndpointData(std::string(kRoute)) {}
  int Value = 1;
};
struct ServiceCommandEndpointC : LocalServiceEndpointData {
  static constexpr std::string_view kRoute = "/command_c";
  ServiceCommandEndpointC() : LocalServiceEndpointData(std::string(kRoute)) {}
};
// Four 4-byte members and one 8-byte member, as ServiceRecordB1.
using ServiceRecordD1 = ServiceRecordB1;
struct ServiceRecordEndpointD : LocalServiceEndpointData {
  static constexpr std::string_view kRoute = "/record_d";
  ServiceRecordEndpointD() : LocalServiceEndpointData(std::string(kRoute)) {}
  std::string First;
  std::string Second;
  int ValueA = 0;
  std::int64_t ValueB = 0;
  int ValueC = 0;
  std::int64_t ValueD = 0;
  float ValueE = 0.0f;
  double ValueF = 0.0;
  ServiceRecordD1 Record;
  int ValueH = 0;
};

}  // namespace appweave
