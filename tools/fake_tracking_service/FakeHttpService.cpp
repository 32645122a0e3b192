#include "tools/fake_tracking_service/FakeHttpService.h"

#include <httplib.h>

#include <cerrno>
#include <cstring>

#include "app/tracking/PortBindFailure.h"
#include "app/web/LocalServiceProtocol.h"

namespace appweave::fake_service {

namespace {

namespace protocol = local_service_protocol;
namespace m = local_service_protocol::member;
using Json = nlohmann::ordered_json;

std::string Key(std::string_view text) { return std::string(text); }

Json Intrinsics(float cx, float cy, float fx, float fy) {
  return {{Key(m::kPrincipalX), cx}, {Key(m::kPrincipalY), cy}, {Key(m::kFocalX), fx}, {Key(m::kFocalY), fy}};
}

// What each endpoint answers before anyone changed it.
std::map<std::string, Json> DefaultBodies(const HttpServiceOptions& options) {
  std::map<std::string, Json> bodies;
  const std::string version = options.Version.empty() ? Key(protocol::kDefaultServiceVersion) : options.Version;
  const std::string identity = options.Identity.empty() ? Key(protocol::kDefaultServiceVersion) : options.Identity;
  bodies[Key(protocol::kProbeRoute)] = {
      {Key(m::kVersion), version}, {Key(m::kIdentity), identity}, {Key(m::kCalibration), "default"}};
  // The camera 1.5 m up, 3 m behind the area's centre, row by row in the service's frame.
  bodies[Key(protocol::kTransformRoute)] = {
      {Key(m::kMatrix), {1, 0, 0, 0, 0, 1, 0, 1.5, 0, 0, 1, -3, 0, 0, 0, 1}}};
  bodies[Key(protocol::kAreaRoute)] = {
      {Key(m::kCorners), {{-1.5, 1.5}, {-1.5, -1.5}, {1.5, -1.5}, {1.5, 1.5}}},
      {Key(m::kNumber), 0},
      {Key(m::kSize), 2.5},
      {Key(m::kValues), {0.0, 0.0}}};
  bodies[Key(protocol::kStatusRoute)] = {{Key(m::kText), ""}};
  bodies[Key(protocol::kCheckRoute)] = {{Key(m::kText), ""}};
  bodies[Key(protocol::kNamesRoute)] = {
      {Key(m::kRequested), ""}, {Key(m::kReported), ""}, {Key(m::kItems), Json::array()}};
  bodies[Key(protocol::kCameraRoute)] = {
      {Key(m::kFirst), Intrinsics(719.5f, 539.5f, 965.77307f, 965.20294f)},
      {Key(m::kSecond), Intrinsics(719.5f, 539.5f, 965.77307f, 965.20294f)},
      {Key(m::kFlagA), false},
      {Key(m::kFlagB), false},
      {Key(m::kFlagValue), 0},
      {Key(m::kPose), {{1, 0, 0, 0}, {0, 1, 0, 1.5}, {0, 0, 1, -3}, {0, 0, 0, 1}}},
      {Key(m::kNumbers), {0, 0, 0, 0}}};
  bodies[Key(protocol::kViewModeRoute)] = {{Key(m::kFirst), false}, {Key(m::kSecond), false}};
  bodies[Key(protocol::kCalibrationRoute)] = {{Key(m::kValue), 1}};
  bodies[Key(protocol::kProfileRoute)] = {
      {Key(m::kCommand), ""}, {Key(m::kCount), 0}, {Key(m::kValues), Json::array()}};
  bodies[Key(protocol::kHandSourceRoute)] = {{Key(m::kValue), 0}};
  return bodies;
}

bool SameKind(const Json& a, const Json& b) {
  if (a.is_number() && b.is_number()) return true;
  return a.type() == b.type();
}

// Reads a request body as one JSON object; false when it is not one.
bool ParseObject(const std::string& text, Json& out) {
  out = Json::parse(text, nullptr, false, true);
  return !out.is_discarded() && out.is_object();
}

void Reply(httplib::Response& res, const Json& body) { res.set_content(body.dump(), Key(protocol::kJsonContentType)); }

void Refuse(httplib::Response& res, int status, const std::string& why) {
  res.status = status;
  res.set_content(Json{{"error", why}}.dump(), Key(protocol::kJsonContentType));
}

bool ValidProfile(const Json& body) {
  const Json& values = body[Key(m::kValues)];
  if (body[Key(m::kCommand)] != Key(protocol::kProfileCommand) || !values.is_array()) return false;
  if (!body[Key(m::kCount)].is_number_integer() ||
      body[Key(m::kCount)].get<long long>() != 3 * static_cast<long long>(values.size())) {
    return false;
  }
  for (const Json& v : values) {
    if (!v.is_array() || v.size() != 3) return false;
    for (const Json& c : v) {
      if (!c.is_number()) return false;
    }
  }
  return true;
}

}  // namespace

FakeHttpService::FakeHttpService(HttpServiceOptions options)
    : options_(std::move(options)),
      service_(std::make_unique<httplib::Server>()),
      probe_(std::make_unique<httplib::Server>()),
      bodies_(DefaultBodies(options_)) {
  // cpp-httplib's default sets SO_REUSEPORT, with which a second service binds a port the first
  // one listens on and the two share its connections unseen; only SO_REUSEADDR (a quick restart)
  // is wanted, so that a taken port is refused and named.
  for (httplib::Server* server : {service_.get(), probe_.get()}) {
    server->set_socket_options([](socket_t socket) {
      const int yes = 1;
      setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
  }
  Register();
}

FakeHttpService::~FakeHttpService() { Stop(); }

void FakeHttpService::Count(const std::string& methodAndRoute) {
  std::lock_guard<std::mutex> guard(lock_);
  ++counts_[methodAndRoute];
}

void FakeHttpService::Register() {
  // GET answers the stored body; PUT replaces the members it names (of the same kind) and
  // answers the new body.
  auto serveGet = [this](const std::string& route) {
    return [this, route](const httplib::Request&, httplib::Response& res) {
      Count("GET " + route);
      Reply(res, Body(route));
    };
  };
  auto servePut = [this](const std::string& route) {
    return [this, route](const httplib::Request& req, httplib::Response& res) {
      Count(req.method + " " + route);
      Json sent;
      if (!ParseObject(req.body, sent)) return Refuse(res, 400, "body is not a JSON object");
      std::lock_guard<std::mutex> guard(lock_);
      Json& body = bodies_[route];
      Json merged = body;
      for (auto it = sent.begin(); it != sent.end(); ++it) {
        auto at = merged.find(it.key());
        if (at != merged.end() && SameKind(*at, it.value())) *at = it.value();
      }
      if (route == protocol::kProfileRoute && !ValidProfile(merged)) {
        return Refuse(res, 400, "profile command, count or values do not match");
      }
      if (route == protocol::kNamesRoute) merged[Key(m::kReported)] = merged[Key(m::kRequested)];
      body = merged;
      Reply(res, body);
    };
  };

  for (std::string_view route : {protocol::kTransformRoute, protocol::kAreaRoute, protocol::kStatusRoute,
                                 protocol::kNamesRoute, protocol::kCameraRoute, protocol::kViewModeRoute,
                                 protocol::kProfileRoute, protocol::kHandSourceRoute}) {
    service_->Get(Key(route), serveGet(Key(route)));
    service_->Put(Key(route), servePut(Key(route)));
  }

  // The check endpoint runs a command: a POST makes it pending, and after the configured number
  // of polls a GET reports it completed.
  const std::string check = Key(protocol::kCheckRoute);
  service_->Post(check, [this, check](const httplib::Request&, httplib::Response& res) {
    Count("POST " + check);
    std::lock_guard<std::mutex> guard(lock_);
    bodies_[check][Key(m::kText)] = Key(protocol::kStatusPending);
    checkPolls_ = 0;
    Reply(res, bodies_[check]);
  });
  service_->Get(check, [this, check](const httplib::Request&, httplib::Response& res) {
    Count("GET " + check);
    std::lock_guard<std::mutex> guard(lock_);
    Json& body = bodies_[check];
    if (body[Key(m::kText)] == Key(protocol::kStatusPending) && checkPolls_++ >= options_.CheckPendingPolls) {
      body[Key(m::kText)] = Key(protocol::kStatusCompleted);
    }
    Reply(res, body);
  });

  const std::string calibration = Key(protocol::kCalibrationRoute);
  service_->Post(calibration, [this, calibration](const httplib::Request& req, httplib::Response& res) {
    Count("POST " + calibration);
    Json sent;
    if (!ParseObject(req.body, sent)) return Refuse(res, 400, "body is not a JSON object");
    std::lock_guard<std::mutex> guard(lock_);
    ++calibrations_;
    calibrating_ = true;
    calibrationStart_ = std::chrono::steady_clock::now();
    Reply(res, bodies_[calibration]);
  });

  const std::string probeRoute = Key(protocol::kProbeRoute);
  probe_->Get(probeRoute, [this, probeRoute](const httplib::Request&, httplib::Response& res) {
    Count("GET " + probeRoute);
    Reply(res, Body(probeRoute));
  });
}

bool FakeHttpService::Start(std::string& error) {
  // False with error naming the port, what it serves and the system's reason.
  auto bind = [&](httplib::Server& server, int wanted, int& bound, const char* purpose) {
    errno = 0;
    if (wanted == 0) {
      bound = server.bind_to_any_port(options_.Bind);
    } else {
      bound = server.bind_to_port(options_.Bind, wanted) ? wanted : 0;
    }
    if (bound > 0) return true;
    const int code = errno;
    error = PortBindFailureText("TCP", wanted, std::string(purpose) + " on " + options_.Bind,
                                code != 0 ? std::strerror(code) : "unknown error");
    return false;
  };
  if (!bind(*service_, options_.ServicePort, servicePort_, "HTTP service")) return false;
  if (!options_.Silent && !bind(*probe_, options_.ProbePort, probePort_, "HTTP probe")) return false;
  serviceThread_ = std::thread([this] { service_->listen_after_bind(); });
  if (!options_.Silent) probeThread_ = std::thread([this] { probe_->listen_after_bind(); });
  // stop() only reaches a loop that runs, so wait until both run.
  while (!service_->is_running() || (!options_.Silent && !probe_->is_running())) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void FakeHttpService::Stop() {
  service_->stop();
  probe_->stop();
  if (serviceThread_.joinable()) serviceThread_.join();
  if (probeThread_.joinable()) probeThread_.join();
}

int FakeHttpService::ObjectState() const {
  std::lock_guard<std::mutex> guard(lock_);
  if (!calibrating_) return 3;
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - calibrationStart_).count();
  if (elapsed < options_.CalibrationPhaseSeconds) return 2;
  if (elapsed < 2.0 * options_.CalibrationPhaseSeconds) return 4;
  return 3;
}

int FakeHttpService::CalibrationCount() const {
  std::lock_guard<std::mutex> guard(lock_);
  return calibrations_;
}

int FakeHttpService::RequestCount(const std::string& methodAndRoute) const {
  std::lock_guard<std::mutex> guard(lock_);
  const auto it = counts_.find(methodAndRoute);
  return it == counts_.end() ? 0 : it->second;
}

Json FakeHttpService::Body(const std::string& route) const {
  std::lock_guard<std::mutex> guard(lock_);
  const auto it = bodies_.find(route);
  return it == bodies_.end() ? Json() : it->second;
}

}  // namespace appweave::fake_service
