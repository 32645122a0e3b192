#pragma once
// One HTTP request over libcurl, driven without blocking: Send starts the transfer on the
// request's own multi handle, and Poll (once per frame, or through SendRoutine from a routine)
// moves it on until it ends. The outcome uses the engine's result codes: a transfer that never
// got an HTTP answer (refused, unreachable, timed out) is a connection error, an HTTP status of
// 400 or above a protocol error, and a reply the request refused to keep (larger than its limit)
// a data processing error.
//
//   engine::WebRequest request = engine::WebRequest::Get("http://127.0.0.1:8001/version");
//   request.SetTimeout(3);
//   co_yield request.SendRoutine();
//   if (request.result() == engine::WebRequestResult::Success) Use(request.Text());
//
// A request is used on one thread at a time (the engine's main thread in the application);
// destroying it, or Abort, ends a running transfer at once. Only http and https URLs are allowed;
// redirects are followed (at most SetMaxRedirects of them) only to https addresses, so a reply
// can never move a request to plain http or to another scheme.
//
// Besides replies kept in memory, a request can write its reply to a file (Download), send a
// file read while sending (UploadFile) or a multipart form whose file parts are read the same way
// (PostForm); uploadProgress and downloadProgress follow the transfer.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/base/IEnumerator.h"

namespace engine {

enum class WebRequestResult : int {
  InProgress = 0,
  Success = 1,
  ConnectionError = 2,
  ProtocolError = 3,
  DataProcessingError = 4,
};

// "InProgress", "Success", "ConnectionError", "ProtocolError" or "DataProcessingError".
const char* ToString(WebRequestResult result);

class WebRequest {
 public:
  // Largest reply kept unless SetMaxResponseBytes says otherwise (bytes).
  static constexpr std::size_t kDefaultMaxResponseBytes = 16u * 1024u * 1024u;

  // GET of url; the reply is kept.
  static WebRequest Get(std::string url);
  // POST of body with the given Content-Type header.
  static WebRequest Post(std::string url, std::string body, std::string_view contentType);
  // PUT of body (no Content-Type unless set with SetRequestHeader).
  static WebRequest Put(std::string url, std::string body);
  // DELETE of url; the reply is kept.
  static WebRequest Delete(std::string url);

  // ---- Files, streams and forms ----

  // One part of a multipart form: a field (Data) or a file. A file part names the file in
  // FilePath and is read while the form is sent; FileName is the name the server is told.
  struct FormPart {
    std::string Name;
    std::string Data;
    std::string FilePath;
    std::string FileName;
    std::string ContentType;
  };

  // GET of url whose reply goes to the file at path instead of Text(): written to
  // "<path>.part" (made afresh with mode 0600, never through a link) and renamed over path only
  // when the request succeeds; removed on any failure. The reply cap applies to the file. A
  // part file that cannot be made ends the request as a data processing error.
  static WebRequest Download(std::string url, std::string path);
  // method (POST or PUT) of the file at path as the body, read while sending, with the given
  // Content-Type. A file that cannot be opened or read ends the request as a data processing
  // error.
  static WebRequest UploadFile(std::string method, std::string url, std::string path,
                               std::string_view contentType);
  // POST of a multipart/form-data body made of parts, in order; file parts as in UploadFile.
  static WebRequest PostForm(std::string url, std::vector<FormPart> parts);

  // Share of the body sent and of the reply received, 0 to 1 (1 once the request succeeded; 0
  // while the total is not known).
  float uploadProgress() const;
  float downloadProgress() const;
  std::uint64_t uploadedBytes() const;
  std::uint64_t downloadedBytes() const;
  // The file a Download writes; empty for other requests.
  const std::string& downloadPath() const;

  WebRequest(WebRequest&&) noexcept;
  WebRequest& operator=(WebRequest&&) noexcept;
  ~WebRequest();

  // Adds or replaces one request header. Throws std::logic_error once sent, or for a name or
  // value holding a line break.
  void SetRequestHeader(std::string_view name, std::string_view value);
  // Whole seconds for the whole transfer; 0 (or negative) means no limit.
  void SetTimeout(int seconds);
  int timeout() const;
  // Replies longer than this end the request with a data processing error (one that announces a
  // longer length, before any of it is kept). The buffer a reply is kept in never grows past it.
  void SetMaxResponseBytes(std::size_t bytes);
  // The largest buffer (bytes) any request of the process has kept a reply in since the last
  // reset: what the requests themselves hold, apart from the rest of the process. Any thread.
  static std::size_t PeakKeptReplyBytes();
  static void ResetPeakKeptReplyBytes();

  // ---- Limits and trust (before Send; each throws std::logic_error once sent) ----

  // Whole seconds allowed for making the connection (TLS included); 0: no own limit.
  void SetConnectTimeout(int seconds);
  // Ends the transfer as a connection error when it moves fewer than bytesPerSecond for
  // `seconds` in a row (a server that trickles its reply); 0 for either turns the check off.
  void SetLowSpeedLimit(long bytesPerSecond, int seconds);
  // Redirects followed before the request fails; 0 follows none (the redirect reply itself is
  // the result). Default kDefaultMaxRedirects. Only https targets are ever followed.
  void SetMaxRedirects(int count);
  static constexpr int kDefaultMaxRedirects = 5;
  // A PEM file of further certificate authorities trusted for this request's TLS besides the
  // system's (a test server's own authority); empty: the system's only. A file that cannot be
  // read ends the request as a connection error.
  void SetExtraCaFile(std::string path);

  // Starts the transfer. Throws std::logic_error when called twice.
  void Send();
  // Moves a sent transfer on without blocking; true once it has ended (also when it was never
  // sent: a request that is not sent is not done).
  bool Poll();
  // A routine that sends the request (unless sent) and yields one frame at a time until it has
  // ended. The request must outlive the routine.
  IEnumerator SendRoutine();
  // Ends a running transfer as a connection error with the error text "Request aborted".
  void Abort();

  bool isDone() const;
  WebRequestResult result() const;
  // The HTTP status of the reply, 0 when none arrived.
  long responseCode() const;
  // The reply body (as received; empty before the end).
  const std::string& Text() const;
  // A short description of the failure; empty on success.
  const std::string& error() const;
  const std::string& url() const;
  const std::string& method() const;

 private:
  struct Impl;
  explicit WebRequest(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
