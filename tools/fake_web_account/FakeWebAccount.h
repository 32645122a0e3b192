// A fake of the remote web service for tests and experiments, with the routes and member names of
// app/web/WebProtocol.h: accounts with password sign-in and sign-up, JSON-web-token-shaped
// sessions on a clock the test sets (token check, refresh, account), the text list, probe,
// releases, showcase, announcements, password reset, flag, account name, file uploads with job
// polls, telemetry uploads, announcements (two published, one a draft), pictures (a PNG, a PNG
// whose header claims 5000 x 5000, bytes that are
// not a picture) and an installer signed with Ed25519 (its detached signature beside it).
// Failures answer with the service's error document: the text in the `email` or `password` array
// when it concerns that field (a sign-up's missing or differing password, say), else in the
// `non_field_errors` array (a wrong password at sign-in: 401). Any route can be scripted (a
// status and body, a delay, a trickle, an oversize or malformed reply, a dropped connection) for
// a number of requests. In TLS mode it serves https with a self-signed certificate for its
// address.
//
// Requests are served on cpp-httplib's threads; every accessor locks. Nothing secret is logged:
// the request log holds methods, routes and statuses only.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace httplib {
class Server;
}

namespace appweave::fake_web {

using Json = nlohmann::ordered_json;

struct FakeWebAccountOptions {
  // Loopback address to serve on (tests take one 127.0.0.N each).
  std::string Bind = "127.0.0.1";
  int Port = 0;  // 0: any free port
  // Serve https with a self-signed certificate written into CertificateFolder (must exist).
  bool Tls = false;
  std::string CertificateFolder;
  // Token lifetimes (seconds of the fake's clock).
  std::int64_t AccessLifetime = 3600;
  std::int64_t RefreshLifetime = 30 * 24 * 3600;
  // Polls of an upload job before it reports completed (0: completed at once).
  int JobPollsUntilComplete = 1;
};

// How the next requests of one route are answered instead of normally.
struct RouteScript {
  int Status = 0;            // 0: the route's own answer (after the delay)
  std::string Body;          // with Status: the body; empty gives a JSON error document
  int DelayMs = 0;           // before answering
  int TrickleBytesPerSecond = 0;  // > 0: the answer comes this slowly, without end
  std::size_t OversizeBytes = 0;  // > 0: a 200 reply of this many bytes
  bool Malformed = false;    // a 200 reply that is not JSON
  bool DropConnection = false;  // the connection ends without a reply
  int Times = -1;            // requests it applies to; -1: every one

  static RouteScript Reply(int status, std::string body = {}, int times = -1) {
    RouteScript script;
    script.Status = status;
    script.Body = std::move(body);
    script.Times = times;
    return script;
  }
  static RouteScript Delay(int milliseconds, int times = -1) {
    RouteScript script;
    script.DelayMs = milliseconds;
    script.Times = times;
    return script;
  }
  static RouteScript Trickle(int bytesPerSecond) {
    RouteScript script;
    script.TrickleBytesPerSecond = bytesPerSecond;
    return script;
  }
  static RouteScript Oversize(std::size_t bytes) {
    RouteScript script;
    script.OversizeBytes = bytes;
    return script;
  }
  static RouteScript MalformedReply(int times = -1) {
    RouteScript script;
    script.Malformed = true;
    script.Times = times;
    return script;
  }
  static RouteScript Dropped(int times = -1) {
    RouteScript script;
    script.DropConnection = true;
    script.Times = times;
    return script;
  }
};

struct TelemetryUpload {
  std::string Channel;
  std::string Event;
  std::string Source;
  bool Authorized = false;
};

struct UploadedFile {
  std::string FileName;
  std::string ContentType;
  std::string Content;
  bool Authorized = false;
};

class FakeWebAccount {
 public:
  explicit FakeWebAccount(FakeWebAccountOptions options);
  ~FakeWebAccount();
  FakeWebAccount(const FakeWebAccount&) = delete;
  FakeWebAccount& operator=(const FakeWebAccount&) = delete;

  // Binds and starts serving; false with error when the port cannot be bound or the
  // certificate cannot be made.
  bool Start(std::string& error);
  void Stop();

  int Port() const { return port_; }
  // "http(s)://bind:port".
  std::string BaseUrl() const;
  // The certificate file a client must trust (TLS mode); empty otherwise.
  const std::string& CertificateFile() const { return certificatePath_; }

  // ---- Clock and accounts ----
  // Unix seconds of the fake's clock (the system clock plus an offset).
  std::int64_t Now() const;
  void SetNow(std::int64_t unixSeconds);
  void AddAccount(const std::string& email, const std::string& password, const std::string& name, int id);
  // A session for the account of email, as the sign-in would give it, with its own lifetimes
  // when given (seconds from Now()).
  Json IssueSession(const std::string& email, std::optional<std::int64_t> accessLifetime = std::nullopt,
                    std::optional<std::int64_t> refreshLifetime = std::nullopt);
  // Makes every access token issued so far fail the token check.
  void ExpireAccessTokens();
  // Makes every refresh token issued so far fail the refresh with 401.
  void RevokeRefreshTokens();

  // ---- Content ----
  void SetTexts(std::vector<std::pair<std::string, std::string>> texts);
  // The announcements reply (a JSON array, taken as it is).
  void SetAnnouncements(Json announcements);
  // What the fake announces until told otherwise: two published announcements (id 1, and id 2
  // that asks for an acknowledgement) and a draft (id 3, not published).
  static Json DefaultAnnouncements();

  // ---- Scripts and what was received ----
  // Scripts "METHOD /route" (a route with its own path below, e.g. "GET /pictures/a.png").
  void Script(const std::string& methodAndRoute, RouteScript script);
  void ClearScripts();
  int RequestCount(const std::string& methodAndRoute) const;
  // Every request so far: "METHOD /route status", in order.
  std::vector<std::string> RequestLog() const;
  std::vector<TelemetryUpload> TelemetryUploads() const;
  std::vector<UploadedFile> Uploads() const;
  // Whether the last request of the route carried an authorization header.
  bool LastAuthorized(const std::string& methodAndRoute) const;

  // ---- Pictures and installer ----
  static const std::vector<std::uint8_t>& PicturePng();
  const std::string& Installer() const { return installer_; }
  const std::string& InstallerSignature() const { return signature_; }
  // The Ed25519 public key that verifies the installer (32 bytes).
  const std::array<unsigned char, 32>& InstallerPublicKey() const { return publicKey_; }

 private:
  struct Token {
    std::string Email;
    std::int64_t Expiry = 0;
    bool Revoked = false;
  };
  struct Account {
    std::string Password;
    std::string Name;
    int Id = 0;
  };
  void Register();
  // Runs the script of key when one applies; true when it answered.
  bool Scripted(const std::string& key, void* response);
  void Record(const std::string& key, int status, bool authorized);
  std::string MintToken(const std::string& email, std::int64_t expiry, const char* use);
  // The account of a valid access token in the request's authorization header.
  std::optional<std::string> Authorized(const std::string& header) const;
  Json AccountJson(const std::string& email) const;

  FakeWebAccountOptions options_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  std::string certificatePath_;
  std::atomic<std::int64_t> clockOffset_{0};
  // Set by Stop: delayed and trickling answers end.
  std::atomic<bool> stopping_{false};

  mutable std::mutex lock_;
  std::map<std::string, Account> accounts_;
  std::map<std::string, Token> accessTokens_;
  std::map<std::string, Token> refreshTokens_;
  std::map<std::string, RouteScript> scripts_;
  std::map<std::string, int> counts_;
  std::map<std::string, bool> lastAuthorized_;
  std::vector<std::string> log_;
  std::vector<std::pair<std::string, std::string>> texts_;
  Json announcements_;
  std::vector<TelemetryUpload> telemetry_;
  std::vector<UploadedFile> uploads_;
  std::map<int, int> jobPolls_;
  int tokenCounter_ = 0;
  std::string installer_;
  std::string signature_;
  std::array<unsigned char, 32> publicKey_{};
};

}  // namespace appweave::fake_web
