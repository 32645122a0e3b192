/*
 * Plays a web account service on a local HTTP or HTTPS server, so that a client can be tested
 * against sign-in, tokens, uploads, telemetry and downloads. Start builds the server, registers
 * the routes and serves them on a thread of its own until Stop. A request to a registered route
 * first gets a chance at a scripted answer, otherwise runs the route's handler, and is then
 * recorded. The test's thread and the server's threads share accounts, tokens, scripts and logs
 * under one mutex; it is not recursive, so a method that locks it must be called without it held.
 * Tokens are accepted because they are found in a table here, not for what they contain.
 */
#include "tools/fake_web_account/FakeWebAccount.h"

#include <httplib.h>
#include <sodium.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "app/web/WebProtocol.h"
#include "tools/fake_web_account/SelfSignedCertificate.h"

namespace appweave::fake_web {

namespace {

namespace protocol = web_protocol;
namespace m = web_protocol::member;

// Makes an owned, zero-terminated string, which the server library's calls need and a string_view
// does not promise.
std::string Key(std::string_view text) { return std::string(text); }

std::int64_t SystemNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string Base64Url(std::string_view bytes) {
  // The length libsodium gives includes the terminating zero, so the string is cut back to the
  // text afterwards: 16 bytes give a length of 23 and a result of 22 characters.
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  out.resize(std::strlen(out.c_str()));
  return out;
}

// Sleeps in small steps; false when the fake stops meanwhile.
bool SleepUnlessStopping(int milliseconds, const std::atomic<bool>& stopping) {
  // Measured on the steady clock, so SetNow and changes of the system time do not affect a delay.
  // The short steps let Stop interrupt a long delay within a few milliseconds.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (std::chrono::steady_clock::now() < end) {
    if (stopping.load()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return !stopping.load();
}

void ReplyJson(httplib::Response& res, const Json& body, int status = 200) {
  res.status = status;
  res.set_content(body.dump(), Key(protocol::kJsonContentType));
}

// The error document every failure carries, as the service's forms read it: the text in the
// array of the field it concerns, or among the general errors when it concerns no one field.
enum class ErrorField { Email, Password, General };
constexpr const char* kGeneralErrors = "non_field_errors";

// For a general error the body is {"non_field_errors": ["not signed in"]}; with a field given, the
// same array stands under that field's name.
void ReplyError(httplib::Response& res, int status, const std::string& why, ErrorField field = ErrorField::General) {
  const char* member = field == ErrorField::Email ? m::kEmail : field == ErrorField::Password ? m::kPassword : kGeneralErrors;
  ReplyJson(res, Json{{member, Json::array({why})}}, status);
}

bool ParseObject(const std::string& text, Json& out) {
  // The last argument turns exceptions off: text that is no JSON gives a discarded value. Valid
  // JSON that is not an object, such as an array, is refused as well.
  out = Json::parse(text, nullptr, false);
  return !out.is_discarded() && out.is_object();
}

// A member that is missing or not a string reads as empty, so callers treat both like an empty
// text.
std::string Text(const Json& body, const char* member) {
  const auto found = body.find(member);
  return found != body.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// A 2 x 2 RGB picture, and a PNG whose header claims 5000 x 5000 pixels.
const std::vector<std::uint8_t> kPicture{
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
    0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0xfd, 0xd4, 0x9a, 0x73, 0x00, 0x00, 0x00, 0x12, 0x49,
    0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xc0, 0x00, 0xc2, 0x0c, 0xff, 0x81, 0x00, 0x00, 0x1f, 0xee,
    0x05, 0xfb, 0x0b, 0xd9, 0x68, 0x8b, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
const std::vector<std::uint8_t> kHugePicture{
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x13, 0x88, 0x00, 0x00, 0x13, 0x88, 0x08, 0x02, 0x00, 0x00, 0x00, 0xd2, 0xfa, 0x10, 0x9c, 0x00, 0x00, 0x00,
    0x0c, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0x60, 0xa0, 0x0c, 0x00, 0x00, 0x00, 0x40, 0x00, 0x01, 0xb7,
    0x34, 0x7c, 0xef, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

}  // namespace

FakeWebAccount::FakeWebAccount(FakeWebAccountOptions options) : options_(std::move(options)) {
  // Must come before the key pair and the random token parts below. A negative result is a
  // failure; 1 only means that the library was already initialized.
  if (sodium_init() < 0) throw std::runtime_error("fake web account: libsodium cannot start");
  // One account exists from the start, so that a sign-in can be tried without AddAccount.
  accounts_["ada@example.test"] = Account{"correct horse", "Ada", 7};
  texts_ = {{"welcome", "Welcome to the studio"}, {"help", "Press F1 for help"}};
  announcements_ = DefaultAnnouncements();
  // The installer: a payload signed with a fresh Ed25519 key.
  std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret{};
  // The key pair is new for each instance, so a client has to take the public key from this object
  // and cannot have it built in.
  crypto_sign_keypair(publicKey_.data(), secret.data());
  // The rows of # make the payload 4126 bytes long: 30 bytes of script and 4096 of filling. The
  // signature covers exactly these bytes, so installer_ must not change after it is made.
  installer_ = std::string("#!/bin/sh\necho fake installer\n") + std::string(4096, '#');
  std::array<unsigned char, crypto_sign_BYTES> signature{};
  crypto_sign_detached(signature.data(), nullptr, reinterpret_cast<const unsigned char*>(installer_.data()),
                       installer_.size(), secret.data());
  // The secret key is needed for this one signature only and is wiped at once.
  sodium_memzero(secret.data(), secret.size());
  signature_.assign(reinterpret_cast<const char*>(signature.data()), signature.size());
}

FakeWebAccount::~FakeWebAccount() { Stop(); }

// Covers the cases a client has to tell apart: published, published with an acknowledgement
// required, and not published. The unpublished one is sent too, so leaving it out is up to the
// client.
Json FakeWebAccount::DefaultAnnouncements() {
  const auto announcement = [](int id, bool published, bool ack, const char* title, const char* text) {
    return Json{{m::kId, id},       {m::kPublished, published}, {m::kRequiresAck, ack},
                {m::kTitle, title}, {m::kText, text},           {m::kLink, ""}};
  };
  return Json::array({announcement(1, true, false, "New release", "Version 2.0 solves faster."),
                      announcement(2, true, true, "Maintenance on Sunday",
                                   "The web account is offline on Sunday from 02:00 to 04:00 UTC."),
                      announcement(3, false, false, "Draft", "Not published yet.")});
}

// Uses the port really bound, so it is meaningful only after Start has succeeded.
std::string FakeWebAccount::BaseUrl() const {
  return std::string(options_.Tls ? "https://" : "http://") + options_.Bind + ":" + std::to_string(port_);
}

std::int64_t FakeWebAccount::Now() const { return SystemNow() + clockOffset_.load(); }
// Stores the distance to the system clock, so the set time goes on running. With the system at
// 5000, SetNow(8000) stores 3000, and ten seconds later Now() gives 8010. Moving it forward is a
// way to let tokens expire.
void FakeWebAccount::SetNow(std::int64_t unixSeconds) { clockOffset_.store(unixSeconds - SystemNow()); }

// An account with the same e-mail address is replaced. Its tokens stay valid, because they refer
// to the address only.
void FakeWebAccount::AddAccount(const std::string& email, const std::string& password, const std::string& name,
                                int id) {
  std::lock_guard<std::mutex> guard(lock_);
  accounts_[email] = Account{password, name, id};
}

// Builds three parts joined by dots in the form of a JWT, so that a client can read the expiry
// from the claims. The third part is random bytes and no signature. tokenCounter_ is changed here,
// so lock_ must be held, as IssueSession does.
std::string FakeWebAccount::MintToken(const std::string& email, std::int64_t expiry, const char* use) {
  const Json header{{"alg", "none"}, {"typ", "JWT"}};
  // The counter makes the claims differ even for two tokens with the same address, expiry and use.
  const Json claims{{"sub", email}, {m::kExpiry, expiry}, {"use", use}, {"jti", ++tokenCounter_}};
  std::array<unsigned char, 16> random{};
  randombytes_buf(random.data(), random.size());
  return Base64Url(header.dump()) + "." + Base64Url(claims.dump()) + "." +
         Base64Url(std::string_view(reinterpret_cast<const char*>(random.data()), random.size()));
}

// Lifetimes are in seconds; one left out comes from the options. A lifetime of 0 or less gives a
// token that has already expired, since Authorized needs an expiry later than Now(). Takes lock_
// itself, so handlers must release it before they call this.
Json FakeWebAccount::IssueSession(const std::string& email, std::optional<std::int64_t> accessLifetime,
                                  std::optional<std::int64_t> refreshLifetime) {
  std::lock_guard<std::mutex> guard(lock_);
  const std::int64_t now = Now();
  const std::int64_t accessExpiry = now + accessLifetime.value_or(options_.AccessLifetime);
  const std::int64_t refreshExpiry = now + refreshLifetime.value_or(options_.RefreshLifetime);
  const std::string access = MintToken(email, accessExpiry, "access");
  const std::string refresh = MintToken(email, refreshExpiry, "refresh");
  // The table keeps its own copy of the expiry; the checks use this one and do not parse the
  // token.
  accessTokens_[access] = Token{email, accessExpiry, false};
  refreshTokens_[refresh] = Token{email, refreshExpiry, false};
  return Json{{m::kAccessToken, access}, {m::kRefreshToken, refresh}};
}

// Marks the tokens issued so far as revoked and leaves their expiry alone. A client that reads the
// claims still believes them valid and learns otherwise from a 401. Tokens issued later work.
void FakeWebAccount::ExpireAccessTokens() {
  std::lock_guard<std::mutex> guard(lock_);
  for (auto& [token, entry] : accessTokens_) entry.Revoked = true;
}

// After this a refresh answers 401, while access tokens go on working until they expire or are
// revoked themselves.
void FakeWebAccount::RevokeRefreshTokens() {
  std::lock_guard<std::mutex> guard(lock_);
  for (auto& [token, entry] : refreshTokens_) entry.Revoked = true;
}

void FakeWebAccount::SetTexts(std::vector<std::pair<std::string, std::string>> texts) {
  std::lock_guard<std::mutex> guard(lock_);
  texts_ = std::move(texts);
}

void FakeWebAccount::SetAnnouncements(Json announcements) {
  std::lock_guard<std::mutex> guard(lock_);
  announcements_ = std::move(announcements);
}

// The key is the method, a space and the path as requested, the same form the counts use. A second
// script for the same key replaces the first.
void FakeWebAccount::Script(const std::string& methodAndRoute, RouteScript script) {
  std::lock_guard<std::mutex> guard(lock_);
  scripts_[methodAndRoute] = std::move(script);
}

void FakeWebAccount::ClearScripts() {
  std::lock_guard<std::mutex> guard(lock_);
  scripts_.clear();
}

int FakeWebAccount::RequestCount(const std::string& methodAndRoute) const {
  std::lock_guard<std::mutex> guard(lock_);
  const auto found = counts_.find(methodAndRoute);
  return found == counts_.end() ? 0 : found->second;
}

// Returns a copy made under the lock, so the caller can go through it while requests are still
// coming in.
std::vector<std::string> FakeWebAccount::RequestLog() const {
  std::lock_guard<std::mutex> guard(lock_);
  return log_;
}

std::vector<TelemetryUpload> FakeWebAccount::TelemetryUploads() const {
  std::lock_guard<std::mutex> guard(lock_);
  return telemetry_;
}

std::vector<UploadedFile> FakeWebAccount::Uploads() const {
  std::lock_guard<std::mutex> guard(lock_);
  return uploads_;
}

// Tells whether the last such request had an authorization header at all, not whether its token
// was valid. Also false when there was no such request.
bool FakeWebAccount::LastAuthorized(const std::string& methodAndRoute) const {
  std::lock_guard<std::mutex> guard(lock_);
  const auto found = lastAuthorized_.find(methodAndRoute);
  return found != lastAuthorized_.end() && found->second;
}

const std::vector<std::uint8_t>& FakeWebAccount::PicturePng() { return kPicture; }

// Runs after the handler has finished and so must be called without lock_ held, since it locks it
// itself.
void FakeWebAccount::Record(const std::string& key, int status, bool authorized) {
  std::lock_guard<std::mutex> guard(lock_);
  ++counts_[key];
  lastAuthorized_[key] = authorized;
  log_.push_back(key + " " + std::to_string(status));
}

// Gives the e-mail address behind a valid access token, or nothing. Reads accessTokens_ without
// locking, so the caller must hold lock_.
std::optional<std::string> FakeWebAccount::Authorized(const std::string& header) const {
  const std::string prefix(protocol::kAuthorizationPrefix);
  // rfind with position 0 looks only at the start of the header, so this is a test for the prefix.
  if (header.rfind(prefix, 0) != 0) return std::nullopt;
  const auto found = accessTokens_.find(header.substr(prefix.size()));
  // A token whose expiry equals the present second already counts as expired.
  if (found == accessTokens_.end() || found->second.Revoked || found->second.Expiry <= Now()) return std::nullopt;
  return found->second.Email;
}

// The caller must hold lock_, and the address must have an account: at() throws for an unknown
// one.
Json FakeWebAccount::AccountJson(const std::string& email) const {
  const Account& account = accounts_.at(email);
  return Json{{m::kName, account.Name}, {m::kEmail, email}, {m::kPlan, "free"}, {m::kId, account.Id}};
}

// Returns true when the script has answered and the route's handler must not run. A script with
// several effects set applies the delay first and then only the first that matches, in the order
// trickle, oversize, malformed, drop, status.
bool FakeWebAccount::Scripted(const std::string& key, void* response) {
  auto& res = *static_cast<httplib::Response*>(response);
  RouteScript script;
  {
    std::lock_guard<std::mutex> guard(lock_);
    const auto found = scripts_.find(key);
    if (found == scripts_.end()) return false;
    // Copied so that the lock is not held during the delay, which would otherwise stall the other
    // requests and the test itself.
    script = found->second;
    // With Times 2 the script serves two requests and is removed on the second. With Times 0 it is
    // not counted down and stays until it is replaced or ClearScripts is called.
    if (found->second.Times > 0 && --found->second.Times == 0) scripts_.erase(found);
  }
  std::atomic<bool>& stopping = stopping_;
  // When Stop is called during the delay the request ends with 503, so that the server thread can
  // be joined soon.
  if (script.DelayMs > 0 && !SleepUnlessStopping(script.DelayMs, stopping)) {
    ReplyError(res, 503, "stopping");
    return true;
  }
  if (script.TrickleBytesPerSecond > 0) {
    // Milliseconds between single bytes: 50 bytes per second gives 20. Rates above 1000 would
    // divide to 0 and are raised to 1.
    const int pause = std::max(1, 1000 / script.TrickleBytesPerSecond);
    // The provider runs after this method has returned, so it holds a reference to the member and
    // none to a local. It never signals an end: the body goes on, space by space, until the client
    // gives up or the fake stops.
    res.set_chunked_content_provider("application/json", [pause, &stopping](std::size_t, httplib::DataSink& sink) {
      return SleepUnlessStopping(pause, stopping) && sink.write(" ", 1);
    });
    return true;
  }
  if (script.OversizeBytes > 0) {
    res.set_content_provider(script.OversizeBytes, "application/json",
                             [](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                               // Sent in blocks of at most 64 KiB, so the whole body is never in
                               // memory. With 200000 bytes the first block is 65536 times '[',
                               // followed by two blocks of 65536 spaces and one of 3392.
                               const std::string block(std::min<std::size_t>(length, 65536), offset == 0 ? '[' : ' ');
                               return sink.write(block.data(), block.size());
                             });
    return true;
  }
  if (script.Malformed) {
    res.set_content("{\"not\": json", Key(protocol::kJsonContentType));
    return true;
  }
  if (script.DropConnection) {
    // Announces 64 bytes and then fails before sending any, so the connection closes on a client
    // that has the headers but no body.
    res.set_content_provider(64, "application/json",
                             [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
    return true;
  }
  if (script.Status == 0) return false;  // a delay only: the route answers as usual
  // An empty Body with a status gives the usual error document; any other Body is sent as it is,
  // valid JSON or not.
  if (script.Body.empty()) {
    ReplyError(res, script.Status, "scripted failure");
  } else {
    res.status = script.Status;
    res.set_content(script.Body, Key(protocol::kJsonContentType));
  }
  return true;
}

void FakeWebAccount::Register() {
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;
  // Every route: scripts first, then the handler; each request is counted and logged.
  const auto wrap = [this](Handler handler) {
    return [this, handler](const httplib::Request& req, httplib::Response& res) {
      // The path is the requested one and not the route's pattern, so each upload job or picture
      // is counted and scripted on its own. Requests that match no route do not come through here
      // and are not counted.
      const std::string key = req.method + " " + req.path;
      const bool authorized = req.has_header(Key(protocol::kAuthorizationHeader).c_str());
      if (!Scripted(key, &res)) handler(req, res);
      // A handler that only sets content leaves the status unset; the server then sends 200,
      // and the log says so.
      if (res.status == -1) res.status = 200;
      // Recorded before the response is sent, so a client that has its answer finds the request
      // counted. A body that is trickled or cut off later is therefore logged with the status of
      // its headers.
      Record(key, res.status, authorized);
    };
  };
  auto& s = *server_;
  s.Get(Key(protocol::kTextListRoute), wrap([this](const httplib::Request&, httplib::Response& res) {
          // Starts as an explicit array, so that an empty list of texts is sent as [] and not as
          // null.
          Json list = Json::array();
          std::lock_guard<std::mutex> guard(lock_);
          for (const auto& [key, text] : texts_) list.push_back(Json{{m::kKey, key}, {m::kText, text}});
          ReplyJson(res, list);
        }));
  s.Get(Key(protocol::kProbeRoute),
        wrap([](const httplib::Request&, httplib::Response& res) { ReplyJson(res, Json{{m::kStatus, "ok"}}); }));
  // Any name made of word characters gets the same single release. The installer's address is
  // built per request, because the port is not yet known when the routes are registered.
  s.Get(Key(protocol::kReleaseListRoute) + "(\\w+)", wrap([this](const httplib::Request&, httplib::Response& res) {
          ReplyJson(res, Json::array({Json{{m::kVersion, "2.0.0"},
                                           {m::kFlag, false},
                                           {m::kUrl, BaseUrl() + Key(protocol::kInstallerRoute)},
                                           {m::kNotes, "Faster solving"},
                                           {m::kEnabled, true},
                                           {m::kServiceMin, "1.0.0"},
                                           {m::kServiceMax, "1.9.9"}}}));
        }));
  s.Get(Key(protocol::kShowcaseRoute), wrap([this](const httplib::Request&, httplib::Response& res) {
          ReplyJson(res, Json::array({Json{{m::kTitle, "Studio"},
                                           {m::kImageUrl, BaseUrl() + Key(protocol::kPictureRoute) + "a.png"},
                                           {m::kLink, ""}}}));
        }));
  s.Get(Key(protocol::kAnnouncementsRoute), wrap([this](const httplib::Request&, httplib::Response& res) {
          std::lock_guard<std::mutex> guard(lock_);
          ReplyJson(res, announcements_);
        }));
  s.Post(Key(protocol::kTokenCheckRoute), wrap([this](const httplib::Request& req, httplib::Response& res) {
           Json body;
           std::lock_guard<std::mutex> guard(lock_);
           if (!ParseObject(req.body, body)) return ReplyError(res, 400, "not a JSON object");
           // The token comes in the body here; putting the prefix before it lets Authorized do the
           // same checks as for a header. A missing token reads as empty, is not found and gives
           // 401.
           if (!Authorized(std::string(protocol::kAuthorizationPrefix) + Text(body, m::kAccessToken))) {
             return ReplyError(res, 401, "token expired");
           }
           ReplyJson(res, Json::object());
         }));
  s.Post(Key(protocol::kTokenRefreshRoute), wrap([this](const httplib::Request& req, httplib::Response& res) {
           Json body;
           if (!ParseObject(req.body, body)) return ReplyError(res, 400, "not a JSON object");
           std::string email;
           {
             std::lock_guard<std::mutex> guard(lock_);
             const auto found = refreshTokens_.find(Text(body, m::kRefreshToken));
             if (found == refreshTokens_.end() || found->second.Revoked || found->second.Expiry <= Now()) {
               return ReplyError(res, 401, "sign in again");
             }
             found->second.Revoked = true;  // a refresh token is used once
             email = found->second.Email;
           }
           // Outside the block above, because IssueSession takes lock_ itself and would deadlock
           // if it were still held. The reply holds a new refresh token too, which the client
           // needs, as the old one is used up.
           ReplyJson(res, IssueSession(email));
         }));
  s.Get(Key(protocol::kAccountRoute), wrap([this](const httplib::Request& req, httplib::Response& res) {
          std::lock_guard<std::mutex> guard(lock_);
          const auto email = Authorized(req.get_header_value(Key(protocol::kAuthorizationHeader).c_str()));
          if (!email) return ReplyError(res, 401, "not signed in");
          ReplyJson(res, AccountJson(*email));
        }));
  // Serves both sign-in and sign-up, which differ in the checks but send the same reply: a new
  // session with the account added to it.
  const auto signIn = [this](const httplib::Request& req, httplib::Response& res, bool signUp) {
    Json body;
    if (!ParseObject(req.body, body)) return ReplyError(res, 400, "not a JSON object");
    const std::string email = Text(body, m::kEmail);
    const std::string password = Text(body, m::kPassword);
    {
      std::lock_guard<std::mutex> guard(lock_);
      const auto found = accounts_.find(email);
      // The checks for sign-up run in a fixed order and the first failure answers, so an empty
      // form reports only the missing e-mail address.
      if (signUp) {
        if (email.empty()) return ReplyError(res, 400, "An e-mail address is needed.", ErrorField::Email);
        if (password.empty()) return ReplyError(res, 400, "A password is needed.", ErrorField::Password);
        if (password != Text(body, m::kPasswordRepeat)) {
          return ReplyError(res, 400, "The two passwords differ.", ErrorField::Password);
        }
        if (found != accounts_.end()) {
          return ReplyError(res, 409, "An account with this e-mail address exists.", ErrorField::Email);
        }
        // The name is the part before the @, or the whole text if there is none. The size is read
        // before the new entry is added, so the first sign-up beside the one built-in account gets
        // the id 101.
        accounts_[email] = Account{password, email.substr(0, email.find('@')), 100 + static_cast<int>(accounts_.size())};
      } else if (found == accounts_.end() || found->second.Password != password) {
        return ReplyError(res, 401, "Wrong e-mail or password.");
      }
    }
    // lock_ is free between the check above and the guard below, because IssueSession locks it
    // itself.
    Json reply = IssueSession(email);
    std::lock_guard<std::mutex> guard(lock_);
    reply[m::kAccount] = AccountJson(email);
    ReplyJson(res, reply);
  };
  // The lambda is captured by value because the handlers outlive this method.
  s.Post(Key(protocol::kSignInRoute),
         wrap([signIn](const httplib::Request& req, httplib::Response& res) { signIn(req, res, false); }));
  s.Post(Key(protocol::kSignUpRoute),
         wrap([signIn](const httplib::Request& req, httplib::Response& res) { signIn(req, res, true); }));
  // Answers 204 for any address that is not empty, whether or not it has an account.
  s.Post(Key(protocol::kPasswordResetRoute), wrap([](const httplib::Request& req, httplib::Response& res) {
           Json body;
           if (!ParseObject(req.body, body) || Text(body, m::kEmail).empty()) {
             return ReplyError(res, 400, "An e-mail address is needed.", ErrorField::Email);
           }
           res.status = 204;
         }));
  s.Get(Key(protocol::kAccountFlagRoute), wrap([this](const httplib::Request& req, httplib::Response& res) {
          std::lock_guard<std::mutex> guard(lock_);
          if (!Authorized(req.get_header_value(Key(protocol::kAuthorizationHeader).c_str()))) {
            return ReplyError(res, 401, "not signed in");
          }
          ReplyJson(res, Json{{m::kFlag, true}});
        }));
  s.Post(Key(protocol::kAccountNameRoute), wrap([](const httplib::Request& req, httplib::Response& res) {
           Json body;
           if (!ParseObject(req.body, body)) return ReplyError(res, 400, "not a JSON object");
           // Only echoes the name sent; the stored account is not changed.
           ReplyJson(res, Json{{m::kName, Text(body, m::kName)}});
         }));
  s.Post(Key(protocol::kUploadRoute), wrap([this](const httplib::Request& req, httplib::Response& res) {
           const bool authorized = req.has_header(Key(protocol::kAuthorizationHeader).c_str());
           std::lock_guard<std::mutex> guard(lock_);
           if (!req.has_file(Key(protocol::kUploadField))) return ReplyError(res, 400, "no file part");
           const auto file = req.get_file_value(Key(protocol::kUploadField));
           uploads_.push_back(UploadedFile{file.filename, file.content_type, file.content, authorized});
           // The id is the number of uploads so far: the first file gets 1, and upload id is found
           // at index id - 1 of Uploads().
           const int id = static_cast<int>(uploads_.size());
           jobPolls_[id] = 0;
           ReplyJson(res, Json{{m::kId, id}, {m::kStatus, "queued"}, {m::kCompleted, options_.JobPollsUntilComplete == 0}});
         }));
  s.Get(Key(protocol::kUploadJobRoute) + "(\\d+)", wrap([this](const httplib::Request& req, httplib::Response& res) {
          std::lock_guard<std::mutex> guard(lock_);
          const int id = std::atoi(req.matches[1].str().c_str());
          const auto job = jobPolls_.find(id);
          if (job == jobPolls_.end()) return ReplyError(res, 404, "no such job");
          // Each poll moves the job on by one. With JobPollsUntilComplete 2 the first poll answers
          // "working" and the second "done".
          const bool completed = ++job->second >= options_.JobPollsUntilComplete;
          ReplyJson(res, Json{{m::kId, id}, {m::kStatus, completed ? "done" : "working"}, {m::kCompleted, completed}});
        }));
  s.Post(Key(protocol::kTelemetryRoute), wrap([this](const httplib::Request& req, httplib::Response& res) {
           Json body;
           if (!ParseObject(req.body, body)) return ReplyError(res, 400, "not a JSON object");
           std::lock_guard<std::mutex> guard(lock_);
           // Fields that are missing or not strings are stored as empty texts rather than refused,
           // so a test can see what was sent.
           telemetry_.push_back(TelemetryUpload{Text(body, m::kChannel), Text(body, m::kEvent), Text(body, m::kSource),
                                                req.has_header(Key(protocol::kAuthorizationHeader).c_str())});
           res.status = 204;
         }));
  s.Get(Key(protocol::kPictureRoute) + "([\\w.]+)", wrap([](const httplib::Request& req, httplib::Response& res) {
          const std::string name = req.matches[1].str();
          const std::vector<std::uint8_t>* bytes = name == "huge.png" ? &kHugePicture : &kPicture;
          // Text labelled as a PNG, to show what a client does when decoding fails.
          if (name == "text.png") {
            res.set_content("this is not a picture", "image/png");
          } else if (name == "a.png" || name == "b.png" || name == "huge.png") {
            res.set_content(std::string(bytes->begin(), bytes->end()), "image/png");
          } else {
            ReplyError(res, 404, "no such picture");
          }
        }));
  s.Get(Key(protocol::kInstallerRoute), wrap([this](const httplib::Request&, httplib::Response& res) {
          res.set_content(installer_, "application/octet-stream");
        }));
  s.Get(Key(protocol::kInstallerSignatureRoute), wrap([this](const httplib::Request&, httplib::Response& res) {
          // The raw bytes of the detached signature, without any text encoding.
          res.set_content(signature_, "application/octet-stream");
        }));
}

bool FakeWebAccount::Start(std::string& error) {
  // Undoes an earlier Stop, so the fake can be started again with its accounts and tokens kept.
  // Stop must come before a second Start: assigning to a thread that still runs ends the program.
  stopping_.store(false);
  if (options_.Tls) {
    CertificateFiles files;
    // The certificate is made for the bind address. Its path is kept in certificatePath_.
    if (!WriteSelfSignedCertificate(options_.CertificateFolder, options_.Bind, files, error)) return false;
    certificatePath_ = files.CertificatePath;
    server_ = std::make_unique<httplib::SSLServer>(files.CertificatePath.c_str(), files.KeyPath.c_str());
  } else {
    server_ = std::make_unique<httplib::Server>();
  }
  // Tested before the routes and the bind, because a TLS server with a refused certificate or key
  // is created without an exception.
  if (!server_->is_valid()) {
    error = "the server cannot start (certificate or key refused)";
    return false;
  }
  Register();
  // Cleared so that the message below does not report an error left from some earlier call.
  errno = 0;
  // Both ways end in one test: the search for a free port gives a negative number on failure, and
  // a failed bind to a fixed port is turned into 0.
  port_ = options_.Port == 0 ? server_->bind_to_any_port(options_.Bind)
                             : (server_->bind_to_port(options_.Bind, options_.Port) ? options_.Port : 0);
  if (port_ <= 0) {
    const int code = errno;
    error = "cannot bind TCP port " + std::to_string(options_.Port) + " on " + options_.Bind + ": " +
            (code != 0 ? std::strerror(code) : "unknown error");
    return false;
  }
  // Listening blocks, so it gets its own thread. The wait that follows matters for Stop: the
  // server ignores a stop request before it is running, and the join would then not return.
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

void FakeWebAccount::Stop() {
  // Set first, so that scripted delays and trickled bodies give up; otherwise the join would wait
  // for them. Calling Stop twice, or without a Start, does nothing more, because the server and
  // the thread are tested.
  stopping_.store(true);
  if (server_) server_->stop();
  if (thread_.joinable()) thread_.join();
}

}  // namespace appweave::fake_web
