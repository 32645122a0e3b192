#include "platform/engine/web/WebRequest.h"

#include <curl/curl.h>

#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

namespace engine {

namespace {

void GlobalInitOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

const char* ToString(WebRequestResult result) {
  switch (result) {
    case WebRequestResult::InProgress: return "InProgress";
    case WebRequestResult::Success: return "Success";
    case WebRequestResult::ConnectionError: return "ConnectionError";
    case WebRequestResult::ProtocolError: return "ProtocolError";
    case WebRequestResult::DataProcessingError: return "DataProcessingError";
  }
  return "Unknown";
}

struct WebRequest::Impl {
  std::string url;
  std::string method;
  std::string body;
  bool hasBody = false;
  std::vector<std::pair<std::string, std::string>> headers;
  int timeoutSeconds = 0;
  std::size_t maxResponseBytes = kDefaultMaxResponseBytes;

  CURLM* multi = nullptr;
  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  bool sent = false;
  bool done = false;
  bool tooLarge = false;
  WebRequestResult result = WebRequestResult::InProgress;
  long responseCode = 0;
  std::string text;
  std::string error;
  char curlError[CURL_ERROR_SIZE] = {};

  ~Impl() { Release(); }

  void Release() {
    if (easy) {
      if (multi) curl_multi_remove_handle(multi, easy);
      curl_easy_cleanup(easy);
      easy = nullptr;
    }
    if (multi) {
      curl_multi_cleanup(multi);
      multi = nullptr;
    }
    if (headerList) {
      curl_slist_free_all(headerList);
      headerList = nullptr;
    }
  }

  void Finish(WebRequestResult value, std::string message) {
    result = value;
    error = std::move(message);
    done = true;
    Release();
  }

  static std::size_t Write(char* data, std::size_t size, std::size_t count, void* user) {
    auto* self = static_cast<Impl*>(user);
    const std::size_t bytes = size * count;
    if (self->text.empty()) {
      // A reply that announces its length is refused before any of it is kept when that is over
      // the limit, and otherwise kept in one buffer of that size: growing by doubling would hold
      // up to twice the limit while the last copy is made.
      curl_off_t announced = -1;
      curl_easy_getinfo(self->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
      if (announced > 0 && static_cast<std::uint64_t>(announced) > self->maxResponseBytes) {
        self->tooLarge = true;
        return 0;
      }
      if (announced > 0) self->text.reserve(static_cast<std::size_t>(announced));
    }
    if (self->text.size() + bytes > self->maxResponseBytes) {
      self->tooLarge = true;
      return 0;  // makes libcurl end the transfer with a write error
    }
    self->text.append(data, bytes);
    return bytes;
  }
};

WebRequest::WebRequest(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
WebRequest::WebRequest(WebRequest&&) noexcept = default;
WebRequest& WebRequest::operator=(WebRequest&&) noexcept = default;
WebRequest::~WebRequest() = default;

WebRequest WebRequest::Get(std::string url) {
  auto impl = std::make_unique<Impl>();
  impl->url = std::move(url);
  impl->method = "GET";
  return WebRequest(std::move(impl));
}

WebRequest WebRequest::Post(std::string url, std::string body, std::string_view contentType) {
  auto impl = std::make_unique<Impl>();
  impl->url = std::move(url);
  impl->method = "POST";
  impl->body = std::move(body);
  impl->hasBody = true;
  WebRequest request(std::move(impl));
  request.SetRequestHeader("Content-Type", contentType);
  return request;
}

WebRequest WebRequest::Put(std::string url, std::string body) {
  auto impl = std::make_unique<Impl>();
  impl->url = std::move(url);
  impl->method = "PUT";
  impl->body = std::move(body);
  impl->hasBody = true;
  return WebRequest(std::move(impl));
}

WebRequest WebRequest::Delete(std::string url) {
  auto impl = std::make_unique<Impl>();
  impl->url = std::move(url);
  impl->method = "DELETE";
  return WebRequest(std::move(impl));
}

void WebRequest::SetRequestHeader(std::string_view name, std::string_view value) {
  if (impl_->sent) throw std::logic_error("WebRequest::SetRequestHeader: request already sent");
  if (name.empty() || name.find_first_of("\r\n:") != std::string_view::npos ||
      value.find_first_of("\r\n") != std::string_view::npos) {
    throw std::logic_error("WebRequest::SetRequestHeader: invalid header name or value");
  }
  for (auto& header : impl_->headers) {
    if (curl_strequal(header.first.c_str(), std::string(name).c_str())) {
      header.second = value;
      return;
    }
  }
  impl_->headers.emplace_back(std::string(name), std::string(value));
}

void WebRequest::SetTimeout(int seconds) { impl_->timeoutSeconds = seconds < 0 ? 0 : seconds; }
int WebRequest::timeout() const { return impl_->timeoutSeconds; }
void WebRequest::SetMaxResponseBytes(std::size_t bytes) { impl_->maxResponseBytes = bytes; }

void WebRequest::Send() {
  Impl& r = *impl_;
  if (r.sent) throw std::logic_error("WebRequest::Send: request already sent");
  r.sent = true;
  GlobalInitOnce();
  r.multi = curl_multi_init();
  r.easy = curl_easy_init();
  if (!r.multi || !r.easy) {
    r.Finish(WebRequestResult::ConnectionError, "Cannot create the transfer");
    return;
  }
  CURL* e = r.easy;
  curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
  // Only web schemes: a URL built from a stored host must never reach file:// or other handlers.
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, r.curlError);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::Write);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &r);
  curl_easy_setopt(e, CURLOPT_TIMEOUT, static_cast<long>(r.timeoutSeconds));
  if (r.method == "POST") {
    curl_easy_setopt(e, CURLOPT_POST, 1L);
  } else if (r.method != "GET") {
    curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.method.c_str());
  }
  if (r.hasBody) {
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.data());
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
  }
  // No "Expect: 100-continue" round trip: bodies are small and servers need not support it.
  r.headerList = curl_slist_append(r.headerList, "Expect:");
  for (const auto& [name, value] : r.headers) {
    r.headerList = curl_slist_append(r.headerList, (name + ": " + value).c_str());
  }
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, r.headerList);
  if (curl_multi_add_handle(r.multi, e) != CURLM_OK) {
    r.Finish(WebRequestResult::ConnectionError, "Cannot start the transfer");
    return;
  }
  Poll();
}

bool WebRequest::Poll() {
  Impl& r = *impl_;
  if (r.done) return true;
  if (!r.sent || !r.multi) return false;
  int running = 0;
  if (curl_multi_perform(r.multi, &running) != CURLM_OK) {
    r.Finish(WebRequestResult::ConnectionError, "Transfer failed");
    return true;
  }
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(r.multi, &queued)) {
    if (message->msg != CURLMSG_DONE) continue;
    const CURLcode code = message->data.result;
    curl_easy_getinfo(r.easy, CURLINFO_RESPONSE_CODE, &r.responseCode);
    if (code == CURLE_OK) {
      if (r.responseCode >= 400) {
        r.Finish(WebRequestResult::ProtocolError, "HTTP/1.1 " + std::to_string(r.responseCode));
      } else {
        r.Finish(WebRequestResult::Success, std::string());
      }
    } else if (r.tooLarge) {
      r.Finish(WebRequestResult::DataProcessingError, "Reply larger than the request's limit");
    } else {
      std::string text = r.curlError[0] != '\0' ? std::string(r.curlError) : curl_easy_strerror(code);
      r.Finish(WebRequestResult::ConnectionError, std::move(text));
    }
    return true;
  }
  return false;
}

IEnumerator WebRequest::SendRoutine() {
  if (!impl_->sent) Send();
  while (!Poll()) co_yield nullptr;
}

void WebRequest::Abort() {
  if (impl_->done) return;
  impl_->sent = true;
  impl_->Finish(WebRequestResult::ConnectionError, "Request aborted");
}

bool WebRequest::isDone() const { return impl_->done; }
WebRequestResult WebRequest::result() const { return impl_->result; }
long WebRequest::responseCode() const { return impl_->responseCode; }
const std::string& WebRequest::Text() const { return impl_->text; }
const std::string& WebRequest::error() const { return impl_->error; }
const std::string& WebRequest::url() const { return impl_->url; }
const std::string& WebRequest::method() const { return impl_->method; }

}  // namespace engine
