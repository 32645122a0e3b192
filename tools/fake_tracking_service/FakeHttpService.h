// The HTTP side of the fake local tracking service: the probe on its own port and the service
// port's endpoints (transform, capture area, status, check, text list, camera, view mode,
// calibration, actor profile, hand source), with the routes and member names of
// app/web/LocalServiceProtocol.h. Every endpoint keeps the last body it was sent and answers GET
// with it; a calibration request walks the tracked object through states 2 and 4 back to 3.
// Requests are served on cpp-httplib's threads; every accessor locks.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include <nlohmann/json.hpp>

namespace httplib {
class Server;
}

namespace appweave::fake_service {

struct HttpServiceOptions {
  std::string Bind = "127.0.0.1";
  int ServicePort = 8000;  // 0: any free port (see ServicePort())
  int ProbePort = 8001;    // 0: any free port (see ProbePort())
  std::string Version;     // empty: the protocol's default version text
  std::string Identity;    // empty: the protocol's default version text
  bool Silent = false;     // the probe port is not served at all
  double CalibrationPhaseSeconds = 1.0;  // time spent in state 2, then in state 4
  int CheckPendingPolls = 1;             // GETs of the check endpoint that still say pending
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
  // Requests served for "METHOD /route" (e.g. "PUT /profile").
  int RequestCount(const std::string& methodAndRoute) const;
  // The body an endpoint holds now (its defaults until a PUT replaced members).
  nlohmann::ordered_json Body(const std::string& route) const;

 private:
  void Count(const std::string& methodAndRoute);
  void Register();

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
  int calibrations_ = 0;
  int checkPolls_ = 0;
  bool calibrating_ = false;
  std::chrono::steady_clock::time_point calibrationStart_;
};

}  // namespace appweave::fake_service
