// The records exchanged with the remote web service, the stored session and the usage-event
// payloads: plain data whose JSON member names (app/web/WebProtocol.h) the engine's JSON utility
// reads and writes in declaration order. Optional parts are shared pointers: a reply that lacks
// one (or holds null) leaves it empty, which the client treats as a failed reply.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/core/seams/WebClientSeam.h"
#include "app/web/WebProtocol.h"
#include "platform/engine/base/JsonField.h"

namespace appweave {

namespace web_member = web_protocol::member;

// ---- Session and tokens ----

// The signed-in session: two JSON web tokens, both empty when signed out.
struct SessionTokens {
  std::string AccessToken;
  std::string RefreshToken;

  // Seconds until each token's expiry (GetTokenSecondsLeft of each).
  std::pair<float, float> GetSecondsLeft() const;
  // max(0, exp − now) of a JSON web token whose middle part is base64url JSON with `exp` in Unix
  // seconds; 0 for an empty token, one without exactly three dot-separated parts, or one whose
  // middle part is not base64url JSON with a numeric exp. nowUnixSeconds: the current time.
  static float GetTokenSecondsLeft(std::string_view token, std::int64_t nowUnixSeconds);
  static float GetTokenSecondsLeft(std::string_view token);

  static constexpr auto JsonFields() {
    return std::tuple{engine::JsonField(web_member::kAccessToken, &SessionTokens::AccessToken),
                      engine::JsonField(web_member::kRefreshToken, &SessionTokens::RefreshToken)};
  }
};

// The account page's callback text and the pasted sign-in text carry this.
struct CallbackTokens {
  std::string AccessToken;
  std::string RefreshToken;
  static constexpr auto JsonFields() {
    return std::tuple{engine::JsonField(web_member::kAccessToken, &CallbackTokens::AccessToken),
                      engine::JsonField(web_member::kRefreshToken, &CallbackTokens::RefreshToken)};
  }
};

struct JwtClaims {
  std::optional<std::int64_t> Expiry;
  static constexpr auto JsonFields() { return std::tuple{engine::JsonField(web_member::kExpiry, &JwtClaims::Expiry)}; }
};

struct AccessTokenRecord {
  std::string AccessToken;
  static constexpr auto JsonFields() {
    return std::tuple{engine::JsonField(web_member::kAccessToken, &AccessTokenRecord::AccessToken)};
  }
};

// Accepted whatever the reply's members are.
struct TokenCheckReply {
  static constexpr auto JsonFields() { return std::tuple{}; }
};

struct RefreshTokenRecord {
  std::string RefreshToken;
  static constexpr auto JsonFields() {
    return std::tuple{engine::JsonField(web_member::kRefreshToken, &RefreshTokenRecord::RefreshToken)};
  }
};

// ---- Account ----

// The signed-in account; its name must not be empty.
struct AccountRecord final : IAccountRecord {
  std::string UserName;
  std::string Email;
  std::string Plan;
  std::int32_t UserId = 0;

  std::string Name() const override { return UserName; }
  std::optional<std::int32_t> Id() const override { return UserId; }

  static constexpr auto JsonFields() {
    return std::tuple{engine::JsonField(web_member::kName, &AccountRecord::UserName),
                      engine::JsonField(web_member::kEmail, &AccountRecord::Email),
                      engine::JsonField(web_member::kPlan, &AccountRecord::Plan),
                      engine::JsonField(web_member::kId, &AccountRecord::UserId)};
  }
};

struct CredentialsRecord {
  std::string Email;
  std::string Password;
  static constexpr auto JsonFields() {
    return std::tuple{engine::JsonField(web_member::kEmail, &CredentialsRecord::Email),
                      engine::JsonField(web_member::kPassword, &CredentialsRecord::Password)};
  }
};

struct SignUpRecord {
  std::string Email;
  std::string Password;
  std::string PasswordRepeat;
  static constexpr auto JsonFields() {
    return std::tuple{engine::JsonField(web_member::kEmail, &SignUpRecord::Email),
                      engine::JsonField(web_member::kPassword, &SignUpRecord::Password),
                      engine::JsonField(web_member::kPasswordRepeat, &SignUpRecord::PasswordRepeat)};
  }
};

// Reply of sign-in and sign-up.
struct AuthReply {
  std::string AccessToken;
  std::string RefreshToken;
  std::shared_ptr<AccountRecord> Account;
  static constexpr auto JsonFields() {
    return std::tuple{engine::JsonField(web_member::kAccessToken, &AuthReply::AccessToken),
                      engine::JsonField(web_member::kRefreshToken, &AuthReply::RefreshToken),
                      engine::JsonField(web_member::kAccount, &AuthReply::Account)};
  }
};

struct NameRecord {
  std::string Email;
  static constexpr auto JsonFields() { return std::tuple{engine::JsonField(web_member::kEmail, &NameRecord::Email)}; }
};

struct FlagRecord {
  bool Flag = false;
  static constexpr auto JsonFields() { return std::tuple{engine::JsonField(web_member::kFlag, &FlagRecord::Flag)}; }
};

struct AccountNameRecord {
  std::string Name;
  static constexpr auto JsonFields() {
    return std::tuple{engine::JsonField(web_member::kName, &AccountNameRecord::Name)};
  }
};

// ---- Lists and lookups ----

struct KeyTextRecord {
  std::string Key;
  std::string Text;
  static constexpr auto JsonFields() {
    return std::tuple{engine::JsonField(web_member::kKey, &KeyTextRecord::Key),
                      engine::JsonField(web_member::kText, &KeyTextRecord::Text)};
  }
};

struct ReachabilityRecord {
  std::string Status;
  static constexpr auto JsonFields() {
    return std::tuple{engine::JsonField(web_member::kStatus, &ReachabilityRecord::Status)};
  }
};

// One release: its version text, whether it must be installed (flag), the installer's address
// and its notes; whether it is published (enabled: a release without the member is not), and
// the lowest and highest local-service versions it supports.
struct VersionRecord {
  std::string Version;
  bool Flag = false;
  std::string Url;
  std::string Notes;
  bool Enabled = false;
  std::string LowestServiceVersion;
  std::string HighestServiceVersion;
  static constexpr auto JsonFields() {
    return std::tuple{engine::JsonField(web_member::kVersion, &VersionRecord::Version),
                      engine::JsonField(web_member::kFlag, &VersionRecord::Flag),
                      engine::JsonField(web_member::kUrl, &VersionRecord::Url),
                      engine::JsonField(web_member::kNotes, &VersionRecord::Notes),
                      engine::JsonField(web_member::kEnabled, &VersionRecord::Enabled),
                      engine::JsonField(web_member::kServiceMin, &VersionRecord::LowestServiceVersion),
                      engine::JsonField(web_member::kServiceMax, &VersionRecord::HighestServiceVersion)};
  }
};

struct ShowcaseRecord {
  std::string Title;
  std::string ImageUrl;
  std::string Link;
  static constexpr auto JsonFields() {
    return std::tuple{engine::JsonField(web_member::kTitle, &ShowcaseRecord::Title),
                      engine::JsonField(web_member::kImageUrl, &ShowcaseRecord::ImageUrl),
                      engine::JsonField(web_member::kLink, &ShowcaseRecord::Link)};
  }
};

// One announcement.
struct ListEntryRecord {
  std::int32_t Id = 0;
  std::string Title;
  std::string Text;
  std::string Link;
  // Only published announcements are shown; one that requires an acknowledgement is confirmed
  // only after its tick; the picture address may be empty.
  bool Published = false;
  bool RequiresAck = false;
  std::string PictureUrl;
  static constexpr auto JsonFields() {
    return std::tuple{engine::JsonField(web_member::kId, &ListEntryRecord::Id),
                      engine::JsonField(web_member::kTitle, &ListEntryRecord::Title),
                      engine::JsonField(web_member::kText, &ListEntryRecord::Text),
                      engine::JsonField(web_member::kLink, &ListEntryRecord::Link),
                      engine::JsonField(web_member::kPublished, &ListEntryRecord::Published),
                      engine::JsonField(web_member::kRequiresAck, &ListEntryRecord::RequiresAck),
                      engine::JsonField(web_member::kImageUrl, &ListEntryRecord::PictureUrl)};
  }
};

struct UploadJobRecord {
  std::int32_t Id = 0;
  std::string Status;
  bool Completed = false;
  static constexpr auto JsonFields() {
    return std::tuple{engine::JsonField(web_member::kId, &UploadJobRecord::Id),
                      engine::JsonField(web_member::kStatus, &UploadJobRecord::Status),
                      engine::JsonField(web_member::kCompleted, &UploadJobRecord::Completed)};
  }
};

// ---- Failures and envelopes ----

// The reply type of requests whose reply carries nothing.
struct EmptyResponse {
  static constexpr auto JsonFields() { return std::tuple{}; }
};

// The one member a reply text is decoded into.
template <typename Reply>
struct JsonEnvelope {
  std::shared_ptr<Reply> Value;
  static constexpr auto JsonFields() { return std::tuple{engine::JsonField("value", &JsonEnvelope::Value)}; }
};

// ---- Usage events ----

struct TelemetryUploadRecord {
  std::string Source;
  std::string Channel;
  std::string Event;
  static constexpr auto JsonFields() {
    return std::tuple{engine::JsonField(web_member::kSource, &TelemetryUploadRecord::Source),
                      engine::JsonField(web_member::kChannel, &TelemetryUploadRecord::Channel),
                      engine::JsonField(web_member::kEvent, &TelemetryUploadRecord::Event)};
  }
};

// The payload of a captured log message; type is the engine's log type as its number.
struct LogEntryRecord {
  std::string Condition;
  std::string StackTrace;
  std::int32_t Type = 0;
  static constexpr auto JsonFields() {
    return std::tuple{engine::JsonField(web_member::kCondition, &LogEntryRecord::Condition),
                      engine::JsonField(web_member::kStackTrace, &LogEntryRecord::StackTrace),
                      engine::JsonField(web_member::kType, &LogEntryRecord::Type)};
  }
};

}  // namespace appweave
