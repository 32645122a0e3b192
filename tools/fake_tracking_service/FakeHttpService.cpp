/*
 * Imitates a tracking service with two HTTP servers, one for the service port and one for the
 * probe port, that answer from JSON bodies stored per route. The constructor fills the bodies and
 * registers the handlers, Start binds the ports and gives each server a thread, and Stop ends the
 * waits and joins the threads. A request first passes Scripted, which may delay it or answer in
 * the route's place; otherwise the route's handler counts it and reads or changes the stored
 * state. That state is shared by handler threads and the test's calls, and lock_ guards it.
 */
#include "tools/fake_tracking_service/FakeHttpService.h"

#include <httplib.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <cstring>

#include "app/tracking/PortBindFailure.h"
#include "app/web/LocalServiceProtocol.h"

namespace appweave::fake_service {

namespace {

namespace protocol = local_service_protocol;
namespace m = local_service_protocol::member;
using Json = nlohmann::ordered_json;

// Makes an owning string of a protocol constant, for use as a JSON key, a route or a value.
std::string Key(std::string_view text) { return std::string(text); }

Json Intrinsics(float cx, float cy, float fx, float fy) {
  return {{Key(m::kPrincipalX), cx}, {Key(m::kPrincipalY), cy}, {Key(m::kFocalX), fx}, {Key(m::kFocalY), fy}};
}

// What each endpoint answers before anyone changed it.
std::map<std::string, Json> DefaultBodies(const HttpServiceOptions& options) {
  // The kinds chosen here matter beyond the first answer: a later PUT replaces a member only by a
  // value of the same kind and adds none, so these bodies fix which members exist. Lists are
  // written as Json::array() because a default Json would be null and would refuse an array.
  std::map<std::string, Json> bodies;
  const std::string version = options.Version.empty() ? Key(protocol::kDefaultServiceVersion) : options.Version;
  const std::string identity = options.Identity.empty() ? Key(protocol::kDefaultServiceVersion) : options.Identity;
  bodies[Key(protocol::kProbeRoute)] = {
      {Key(m::kVersion), version}, {Key(m::kIdentity), identity}, {Key(m::kCalibration), Key(protocol::kDefaultCalibrationText)}};
  // Where the service's own frame, the camera's, sits in the scene, row by row in the service's
  // frame: the camera 1.5 m up and 2.5 m behind the area's centre. The studio's view camera stands
  // there and sees the area's floor outline from above, its far edge 4 m off, as deep as the
  // view's far clip plane reaches.
  bodies[Key(protocol::kTransformRoute)] = {
      {Key(m::kMatrix), {1, 0, 0, 0, 0, 1, 0, 1.5, 0, 0, 1, -2.5, 0, 0, 0, 1}}};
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
      // The tracking frame is the camera's own: its pose in that frame is the identity (the
      // studio's view camera lands where /transform puts the frame; a pose equal to /transform
      // cancelled it and put the camera on the floor, seeing the area's outline edge-on).
      {Key(m::kPose), {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
      {Key(m::kNumbers), {0, 0, 0, 0}}};
  bodies[Key(protocol::kViewModeRoute)] = {{Key(m::kFirst), false}, {Key(m::kSecond), false}};
  bodies[Key(protocol::kCalibrationRoute)] = {{Key(m::kValue), 1}};
  bodies[Key(protocol::kProfileRoute)] = {
      {Key(m::kCommand), ""}, {Key(m::kCount), 0}, {Key(m::kValues), Json::array()}};
  bodies[Key(protocol::kHandSourceRoute)] = {{Key(m::kValue), 0}};
  bodies[Key(protocol::kRefreshRoute)] = Json::object();
  // The endpoints the application does not use.
  for (std::string_view route : {protocol::kTextARoute, protocol::kTextBRoute, protocol::kTextCRoute,
                                 protocol::kTextDRoute}) {
    bodies[Key(route)] = {{Key(m::kText), ""}};
  }
  for (std::string_view route : {protocol::kCommandARoute, protocol::kCommandBRoute, protocol::kCommandCRoute}) {
    bodies[Key(route)] = Json::object();
  }
  bodies[Key(protocol::kRecordARoute)] = {{Key(m::kFirst), ""}, {Key(m::kSecond), ""}, {Key(m::kNumber), 0},
                                          {Key(m::kThird), ""}, {Key(m::kFourth), ""}, {Key(m::kFifth), ""},
                                          {Key(m::kSixth), ""}};
  // Nested under one member in two routes. Merging works on top-level members, so a PUT that names
  // the record replaces it whole.
  const Json zeros = {{Key(m::kA), 0}, {Key(m::kB), 0}, {Key(m::kC), 0}, {Key(m::kD), 0}, {Key(m::kE), 0}};
  bodies[Key(protocol::kRecordBRoute)] = {{Key(m::kRecord), zeros}, {Key(m::kEntries), Json::array()},
                                          {Key(m::kText), ""}, {Key(m::kA), 0}, {Key(m::kB), 0}};
  bodies[Key(protocol::kRecordCRoute)] = {{Key(m::kFirst), ""}, {Key(m::kSecond), ""}, {Key(m::kThird), ""}};
  bodies[Key(protocol::kFlagRoute)] = {{Key(m::kValue), 1}};
  bodies[Key(protocol::kRecordDRoute)] = {{Key(m::kFirst), ""}, {Key(m::kSecond), ""}, {Key(m::kA), 0},
                                          {Key(m::kB), 0},      {Key(m::kC), 0},       {Key(m::kD), 0},
                                          {Key(m::kE), 0.0},    {Key(m::kF), 0.0},     {Key(m::kRecord), zeros},
                                          {Key(m::kH), 0}};
  return bodies;
}

// The JSON library types signed, unsigned and floating numbers apart, so they are treated as one
// kind here: 2 may replace 2.5, while "2" may not. A boolean is not a number.
bool SameKind(const Json& a, const Json& b) {
  if (a.is_number() && b.is_number()) return true;
  return a.type() == b.type();
}

// Reads a request body as one JSON object; false when it is not one.
bool ParseObject(const std::string& text, Json& out) {
  // The arguments mean no callback, no exceptions and comments allowed. Bad text comes back as a
  // discarded value instead of a throw, and valid JSON such as [1] or 5 is still turned down for
  // not being an object.
  out = Json::parse(text, nullptr, false, true);
  return !out.is_discarded() && out.is_object();
}

// Leaves the status unset, which httplib sends as 200.
void Reply(httplib::Response& res, const Json& body) { res.set_content(body.dump(), Key(protocol::kJsonContentType)); }

// Returns nothing, so a void handler can leave with "return Refuse(...)" in one statement.
void Refuse(httplib::Response& res, int status, const std::string& why) {
  res.status = status;
  res.set_content(Json{{"error", why}}.dump(), Key(protocol::kJsonContentType));
}

// The count is the number of single values, three for each entry: two triples need a count of 6.
// Expects a body that has all three members, since looking up a missing key in a const Json is
// undefined; the merged profile has them because merging starts from the stored body and removes
// nothing.
bool ValidProfile(const Json& body) {
  const Json& values = body[Key(m::kValues)];
  if (body[Key(m::kCommand)] != Key(protocol::kProfileCommand) || !values.is_array()) return false;
  // SameKind lets 6.0 replace an integer count, so the integer test has to be made here.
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

// The parameter is moved from first, so the later initialisers read options_. Members are
// initialised in declaration order, which means options_ must be declared before bodies_ and
// files_.
FakeHttpService::FakeHttpService(HttpServiceOptions options)
    : options_(std::move(options)),
      service_(std::make_unique<httplib::Server>()),
      probe_(std::make_unique<httplib::Server>()),
      bodies_(DefaultBodies(options_)),
      files_(options_.Files.empty() ? DefaultFiles() : options_.Files) {
  // cpp-httplib's default sets SO_REUSEPORT, with which a second service binds a port the first
  // one listens on and the two share its connections unseen; only SO_REUSEADDR (a quick restart)
  // is wanted, so that a taken port is refused and named.
  for (httplib::Server* server : {service_.get(), probe_.get()}) {
    // The callback runs when the listening socket is created, so it must be installed before Start
    // binds.
    server->set_socket_options([](socket_t socket) {
      const int yes = 1;
      setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
  }
  Register();
}

// The server threads use the members, and destroying a joinable std::thread ends the process, so
// both are joined first.
FakeHttpService::~FakeHttpService() { Stop(); }

// For callers that do not hold lock_. The mutex is not recursive, so code already holding it must
// use CountLocked.
void FakeHttpService::Count(const std::string& methodAndRoute) {
  std::lock_guard<std::mutex> guard(lock_);
  CountLocked(methodAndRoute);
}

// The caller holds lock_. The total per key and the ordered log change together, with keys such as
// "GET " followed by the route.
void FakeHttpService::CountLocked(const std::string& methodAndRoute) {
  ++counts_[methodAndRoute];
  requests_.push_back(methodAndRoute);
}

std::vector<std::string> FakeHttpService::Requests() const {
  std::lock_guard<std::mutex> guard(lock_);
  return requests_;
}

void FakeHttpService::Register() {
  // GET answers the stored body; PUT replaces the members it names (of the same kind) and
  // answers the new body.
  auto serveGet = [this](const std::string& route) {
    // The route is captured by value because the handler outlives this call. Count and Body each
    // take lock_ themselves, so it must not be held here.
    return [this, route](const httplib::Request&, httplib::Response& res) {
      Count("GET " + route);
      Reply(res, Body(route));
    };
  };
  auto servePut = [this](const std::string& route) {
    return [this, route](const httplib::Request& req, httplib::Response& res) {
      // Counted under the same lock as the store, so that a test which sees the count also sees
      // the body it left.
      std::lock_guard<std::mutex> guard(lock_);
      CountLocked(req.method + " " + route);
      Json sent;
      if (!ParseObject(req.body, sent)) return Refuse(res, 400, "body is not a JSON object");
      // Changes go into a copy, so a refused profile leaves the stored body as it was. The request
      // has been counted by then, refused or not.
      Json& body = bodies_[route];
      Json merged = body;
      // Members that are unknown or of another kind are skipped without an error, and the reply
      // shows what was really stored.
      for (auto it = sent.begin(); it != sent.end(); ++it) {
        auto at = merged.find(it.key());
        if (at != merged.end() && SameKind(*at, it.value())) *at = it.value();
      }
      if (route == protocol::kProfileRoute && !ValidProfile(merged)) {
        return Refuse(res, 400, "profile command, count or values do not match");
      }
      // The route test comes first so that only PUTs to the names route raise the counter. With
      // NamesReportAfterPuts at 3, the first two leave the reported name alone and from the third
      // on it follows the requested one. A body that is no object returns earlier and does not
      // count towards this.
      if (route == protocol::kNamesRoute && ++namesPuts_ >= options_.NamesReportAfterPuts) {
        merged[Key(m::kReported)] = merged[Key(m::kRequested)];
      }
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
  // The request body is ignored. A second POST while one is pending starts the poll count again.
  service_->Post(check, [this, check](const httplib::Request&, httplib::Response& res) {
    std::lock_guard<std::mutex> guard(lock_);
    CountLocked("POST " + check);
    bodies_[check][Key(m::kText)] = Key(protocol::kStatusPending);
    checkPolls_ = 0;
    Reply(res, bodies_[check]);
  });
  service_->Get(check, [this, check](const httplib::Request&, httplib::Response& res) {
    // Count locks and releases by itself, so it has to come before the guard below; the other
    // order would deadlock.
    Count("GET " + check);
    std::lock_guard<std::mutex> guard(lock_);
    Json& body = bodies_[check];
    // Polls are counted only while the command is pending. With CheckPendingPolls at 2, the first
    // two GETs see 0 and 1 and answer pending, and the third sees 2 and completes. With 0 the
    // first GET completes.
    if (body[Key(m::kText)] == Key(protocol::kStatusPending) && checkPolls_++ >= options_.CheckPendingPolls) {
      body[Key(m::kText)] = Key(protocol::kStatusCompleted);
    }
    Reply(res, body);
  });

  const std::string calibration = Key(protocol::kCalibrationRoute);
  service_->Post(calibration, [this, calibration](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard<std::mutex> guard(lock_);
    CountLocked("POST " + calibration);
    Json sent;
    if (!ParseObject(req.body, sent)) return Refuse(res, 400, "body is not a JSON object");
    // Reached only with a valid object, so a refused request shows in the request log but not in
    // calibrations_. The sent members are not stored; the POST just restarts the clock that
    // ObjectState reads, even if a calibration is still under way.
    ++calibrations_;
    calibrating_ = true;
    calibrationStart_ = std::chrono::steady_clock::now();
    Reply(res, bodies_[calibration]);
  });

  // The fake's own control of its performer: GET tells where it is, PUT {"inside": bool} moves it.
  // Anything else in the body (no object, no boolean "inside") is refused and changes nothing.
  service_->Get(kPerformerRoute, [this](const httplib::Request&, httplib::Response& res) {
    std::lock_guard<std::mutex> guard(lock_);
    CountLocked("GET " + Key(kPerformerRoute));
    Reply(res, Json{{Key(kPerformerInsideKey), performerInside_}});
  });
  service_->Put(kPerformerRoute, [this](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard<std::mutex> guard(lock_);
    CountLocked("PUT " + Key(kPerformerRoute));
    Json sent;
    if (!ParseObject(req.body, sent)) return Refuse(res, 400, "body is not a JSON object");
    // Looks the key up without inserting it. The kind is strict: 1 or "true" is refused.
    const auto inside = sent.find(Key(kPerformerInsideKey));
    if (inside == sent.end() || !inside->is_boolean()) return Refuse(res, 400, "\"inside\" must be true or false");
    performerInside_ = inside->get<bool>();
    Reply(res, Json{{Key(kPerformerInsideKey), performerInside_}});
  });

  const std::string probeRoute = Key(protocol::kProbeRoute);
  probe_->Get(probeRoute, [this, probeRoute](const httplib::Request&, httplib::Response& res) {
    Count("GET " + probeRoute);
    Reply(res, Body(probeRoute));
  });

  // The browser views' refresh: an empty object both ways.
  const std::string refresh = Key(protocol::kRefreshRoute);
  service_->Post(refresh, [this, refresh](const httplib::Request& req, httplib::Response& res) {
    Count("POST " + refresh);
    // The body only has to be an object; its members are dropped and the stored one is answered.
    Json sent;
    if (!ParseObject(req.body, sent)) return Refuse(res, 400, "body is not a JSON object");
    Reply(res, Body(refresh));
  });

  // Runs ahead of route matching, so a script can also answer a path that has no handler. When
  // Scripted handles a request it counts it, and otherwise the route does, so the two never count
  // the same request. Both servers consult the same scripts.
  for (httplib::Server* server : {service_.get(), probe_.get()}) {
    server->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      return Scripted(req, res) ? httplib::Server::HandlerResponse::Handled
                                : httplib::Server::HandlerResponse::Unhandled;
    });
  }
  RegisterFiles();
  RegisterUnused();
}

void FakeHttpService::RegisterFiles() {
  const std::string list = Key(protocol::kFileListRoute);
  probe_->Get(list, [this, list](const httplib::Request&, httplib::Response& res) {
    Count("GET " + list);
    Json files = Json::array();
    std::lock_guard<std::mutex> guard(lock_);
    for (const FakeServiceFile& file : files_) {
      // The list keeps the order of files_ and is not sorted here. The stamp is the same for each
      // file, so a client has to order them by the sort key.
      files.push_back({{Key(m::kName), file.Name},
                       {Key(m::kSize), file.Content.size()},
                       {Key(m::kStamp), "2024-01-02T03:04:05Z"},
                       {Key(m::kOrder), file.SortKey}});
    }
    Reply(res, Json{{Key(m::kFiles), files}});
  });
  // One file: the rest of the (unescaped) path is its name.
  const std::string prefix = Key(protocol::kFileRoutePrefix);
  // The pattern needs at least one character after the prefix and also matches slashes. The
  // request is counted with the file's name in the key, found or not.
  probe_->Get(prefix + "(.+)", [this, prefix](const httplib::Request& req, httplib::Response& res) {
    const std::string name = req.matches[1];
    Count("GET " + prefix + name);
    std::lock_guard<std::mutex> guard(lock_);
    for (const FakeServiceFile& file : files_) {
      if (file.Name == name) return Reply(res, Json{{Key(m::kName), file.Name}, {Key(m::kContent), file.Content}});
    }
    Refuse(res, 404, "no such file");
  });
}

void FakeHttpService::RegisterUnused() {
  // One handler serves four methods. PUT and POST merge straight into the stored body, because
  // nothing after the merge can refuse it; GET and DELETE just answer the body, and DELETE removes
  // nothing.
  auto serveStored = [this](httplib::Server& server, const std::string& route) {
    auto answer = [this, route](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> guard(lock_);
      CountLocked(req.method + " " + route);
      Json& body = bodies_[route];
      Json sent;
      if (req.method == "PUT" || req.method == "POST") {
        if (!ParseObject(req.body, sent)) return Refuse(res, 400, "body is not a JSON object");
        for (auto it = sent.begin(); it != sent.end(); ++it) {
          auto at = body.find(it.key());
          if (at != body.end() && SameKind(*at, it.value())) *at = it.value();
        }
      }
      Reply(res, body);
    };
    server.Get(route, answer);
    server.Put(route, answer);
    server.Post(route, answer);
    server.Delete(route, answer);
  };
  for (std::string_view route : {protocol::kTextARoute, protocol::kTextBRoute, protocol::kTextCRoute,
                                 protocol::kTextDRoute, protocol::kRecordARoute, protocol::kRecordBRoute,
                                 protocol::kCommandARoute, protocol::kCommandBRoute}) {
    serveStored(*probe_, Key(route));
  }
  for (std::string_view route : {protocol::kRecordCRoute, protocol::kFlagRoute, protocol::kCommandCRoute,
                                 protocol::kRecordDRoute}) {
    serveStored(*service_, Key(route));
  }

  const std::string binary = Key(protocol::kBinaryRoute);
  probe_->Get(binary, [this, binary](const httplib::Request&, httplib::Response& res) {
    Count("GET " + binary);
    res.set_content(options_.BinaryBytes, Key(protocol::kFileContentType));
  });
  const std::string texts = Key(protocol::kNamedTextRoutePrefix);
  probe_->Get(texts + "(.+)", [this, texts](const httplib::Request& req, httplib::Response& res) {
    Count("GET " + texts + std::string(req.matches[1]));
    res.set_content("text of " + std::string(req.matches[1]), "text/plain");
  });

  // Uploads answer {reply, detail}: what arrived and how many bytes.
  auto received = [this](const std::string& route, std::string fileName, std::string bytes, std::string type,
                         httplib::Response& res) {
    // Locks here, so the upload handlers must not hold lock_ when they call this. Each upload
    // overwrites the one before, and the reply reports the size of the content alone, such as "5
    // bytes" for "hello".
    std::lock_guard<std::mutex> guard(lock_);
    CountLocked("POST " + route);
    lastUpload_ = {route, fileName, bytes, type};
    Reply(res, Json{{Key(m::kReply), "received " + fileName}, {Key(m::kDetail), std::to_string(bytes.size()) + " bytes"}});
  };
  const std::string form = Key(protocol::kFormUploadRoute);
  // The helper is captured by copy because it is a local of this method. A form without the
  // expected field is refused before the helper runs, so it is neither counted nor kept.
  probe_->Post(form, [form, received](const httplib::Request& req, httplib::Response& res) {
    const std::string field = Key(protocol::kFormFieldName);
    if (!req.has_file(field)) return Refuse(res, 400, "no file field");
    const httplib::MultipartFormData file = req.get_file_value(field);
    received(form, file.filename, file.content, file.content_type, res);
  });
  const std::string upload = Key(protocol::kFileUploadRoutePrefix);
  // Counted under the bare prefix, without the file name, unlike the file downloads; the name is
  // found in LastUpload.
  probe_->Post(upload + "(.+)", [upload, received](const httplib::Request& req, httplib::Response& res) {
    received(upload, req.matches[1], req.body, req.get_header_value("Content-Type"), res);
  });
}

// Returns true when it has set up the response itself, false when the route's own handler should
// go on.
bool FakeHttpService::Scripted(const httplib::Request& req, httplib::Response& res) {
  RouteScript script;
  {
    // The script is copied out and the lock released before any waiting, since a delayed or
    // hanging request would otherwise block the other handlers and the test's own calls.
    std::lock_guard<std::mutex> guard(lock_);
    const auto it = scripts_.find(req.path);
    if (it == scripts_.end()) return false;
    script = it->second;
  }
  const auto waitFor = [this](double seconds) {
    // The end time is held as a double, so an infinite wait stays infinite and ends only through
    // stopping_. Checking every 5 ms bounds how long Stop has to wait; zero or less does not wait.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!stopping_ && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  };
  // The delay comes before the kind is looked at, so a Normal script with a delay slows the real
  // route down without replacing it.
  waitFor(script.DelaySeconds);
  if (script.What == RouteScript::Kind::Normal) return false;
  Count(req.method + " " + req.path);
  switch (script.What) {
    case RouteScript::Kind::Reply:
      res.status = script.Status;
      res.set_content(script.Body, Key(protocol::kJsonContentType));
      break;
    case RouteScript::Kind::Oversize: {
      // Made while it is sent, so that the fake itself never holds the whole reply.
      auto piece = [this, total = script.Bytes](std::size_t offset, httplib::DataSink& sink) {
        // Runs after Scripted has returned, so everything it needs from the script is captured by
        // value.
        static const std::string kChunk(64 * 1024, ' ');
        // Returning false makes httplib break the transfer off.
        if (stopping_ || offset >= total) return false;
        std::string bytes = offset == 0 ? "{\"text\":\"" : "";
        // The opening text takes its share of the first piece. For a total of 100000 the first
        // piece is 9 characters plus 65527 spaces, 65536 in all, and the second is the remaining
        // 34464 spaces. The JSON string is never closed.
        bytes.append(kChunk, 0, std::min(kChunk.size(), total - offset) - std::min(bytes.size(), total - offset));
        return sink.write(bytes.data(), bytes.size());
      };
      // Chunked replies announce no length, so a client finds out the size only by reading; the
      // other branch declares it in Content-Length.
      if (script.Chunked) {
        res.set_chunked_content_provider(Key(protocol::kJsonContentType),
                                         [piece, total = script.Bytes](std::size_t offset, httplib::DataSink& sink) {
                                           // The end must be caught before calling piece, whose
                                           // false would abort the reply instead of finishing it.
                                           if (offset >= total) {
                                             sink.done();
                                             return true;
                                           }
                                           return piece(offset, sink);
                                         });
      } else {
        res.set_content_provider(script.Bytes, Key(protocol::kJsonContentType),
                                 [piece](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                   return piece(offset, sink);
                                 });
      }
      break;
    }
    case RouteScript::Kind::Trickle:
      // Sends one space per interval and never marks the body as done, so the client keeps
      // receiving bytes without a complete answer. It ends when the service stops or a write
      // fails.
      res.set_chunked_content_provider(
          Key(protocol::kJsonContentType),
          [this, interval = script.TrickleSeconds, waitFor](std::size_t, httplib::DataSink& sink) {
            waitFor(interval);
            return !stopping_ && sink.write(" ", 1);
          });
      break;
    case RouteScript::Kind::Hang:
      // Holds the request until Stop sets stopping_; the 503 is set only then.
      waitFor(std::numeric_limits<double>::infinity());
      res.status = 503;
      break;
    case RouteScript::Kind::Cut:
      // Promises 64 bytes and fails before writing one, so the client gets the headers and then a
      // broken connection.
      res.set_content_provider(64, Key(protocol::kJsonContentType),
                               [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
      break;
    case RouteScript::Kind::Normal:
      break;
  }
  return true;
}

// The path is compared with the request's actual path, not a route pattern, so a single file is
// scripted by its full path. A Normal script without delay removes the entry. Requests already
// waiting go on with the copy they took.
void FakeHttpService::Script(const std::string& path, RouteScript script) {
  std::lock_guard<std::mutex> guard(lock_);
  if (script.What == RouteScript::Kind::Normal && script.DelaySeconds <= 0.0) {
    scripts_.erase(path);
  } else {
    scripts_[path] = std::move(script);
  }
}

// An empty list is kept and served as such, whereas an empty list in the options selects the
// default files.
void FakeHttpService::SetFiles(std::vector<FakeServiceFile> files) {
  std::lock_guard<std::mutex> guard(lock_);
  files_ = std::move(files);
}

FakeUpload FakeHttpService::LastUpload() const {
  std::lock_guard<std::mutex> guard(lock_);
  return lastUpload_;
}

// Numbers are padded to two digits so that names sort like the sort keys: the third is
// "service-03.log" with key 3. Touches no member, as the constructor calls it while members are
// still being initialised.
std::vector<FakeServiceFile> FakeHttpService::DefaultFiles() {
  std::vector<FakeServiceFile> files;
  for (int i = 1; i <= 12; ++i) {
    const std::string number = (i < 10 ? "0" : "") + std::to_string(i);
    files.push_back({"service-" + number + ".log", i, "log of run " + number + "\n"});
  }
  return files;
}

// Ports are bound on the calling thread before any server thread starts, so a taken port is
// reported through the return value. A Silent service neither binds nor runs the probe.
bool FakeHttpService::Start(std::string& error) {
  // False with error naming the port, what it serves and the system's reason.
  auto bind = [&](httplib::Server& server, int wanted, int& bound, const char* purpose) {
    // Cleared so that an error left by an earlier call is not taken for the reason of this one.
    errno = 0;
    // Port 0 asks for any free port, and bound receives the one chosen. Failure gives 0 or a
    // negative number, so the test for a positive value covers both branches.
    if (wanted == 0) {
      bound = server.bind_to_any_port(options_.Bind);
    } else {
      bound = server.bind_to_port(options_.Bind, wanted) ? wanted : 0;
    }
    if (bound > 0) return true;
    // Saved before the message is built, since building strings may change errno.
    const int code = errno;
    error = PortBindFailureText("TCP", wanted, std::string(purpose) + " on " + options_.Bind,
                                code != 0 ? std::strerror(code) : "unknown error");
    return false;
  };
  if (!bind(*service_, options_.ServicePort, servicePort_, "HTTP service")) return false;
  if (!options_.Silent && !bind(*probe_, options_.ProbePort, probePort_, "HTTP probe")) return false;
  // The listen call blocks until the server is stopped, so each server needs its own thread.
  serviceThread_ = std::thread([this] { service_->listen_after_bind(); });
  if (!options_.Silent) probeThread_ = std::thread([this] { probe_->listen_after_bind(); });
  // stop() only reaches a loop that runs, so wait until both run.
  while (!service_->is_running() || (!options_.Silent && !probe_->is_running())) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void FakeHttpService::Stop() {
  // Set before stopping the servers, because a handler in a scripted wait returns only on this
  // flag, and the joins below would wait for it. The joinable tests allow a second call, or one
  // after a failed Start.
  stopping_ = true;
  service_->stop();
  probe_->stop();
  if (serviceThread_.joinable()) serviceThread_.join();
  if (probeThread_.joinable()) probeThread_.join();
}

// Derived from the clock at each call, with no timer. With a phase of 0.5 s, the answer is 2 until
// 0.5 s after the POST, 4 until 1.0 s and 3 from then on, the same as before any calibration.
int FakeHttpService::ObjectState() const {
  std::lock_guard<std::mutex> guard(lock_);
  if (!calibrating_) return 3;
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - calibrationStart_).count();
  if (elapsed < options_.CalibrationPhaseSeconds) return 2;
  if (elapsed < 2.0 * options_.CalibrationPhaseSeconds) return 4;
  return 3;
}

bool FakeHttpService::PerformerInside() const {
  std::lock_guard<std::mutex> guard(lock_);
  return performerInside_;
}

int FakeHttpService::CalibrationCount() const {
  std::lock_guard<std::mutex> guard(lock_);
  return calibrations_;
}

// The key must match the counted form exactly, method, space and route. One never counted gives 0
// and is not inserted.
int FakeHttpService::RequestCount(const std::string& methodAndRoute) const {
  std::lock_guard<std::mutex> guard(lock_);
  const auto it = counts_.find(methodAndRoute);
  return it == counts_.end() ? 0 : it->second;
}

// Returns a copy, so the caller can use it after the lock is released. A route without a stored
// body gives a null value.
Json FakeHttpService::Body(const std::string& route) const {
  std::lock_guard<std::mutex> guard(lock_);
  const auto it = bodies_.find(route);
  return it == bodies_.end() ? Json() : it->second;
}

}  // namespace appweave::fake_service
