// The HTTP side of the fake local tracking service: the probe on its own port and the service
// port's endpoints (transform, capture area, status, check, text list, camera, view mode,
// calibration, actor profile, hand source, refresh), the probe port's diagnostics files (a
// listing and one route per file), and the endpoints the application does not use (texts,
// records, flag, commands, raw bytes, named texts, form and file uploads), with the routes and
// member names of app/web/LocalServiceProtocol.h. Every endpoint keeps the last body it was sent
// and answers GET with it; a calibration request walks the tracked object through states 2 and 4
// back to 3. Tests script single routes to misbehave (RouteScript). The fake's own route
// /fake/performer lets a test (or a person at the quick start) walk the performer out of the
// capture area and back in.
// Requests are served on cpp-httplib's threads; every accessor locks.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace httplib {
class Server;
struct Request;
struct Response;
}

namespace appweave::fake_service {

// One diagnostics file the service offers: listed with its name and sort key (and its size);
// fetched as {name, content}.
struct FakeServiceFile {
  std::string Name;
  int SortKey = 0;
  std::string Content;
};

// How one route answers instead of its normal reply (for any method). DelaySeconds comes first
// in every kind.
struct RouteScript {
  enum class Kind {
    Normal,    // the route's own reply, after the delay
    Reply,     // Status with Body as it is (long error bodies, malformed JSON)
    Oversize,  // status 200 and Bytes bytes of a JSON text, produced as they are sent (with
               // their length announced unless Chunked)
    Trickle,   // status 200, then one byte every TrickleSeconds until the client leaves
    Hang,      // no answer at all until the client leaves or the service stops
    Cut,       // headers announcing a body, then the connection closes without it
  };
  Kind What = Kind::Normal;
  double DelaySeconds = 0.0;
  int Status = 200;
  std::string Body;
  std::size_t Bytes = 0;
  bool Chunked = false;
  double TrickleSeconds = 0.1;
};

// The fake's own route (not part of the service's protocol) and its one member.
inline constexpr const char* kPerformerRoute = "/fake/performer";
inline constexpr const char* kPerformerInsideKey = "inside";

struct HttpServiceOptions {
  // Any loopback address (127.0.0.N) keeps one test's service apart from another's.
  std::string Bind = "127.0.0.1";
  int ServicePort = 8000;  // 0: any free port (see ServicePort())
  int ProbePort = 8001;    // 0: any free port (see ProbePort())
  std::string Version;     // empty: the protocol's default version text
  std::string Identity;    // empty: the protocol's default version text
  bool Silent = false;     // the probe port is not served at all
  double CalibrationPhaseSeconds = 1.0;  // time spent in state 2, then in state 4
  int CheckPendingPolls = 1;             // GETs of the check endpoint that still say pending
  // The text list reports the requested text from this PUT on (counted from the start).
  int NamesReportAfterPuts = 1;
  // The diagnostics files; empty: twelve files "service-01.log" .. "service-12.log" with sort
  // keys 1 to 12 (DefaultFiles()).
  std::vector<FakeServiceFile> Files;
  // The raw bytes of the binary endpoint.
  std::string BinaryBytes = std::string("\x00\x01\x7f\x80\xff", 5);
};

// What the fake received with its last upload (form or file).
struct FakeUpload {
  std::string Route;
  std::string FileName;
  std::string Bytes;
  std::string ContentType;
};

class FakeHttpService {
 public:
  explicit FakeHttpService(HttpServiceOptions options);
  ~FakeHttpService();
  FakeHttpService(const FakeHttpService&) = delete;
  FakeHttpService& operator=(const FakeHttpService&) = delete;

  // Binds both ports and starts serving. False (with error set) when a port cannot be bound.
  bool Start(std::string& error);
  // Stops serving and joins the threads; also done by the destructor.
  void Stop();

  int ServicePort() const { return servicePort_; }
  int ProbePort() const { return probePort_; }

  // The tracked object's state now: 3, or 2 then 4 for one phase each after a calibration
  // request.
  int ObjectState() const;
  // Calibration requests received.
  int CalibrationCount() const;
  // Whether the performer stands in the capture area (true until a PUT to /fake/performer with
  // {"inside": false}); while it is out, the object frames carry no tracked object.
  bool PerformerInside() const;
  // Requests served for "METHOD /route" (e.g. "PUT /profile").
  int RequestCount(const std::string& methodAndRoute) const;
  // Every request served, as "METHOD /route", in the order they were served.
  std::vector<std::string> Requests() const;
  // The body an endpoint holds now (its defaults until a PUT replaced members).
  nlohmann::ordered_json Body(const std::string& route) const;
  // Makes `path` (as requested, unescaped, e.g. "/service/files/a b.log") answer as scripted;
  // a Normal script without delay restores its own reply.
  void Script(const std::string& path, RouteScript script);
  // Replaces the diagnostics files.
  void SetFiles(std::vector<FakeServiceFile> files);
  FakeUpload LastUpload() const;

  static std::vector<FakeServiceFile> DefaultFiles();

 private:
  void Count(const std::string& methodAndRoute);
  // The same, with lock_ already held.
  void CountLocked(const std::string& methodAndRoute);
  void Register();
  void RegisterFiles();
  void RegisterUnused();
  // Answers a scripted request (true), or waits out its delay and lets the route answer (false).
  bool Scripted(const httplib::Request& req, httplib::Response& res);

  HttpServiceOptions options_;
  std::unique_ptr<httplib::Server> service_;
  std::unique_ptr<httplib::Server> probe_;
  std::thread serviceThread_;
  std::thread probeThread_;
  int servicePort_ = 0;
  int probePort_ = 0;

  mutable std::mutex lock_;
  std::map<std::string, nlohmann::ordered_json> bodies_;
  std::map<std::string, int> counts_;
  std::vector<std::string> requests_;
  int calibrations_ = 0;
  int checkPolls_ = 0;
  int namesPuts_ = 0;
  std::map<std::string, RouteScript> scripts_;
  std::vector<FakeServiceFile> files_;
  FakeUpload lastUpload_;
  // Set first thing by Stop, so that handlers that wait (hang, trickle) end.
  std::atomic<bool> stopping_{false};
  bool calibrating_ = false;
  bool performerInside_ = true;
  std::chrono::steady_clock::time_point calibrationStart_;
};

}  // namespace appweave::fake_service
