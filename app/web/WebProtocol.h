// The remote web service as this application speaks it: routes, JSON member names, request
// texts, preference and credential keys, the account page's address and callback, the usage
// events' keys and names, and the fixed log and message texts of the web account. The client
// (WebApiClient and its requests) and the fake web account in tools/ both read them from here, so
// the two cannot drift apart; the README repeats what an account page must do.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace appweave::web_protocol {

// ---- Addresses ----

// Neither base is built in: each comes from the environment variable, else from its
// preference, else the installer's options. A base must be https, or http to a loopback host
// (127.x.x.x, localhost, [::1]); without a usable base every web call fails at once.
inline constexpr std::string_view kApiBaseVariable = "STUDIO_WEB_BASE_URL";
inline constexpr std::string_view kAccountPageVariable = "STUDIO_ACCOUNT_PAGE_URL";
inline constexpr std::string_view kApiBasePreference = "WebServiceBaseUrl";
inline constexpr std::string_view kAccountPagePreference = "WebAccountPageUrl";

// Routes, appended to the API base as they are.
inline constexpr std::string_view kTextListRoute = "/texts";
inline constexpr std::string_view kProbeRoute = "/status";
// Followed by the platform name (kPlatformWindows or kPlatformLinux).
inline constexpr std::string_view kReleaseListRoute = "/releases/";
inline constexpr std::string_view kShowcaseRoute = "/showcase";
inline constexpr std::string_view kAnnouncementsRoute = "/announcements";
inline constexpr std::string_view kTokenCheckRoute = "/auth/check";
inline constexpr std::string_view kTokenRefreshRoute = "/auth/refresh";
inline constexpr std::string_view kAccountRoute = "/account";
inline constexpr std::string_view kSignInRoute = "/auth/sign-in";
inline constexpr std::string_view kSignUpRoute = "/auth/sign-up";
inline constexpr std::string_view kPasswordResetRoute = "/auth/password-reset";
inline constexpr std::string_view kAccountFlagRoute = "/account/flag";
inline constexpr std::string_view kAccountNameRoute = "/account/name";
inline constexpr std::string_view kUploadRoute = "/uploads";
// Followed by the job's id in decimal.
inline constexpr std::string_view kUploadJobRoute = "/uploads/jobs/";
inline constexpr std::string_view kTelemetryRoute = "/telemetry";
// Not a request of the client: where the fake keeps the signed installer and its signature.
inline constexpr std::string_view kInstallerRoute = "/downloads/installer";
inline constexpr std::string_view kInstallerSignatureRoute = "/downloads/installer.sig";
inline constexpr std::string_view kPictureRoute = "/pictures/";

// Time-outs (seconds): the probe, the announcements (within a 20-second deadline of real time),
// file uploads, pictures, and every other call.
inline constexpr int kProbeTimeoutSeconds = 5;
inline constexpr int kAnnouncementsTimeoutSeconds = 15;
inline constexpr float kAnnouncementsDeadlineSeconds = 20.0f;
inline constexpr int kUploadTimeoutSeconds = 120;
inline constexpr int kPictureTimeoutSeconds = 30;
inline constexpr int kDefaultTimeoutSeconds = 30;
// Every call gives up connecting after this many seconds.
inline constexpr int kConnectTimeoutSeconds = 10;
// The largest reply a call keeps, and the largest picture the cache downloads (bytes).
inline constexpr std::size_t kMaxReplyBytes = 4u * 1024u * 1024u;
inline constexpr std::size_t kMaxPictureBytes = 16u * 1024u * 1024u;
// The largest picture the cache decodes (pixels).
inline constexpr std::size_t kMaxPicturePixels = 4096u * 4096u;
// Upload jobs are polled every 3 s of game time until complete, for at most this long (real
// time) after the upload.
inline constexpr float kJobPollSeconds = 3.0f;
inline constexpr float kJobPollDeadlineSeconds = 600.0f;

// ---- Requests ----

inline constexpr std::string_view kAuthorizationHeader = "Authorization";
inline constexpr std::string_view kAuthorizationPrefix = "Bearer ";
inline constexpr std::string_view kContentTypeHeader = "Content-Type";
inline constexpr std::string_view kJsonContentType = "application/json";
// The upload's form field, and the content type of its file part by lower-cased extension (the
// first match wins; kUploadFallbackType for any other).
inline constexpr std::string_view kUploadField = "file";
struct UploadType {
  std::string_view Extension;
  std::string_view ContentType;
};
inline constexpr std::array<UploadType, 6> kUploadTypes{{
    {".zip", "application/zip"},
    {".txt", "text/plain"},
    {".log", "text/plain"},
    {".json", "application/json"},
    {".png", "image/png"},
    {".jpg", "image/jpeg"},
}};
inline constexpr std::string_view kUploadFallbackType = "application/octet-stream";

// Platform names: of the release list and the account page (Linux, any other platform), and
// of usage events (Windows, any other platform).
inline constexpr std::string_view kPlatformWindows = "windows";
inline constexpr std::string_view kPlatformLinux = "linux";
inline constexpr std::string_view kPagePlatformLinux = "linux";
inline constexpr std::string_view kPagePlatformOther = "desktop";
inline constexpr std::string_view kEventPlatformOther = "other";

// ---- JSON member names ----
namespace member {
// Session and tokens.
inline constexpr const char* kAccessToken = "access_token";
inline constexpr const char* kRefreshToken = "refresh_token";
inline constexpr const char* kExpiry = "exp";
// Account.
inline constexpr const char* kName = "name";
inline constexpr const char* kEmail = "email";
inline constexpr const char* kPlan = "plan";
inline constexpr const char* kId = "id";
inline constexpr const char* kPassword = "password";
inline constexpr const char* kPasswordRepeat = "password_repeat";
inline constexpr const char* kAccount = "account";
inline constexpr const char* kFlag = "flag";
// Lists.
inline constexpr const char* kKey = "key";
inline constexpr const char* kText = "text";
inline constexpr const char* kStatus = "status";
inline constexpr const char* kVersion = "version";
inline constexpr const char* kUrl = "url";
inline constexpr const char* kNotes = "notes";
inline constexpr const char* kEnabled = "enabled";
inline constexpr const char* kServiceMin = "service_min";
inline constexpr const char* kServiceMax = "service_max";
inline constexpr const char* kTitle = "title";
inline constexpr const char* kImageUrl = "image_url";
inline constexpr const char* kLink = "link";
inline constexpr const char* kCompleted = "completed";
// Announcements.
inline constexpr const char* kPublished = "published";
inline constexpr const char* kRequiresAck = "requires_ack";
// Errors.
inline constexpr const char* kResult = "result";
inline constexpr const char* kError = "error";
// Telemetry upload and captured log entries.
inline constexpr const char* kSource = "source";
inline constexpr const char* kChannel = "channel";
inline constexpr const char* kEvent = "event";
inline constexpr const char* kCondition = "condition";
inline constexpr const char* kStackTrace = "stack_trace";
inline constexpr const char* kType = "type";
}  // namespace member

// ---- Session storage ----

// The session (SessionTokens as JSON) in the platform's credential store.
inline constexpr std::string_view kSessionCredentialKey = "web-session";
// Where an earlier release kept it in the preference store: moved once, then deleted.
inline constexpr std::string_view kLegacySessionPreference = "WebSession";

// ---- Account page and its callback ----

// The page: account page base + kAccountPageRoute + kPlatformParameter + platform +
// kStateParameterPrefix + state. The page must send `state` back unchanged in the callback
// text; a callback whose state differs, or that lacks its tokens, signs nobody in.
inline constexpr std::string_view kAccountPageRoute = "/sign-in";
inline constexpr std::string_view kPlatformParameter = "?app=";
inline constexpr std::string_view kStateParameterPrefix = "&state=";
// The callback text: a URL query ("name=value&..."; an optional leading part up to '?' is
// skipped), values percent-encoded. kTokensParameter carries CallbackTokens as JSON.
inline constexpr std::string_view kTokensParameter = "tokens";
inline constexpr std::string_view kStateParameter = "state";
// Random bytes of a state (written as hex).
inline constexpr std::size_t kStateBytes = 16;
// The callback file: at most this large, written after the wait began, a plain file.
inline constexpr std::size_t kMaxCallbackBytes = 16u * 1024u;
inline constexpr std::string_view kTokenPrompt = "Paste the sign-in text shown by the account page";

// ---- Usage events ----

// Preference keys of the two queues.
inline constexpr std::string_view kEventQueuePreference = "WebEventQueue";
inline constexpr std::string_view kLogQueuePreference = "WebLogQueue";
inline constexpr std::size_t kMaxQueuedEvents = 1000;
// Captured log messages: capture stops for the run when a message comes with more queued.
inline constexpr std::size_t kMaxQueuedLogsBeforeStop = 5;
// The 14 keys of an event document, in order.
namespace event {
inline constexpr std::string_view kTime = "time";
inline constexpr std::string_view kVersion = "version";
inline constexpr std::string_view kPlatform = "platform";
inline constexpr std::string_view kRun = "run";
inline constexpr std::string_view kUserId = "user_id";
inline constexpr std::string_view kUserName = "user_name";
inline constexpr std::string_view kContext = "context";
inline constexpr std::string_view kServiceB = "service_identity";
inline constexpr std::string_view kServiceA = "service_version";
inline constexpr std::string_view kScene = "scene";
inline constexpr std::string_view kSchema = "schema";
inline constexpr std::string_view kCategory = "category";
inline constexpr std::string_view kKind = "kind";
inline constexpr std::string_view kPayload = "payload";
inline constexpr int kSchemaVersion = 3;
inline constexpr std::string_view kContextText = "studio";
// The scene change's payload keys.
inline constexpr std::string_view kChangedField = "field";
inline constexpr std::string_view kPreviousScene = "from";
inline constexpr std::string_view kNewScene = "to";
}  // namespace event
// The run identifier: Unix seconds, this separator, the device identifier.
inline constexpr std::string_view kRunSeparator = "-";
// The upload: source prefix + application version; channel 0 (captured logs), any other.
inline constexpr std::string_view kSourcePrefix = "studio/";
inline constexpr std::string_view kLogChannel = "logs";
inline constexpr std::string_view kEventChannel = "events";
// Member names of the categories (0-23) and kinds (0-20); a number outside is written as its
// decimal text.
inline constexpr std::array<std::string_view, 24> kCategoryNames{
    "App",       "Log",      "Service",  "Stream",      "Options",      "Export",   "Recording", "Account",
    "Character", "Take",     "Playback", "Calibration", "Area",         "Workspace", "Guide",    "Device",
    "Values",    "Review",   "Popup",    "Page",        "Announcement", "Update",   "Scale",     "View"};
inline constexpr std::array<std::string_view, 21> kKindNames{
    "Opened",  "Changed", "Started", "Ended",    "Succeeded", "Failed",   "Cancelled",
    "Clicked", "Selected", "Shown",  "Hidden",   "Added",     "Removed",  "Loaded",
    "Saved",   "Exported", "Imported", "Closed", "Linked",    "Timed",    "Logged"};

// ---- Texture cache ----

// Folder under the persistent data folder.
inline constexpr std::string_view kTextureCacheFolder = "TextureCache";

// ---- Log and message texts ----
namespace text {
inline constexpr std::string_view kNoBase = "No web service address is set";
inline constexpr std::string_view kBaseRefused = "Web service address refused (https, or http to this machine only): ";
inline constexpr std::string_view kMissingMember = " returned no reply";
inline constexpr std::string_view kReplyNotJson = " returned a reply that is not JSON";
inline constexpr std::string_view kRefreshEmpty = "Web session refresh returned empty tokens";
inline constexpr std::string_view kAccountNameEmpty = "Web account reply has no name";
inline constexpr std::string_view kSignInIncomplete = "Sign-in reply is incomplete";
inline constexpr std::string_view kSignUpIncomplete = "Sign-up reply is incomplete";
inline constexpr std::string_view kListIncomplete = "Announcements are missing or incomplete";
inline constexpr std::string_view kStoredSessionUnreadable = "Stored web session is unreadable; signed out";
inline constexpr std::string_view kCallbackRefused = "Account page callback refused: ";
inline constexpr std::string_view kCallbackNoTokens = "it carries no tokens";
inline constexpr std::string_view kCallbackWrongState = "its state does not match the page that was opened";
inline constexpr std::string_view kCallbackUnreadable = "its tokens are unreadable";
inline constexpr std::string_view kJobDeadline = "Upload job did not complete in time";
inline constexpr std::string_view kDiagnosticsUploaded = "Diagnostics uploaded";
inline constexpr std::string_view kDiagnosticsFailed = "Diagnostics upload failed";
inline constexpr std::string_view kStoredQueueUnreadable = "Stored usage events are unreadable; the queue starts again";
}  // namespace text

}  // namespace appweave::web_protocol
