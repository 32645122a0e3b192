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
// destroying it, or Abort, ends a running transfer at once. Only http and https URLs are allowed.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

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
  // longer length, before any of it is kept).
  void SetMaxResponseBytes(std::size_t bytes);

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
