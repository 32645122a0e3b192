/*
 * Runs one HTTP transfer per request on a private libcurl multi handle, without blocking the
 * caller. The factories and setters fill in the Impl; Send opens the files involved, copies the
 * settings to an easy handle and polls once, and later Poll calls move the transfer on. While
 * libcurl works, its callbacks take reply bytes into memory or a part file, supply body bytes from
 * disk and record progress, leaving flags that Poll turns into a result. Every ending goes through
 * Finish, which settles the download file, stores the outcome and frees the handles.
 */
#include "platform/engine/web/WebRequest.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

namespace engine {

namespace {

// The largest reply buffer any request has held since the last reset (bytes of capacity).
std::atomic<std::size_t> peakKeptReplyBytes{0};

// Raises the shared maximum without a lock. A failed exchange reloads seen with the current value,
// so the loop ends either when this capacity is stored or when another thread has recorded one at
// least as large.
void NoteKept(std::size_t capacity) {
  std::size_t seen = peakKeptReplyBytes.load(std::memory_order_relaxed);
  while (capacity > seen && !peakKeptReplyBytes.compare_exchange_weak(seen, capacity, std::memory_order_relaxed)) {
  }
}

// Global set-up of libcurl must not run twice at the same time, so the first Send does it and a
// concurrent one waits in call_once until it is complete.
void GlobalInitOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// A file read while a body is sent: its descriptor, size and how far it has been read.
struct UploadSource {
  // Owned: closed by the destructor, also when Open got a descriptor but then refused the file.
  int fd = -1;
  curl_off_t size = 0;
  curl_off_t offset = 0;
  bool* failed = nullptr;  // set when the file could not be read to its end

  // The descriptor has this one owner, so a copy of the struct would close it twice; the request
  // holds its sources by unique_ptr.
  ~UploadSource() {
    if (fd >= 0) ::close(fd);
  }

  // Opens path for reading: a regular file, never through a link. False when it cannot.
  bool Open(const std::string& path) {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    // Asks about the open descriptor and not the path, so the file that was checked is the one
    // that gets read even if the path is replaced meanwhile.
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    // The size is fixed here and announced to libcurl as the body length; bytes added to the file
    // later are not sent.
    size = static_cast<curl_off_t>(info.st_size);
    return true;
  }

  // Read callback of libcurl. Hands out at most what is left of the size taken at Open: with size
  // 10, offset 8 and room for 16 bytes it asks for 2. Returning 0 tells libcurl that the body is
  // complete.
  static std::size_t Read(char* buffer, std::size_t size, std::size_t count, void* user) {
    auto* self = static_cast<UploadSource*>(user);
    const curl_off_t left = self->size - self->offset;
    const std::size_t want = std::min(size * count, static_cast<std::size_t>(left));
    if (want == 0) return 0;
    ssize_t got = 0;
    do {
      // Reads at an explicit position, so the descriptor's own file position plays no part and
      // Seek needs to change nothing but offset.
      got = ::pread(self->fd, buffer, want, static_cast<off_t>(self->offset));
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {  // an error, or the file shrank while it was sent
      *self->failed = true;
      // Returning 0 here would look like a normal end of the body. The abort code ends the
      // transfer, and the flag lets Poll name the file as the cause.
      return CURL_READFUNC_ABORT;
    }
    self->offset += got;
    return static_cast<std::size_t>(got);
  }

  // libcurl rewinds the body through this when it has to send it again, for example after a
  // redirect that keeps the method. An offset equal to size is valid and means nothing is left.
  static int Seek(void* user, curl_off_t offset, int origin) {
    auto* self = static_cast<UploadSource*>(user);
    if (origin != SEEK_SET || offset < 0 || offset > self->size) return CURL_SEEKFUNC_CANTSEEK;
    self->offset = offset;
    return CURL_SEEKFUNC_OK;
  }
};

}  // namespace

const char* ToString(WebRequestResult result) {
  switch (result) {
    case WebRequestResult::InProgress: return "InProgress";
    case WebRequestResult::Success: return "Success";
    case WebRequestResult::ConnectionError: return "ConnectionError";
    case WebRequestResult::ProtocolError: return "ProtocolError";
    case WebRequestResult::DataProcessingError: return "DataProcessingError";
  }
  // Reached only for a value outside the enumerators, such as one cast from an integer.
  return "Unknown";
}

// The request's whole state. It stays at one heap address when the WebRequest is moved, which
// matters because libcurl and the upload sources hold pointers into it while a transfer runs.
struct WebRequest::Impl {
  std::string url;
  std::string method;
  std::string body;
  // Tells an empty body from no body at all: a Post of "" still sends a body of length 0.
  bool hasBody = false;
  std::vector<std::pair<std::string, std::string>> headers;
  int timeoutSeconds = 0;
  std::size_t maxResponseBytes = kDefaultMaxResponseBytes;
  int connectTimeoutSeconds = 0;
  long lowSpeedBytes = 0;
  int lowSpeedSeconds = 0;
  int maxRedirects = kDefaultMaxRedirects;
  std::string extraCaFile;

  // Download: the reply goes to partPath, renamed to downloadPath on success.
  std::string downloadPath;
  std::string partPath;
  // While this is 0 or above, the reply goes to the part file and a release deletes that file; it
  // is set to -1 once the file has been dealt with.
  int downloadFd = -1;
  bool writeFailed = false;
  // UploadFile: the body file; PostForm: the form's parts (file parts read from sources).
  std::string uploadPath;
  std::vector<FormPart> form;
  // Files in the order they were opened, which SetBody relies on. Held by pointer because libcurl
  // keeps each address, which must not change when the vector grows.
  std::vector<std::unique_ptr<UploadSource>> sources;
  curl_mime* mime = nullptr;
  // Set through UploadSource::failed, which points here for every source of the request.
  bool readFailed = false;
  // For a download to a file, downloadNow is the count of bytes written by Store; otherwise it is
  // libcurl's own figure.
  curl_off_t downloadNow = 0, downloadTotal = 0, uploadNow = 0, uploadTotal = 0;

  CURLM* multi = nullptr;
  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  // Set at the start of Send, or by Abort, and never cleared: a request object serves for one
  // transfer.
  bool sent = false;
  bool done = false;
  bool tooLarge = false;
  WebRequestResult result = WebRequestResult::InProgress;
  // Filled in by Poll when the transfer ends; 0 until then, and also 0 when no HTTP reply arrived.
  long responseCode = 0;
  std::string text;
  std::string error;
  char curlError[CURL_ERROR_SIZE] = {};

  ~Impl() { Release(); }

  // Frees what the transfer holds and may be called again, since each handle is cleared once
  // freed. The easy handle leaves the multi handle first and is cleaned up before the header list,
  // form and sources, because it refers to them until then.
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
    if (mime) {
      curl_mime_free(mime);
      mime = nullptr;
    }
    sources.clear();
    // A download that did not succeed leaves no file behind.
    if (downloadFd >= 0) {
      ::close(downloadFd);
      // Still open at this point means CommitDownload did not take the file over, so the part file
      // is incomplete or unwanted.
      downloadFd = -1;
      ::unlink(partPath.c_str());
    }
  }

  // Moves a finished download's part file to its name; false when that fails.
  bool CommitDownload() {
    // The descriptor is taken out of the object first, so the Release that follows neither closes
    // it again nor deletes the file after its renaming.
    const int fd = downloadFd;
    downloadFd = -1;
    // A write error can surface as late as the close, so a failed close counts as a failed
    // download and the part file is not renamed.
    const bool closed = ::close(fd) == 0;
    // The part file lies beside its target, so the rename stays within one directory and replaces
    // an existing file in one step; readers see the old or the new content.
    if (closed && ::rename(partPath.c_str(), downloadPath.c_str()) == 0) return true;
    ::unlink(partPath.c_str());
    return false;
  }

  // The single way a request ends. A success is committed before Release, which would otherwise
  // delete the part file, and becomes a DataProcessingError when the file cannot be put in place.
  // Callers must not touch the handles afterwards, as Release has freed them.
  void Finish(WebRequestResult value, std::string message) {
    if (value == WebRequestResult::Success && downloadFd >= 0 && !CommitDownload()) {
      value = WebRequestResult::DataProcessingError;
      message = "Cannot store the download at " + downloadPath;
    }
    result = value;
    error = std::move(message);
    done = true;
    Release();
  }

  // Appends to the kept reply, within the cap.
  bool Keep(const char* data, std::size_t bytes) {
    if (text.empty()) {
      // A reply that announces its length is refused before any of it is kept when that is over
      // the limit, and otherwise kept in one buffer of that size: growing by doubling would hold
      // up to twice the limit while the last copy is made.
      curl_off_t announced = -1;
      // Stays at -1 when the reply carries no length; then only the running check below applies.
      curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
      if (announced > 0 && static_cast<std::uint64_t>(announced) > maxResponseBytes) {
        tooLarge = true;
        return false;
      }
      if (announced > 0) text.reserve(static_cast<std::size_t>(announced));
    }
    // Checked for each chunk, since a reply may come without a length. With a limit of 100 and 90
    // bytes kept, a chunk of 10 passes and one of 11 ends the transfer.
    if (text.size() + bytes > maxResponseBytes) {
      tooLarge = true;
      return false;
    }
    // Grown by doubling, but never past the cap: a reply without a length holds at most the cap.
    // Once a doubling would pass half the cap the buffer goes to the cap itself (a request of at
    // least twice the present size is allocated as asked).
    if (text.size() + bytes > text.capacity()) {
      // With a limit of 16 MiB and a full 3 MiB buffer the next size is 6 MiB; from a full 5 MiB
      // the doubled 10 MiB exceeds half the limit, so 16 MiB is reserved at once.
      std::size_t target = std::max(2 * text.capacity(), text.size() + bytes);
      if (target > maxResponseBytes / 2) target = maxResponseBytes;
      text.reserve(target);
    }
    text.append(data, bytes);
    NoteKept(text.capacity());
    return true;
  }

  // Writes to the download's part file, within the cap.
  bool Store(const char* data, std::size_t bytes) {
    // Compares against the room left instead of adding, so the sum cannot overflow. The first test
    // keeps that subtraction from wrapping when the limit was lowered below what is already
    // written.
    if (static_cast<std::size_t>(downloadNow) > maxResponseBytes ||
        bytes > maxResponseBytes - static_cast<std::size_t>(downloadNow)) {
      tooLarge = true;
      return false;
    }
    while (bytes > 0) {
      const ssize_t written = ::write(downloadFd, data, bytes);
      // A signal interrupted the call before anything was written, so the same bytes are tried
      // again.
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) {
        writeFailed = true;
        return false;
      }
      // A write may take only part of the data; the loop goes on with the rest, and downloadNow
      // counts just what reached the file.
      data += written;
      bytes -= static_cast<std::size_t>(written);
      downloadNow += written;
    }
    return true;
  }

  // Write callback of libcurl, called for each piece of the reply body. Keep and Store record in a
  // flag why they refuse a piece, because the zero returned to libcurl carries no reason.
  static std::size_t Write(char* data, std::size_t size, std::size_t count, void* user) {
    auto* self = static_cast<Impl*>(user);
    const std::size_t bytes = size * count;
    bool kept = false;
    if (self->downloadFd >= 0) {
      // An error reply is kept as text (callers quote it), not written to the file.
      long status = 0;
      // Asked for on each call, because r.responseCode is not set until Poll sees the end of the
      // transfer.
      curl_easy_getinfo(self->easy, CURLINFO_RESPONSE_CODE, &status);
      kept = status >= 400 ? self->Keep(data, bytes) : self->Store(data, bytes);
    } else {
      kept = self->Keep(data, bytes);
    }
    return kept ? bytes : 0;  // 0 makes libcurl end the transfer with a write error
  }

  static int Progress(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow) {
    auto* self = static_cast<Impl*>(user);
    // Store keeps its own count for a file, which its limit check depends on, so libcurl's figure
    // must not overwrite it.
    if (self->downloadFd < 0) self->downloadNow = dlNow;
    self->downloadTotal = dlTotal;
    self->uploadNow = ulNow;
    self->uploadTotal = ulTotal;
    // Any other value would make libcurl abort the transfer.
    return 0;
  }

  // Called by libcurl while it prepares a TLS connection, with the OpenSSL context as sslContext.
  // Adding to the existing store keeps the default authorities, and an unreadable file fails the
  // connection instead of going on without it.
  static CURLcode AddCertificates(CURL*, void* sslContext, void* user) {
    const auto* self = static_cast<const Impl*>(user);
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext));
    if (store == nullptr || X509_STORE_load_file(store, self->extraCaFile.c_str()) != 1) {
      return CURLE_SSL_CACERT_BADFILE;
    }
    return CURLE_OK;
  }

  void RequireNotSent(const char* what) const {
    if (sent) throw std::logic_error(std::string("WebRequest::") + what + ": request already sent");
  }

  // Opens the files the request sends or writes; false (with the request finished) when one
  // cannot be opened.
  bool OpenFiles();
  // Sets the body options of the easy handle (memory, file or form).
  bool SetBody(CURL* e);
};

bool WebRequest::Impl::OpenFiles() {
  if (!downloadPath.empty()) {
    // A fixed name derived from the target, so two downloads to the same path at one time would
    // use the same part file.
    partPath = downloadPath + ".part";
    ::unlink(partPath.c_str());  // a part file left by an earlier run is not reused
    // O_EXCL makes the open fail if anything exists under that name again after the unlink, so the
    // data goes into a file created here.
    downloadFd = ::open(partPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (downloadFd < 0) {
      Finish(WebRequestResult::DataProcessingError, "Cannot create the download file " + partPath);
      return false;
    }
  }
  const auto openSource = [this](const std::string& path) -> UploadSource* {
    auto source = std::make_unique<UploadSource>();
    // The flag lives in the Impl, which owns the source and so outlives it.
    source->failed = &readFailed;
    if (!source->Open(path)) {
      // Finish also removes the part file and closes the sources opened so far, so the callers
      // only have to return.
      Finish(WebRequestResult::DataProcessingError, "Cannot read the upload file " + path);
      return nullptr;
    }
    sources.push_back(std::move(source));
    return sources.back().get();
  };
  if (!uploadPath.empty() && openSource(uploadPath) == nullptr) return false;
  // Adds one source per file part, in form order, and none for data parts: for field, file A,
  // field, file B, sources holds A and B.
  for (const FormPart& part : form) {
    if (!part.FilePath.empty() && openSource(part.FilePath) == nullptr) return false;
  }
  return true;
}

bool WebRequest::Impl::SetBody(CURL* e) {
  if (method == "POST" || hasBody || !uploadPath.empty()) {
    // Chosen for a PUT with a body too: libcurl then sends the body the POST way, and the custom
    // method below changes only the word in the request line.
    curl_easy_setopt(e, CURLOPT_POST, 1L);
  }
  if (method != "GET" && method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method.c_str());
  if (hasBody) {
    // libcurl keeps this pointer without copying the data, so body must stay unchanged until the
    // transfer ends.
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, body.data());
    // Given explicitly so that a body holding NUL bytes is sent whole.
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  } else if (!uploadPath.empty()) {
    UploadSource* source = sources.front().get();
    curl_easy_setopt(e, CURLOPT_READFUNCTION, &UploadSource::Read);
    curl_easy_setopt(e, CURLOPT_READDATA, source);
    // Lets libcurl rewind the file; without it a body that must be sent twice would fail the
    // transfer.
    curl_easy_setopt(e, CURLOPT_SEEKFUNCTION, &UploadSource::Seek);
    curl_easy_setopt(e, CURLOPT_SEEKDATA, source);
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, source->size);
  } else if (!form.empty()) {
    mime = curl_mime_init(e);
    // Walks sources in step with the file parts only, matching the order in which OpenFiles added
    // them.
    std::size_t next = 0;
    for (const FormPart& part : form) {
      curl_mimepart* field = curl_mime_addpart(mime);
      curl_mime_name(field, part.Name.c_str());
      if (part.FilePath.empty()) {
        curl_mime_data(field, part.Data.data(), part.Data.size());
      } else {
        UploadSource* source = sources[next++].get();
        // No free callback is passed, because sources owns the object and Release clears it after
        // the form is freed.
        curl_mime_data_cb(field, source->size, &UploadSource::Read, &UploadSource::Seek, nullptr, source);
      }
      if (!part.FileName.empty()) curl_mime_filename(field, part.FileName.c_str());
      if (!part.ContentType.empty()) curl_mime_type(field, part.ContentType.c_str());
    }
    curl_easy_setopt(e, CURLOPT_MIMEPOST, mime);
  }
  return true;
}

WebRequest::WebRequest(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
WebRequest::WebRequest(WebRequest&&) noexcept = default;
WebRequest& WebRequest::operator=(WebRequest&&) noexcept = default;
// Defined here, where Impl is complete, as unique_ptr needs that to delete it. Destroying a
// request with a running transfer releases its handles and removes its part file.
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

// ---- Files, streams and forms ----

WebRequest WebRequest::Download(std::string url, std::string path) {
  auto impl = std::make_unique<Impl>();
  impl->url = std::move(url);
  impl->method = "GET";
  impl->downloadPath = std::move(path);
  return WebRequest(std::move(impl));
}

WebRequest WebRequest::UploadFile(std::string method, std::string url, std::string path,
                                  std::string_view contentType) {
  // Checked at once, so a wrong method is reported as a caller's mistake and not as a failed
  // request.
  if (method != "POST" && method != "PUT") throw std::logic_error("WebRequest::UploadFile: POST or PUT only");
  auto impl = std::make_unique<Impl>();
  impl->url = std::move(url);
  impl->method = std::move(method);
  impl->uploadPath = std::move(path);
  WebRequest request(std::move(impl));
  request.SetRequestHeader("Content-Type", contentType);
  return request;
}

WebRequest WebRequest::PostForm(std::string url, std::vector<FormPart> parts) {
  auto impl = std::make_unique<Impl>();
  impl->url = std::move(url);
  impl->method = "POST";
  impl->form = std::move(parts);
  return WebRequest(std::move(impl));
}

namespace {

// Example: 50 of 200 gives 0.25. An unknown or zero total gives 0, and a count past the total is
// held at 1.
float Share(curl_off_t now, curl_off_t total) {
  if (total <= 0) return 0.0f;
  return now >= total ? 1.0f : static_cast<float>(static_cast<double>(now) / static_cast<double>(total));
}

}  // namespace

float WebRequest::uploadProgress() const {
  // Success counts as complete even when the total was never known or there was no body, where
  // Share would give 0.
  if (impl_->result == WebRequestResult::Success) return 1.0f;
  return Share(impl_->uploadNow, impl_->uploadTotal);
}

float WebRequest::downloadProgress() const {
  if (impl_->result == WebRequestResult::Success) return 1.0f;
  return Share(impl_->downloadNow, impl_->downloadTotal);
}

std::uint64_t WebRequest::uploadedBytes() const { return static_cast<std::uint64_t>(impl_->uploadNow); }
std::uint64_t WebRequest::downloadedBytes() const { return static_cast<std::uint64_t>(impl_->downloadNow); }
const std::string& WebRequest::downloadPath() const { return impl_->downloadPath; }

void WebRequest::SetRequestHeader(std::string_view name, std::string_view value) {
  impl_->RequireNotSent("SetRequestHeader");
  // A line break would end the header early and let the rest be read as further headers; a colon
  // in the name would shift where the value begins.
  if (name.empty() || name.find_first_of("\r\n:") != std::string_view::npos ||
      value.find_first_of("\r\n") != std::string_view::npos) {
    throw std::logic_error("WebRequest::SetRequestHeader: invalid header name or value");
  }
  for (auto& header : impl_->headers) {
    // Header names compare without regard to case, so "content-type" replaces the value set by
    // Post under "Content-Type" and the first spelling is kept. The copy supplies the terminating
    // NUL that a string_view need not have.
    if (curl_strequal(header.first.c_str(), std::string(name).c_str())) {
      header.second = value;
      return;
    }
  }
  impl_->headers.emplace_back(std::string(name), std::string(value));
}

// Read once by Send, so a change made later does not reach a running transfer.
void WebRequest::SetTimeout(int seconds) { impl_->timeoutSeconds = seconds < 0 ? 0 : seconds; }
int WebRequest::timeout() const { return impl_->timeoutSeconds; }
// Looked at for each piece of the reply, so a change also affects a transfer already under way.
void WebRequest::SetMaxResponseBytes(std::size_t bytes) { impl_->maxResponseBytes = bytes; }

std::size_t WebRequest::PeakKeptReplyBytes() { return peakKeptReplyBytes.load(std::memory_order_relaxed); }
void WebRequest::ResetPeakKeptReplyBytes() { peakKeptReplyBytes.store(0, std::memory_order_relaxed); }

// ---- Limits and trust ----

void WebRequest::SetConnectTimeout(int seconds) {
  impl_->RequireNotSent("SetConnectTimeout");
  impl_->connectTimeoutSeconds = seconds < 0 ? 0 : seconds;
}

void WebRequest::SetLowSpeedLimit(long bytesPerSecond, int seconds) {
  impl_->RequireNotSent("SetLowSpeedLimit");
  impl_->lowSpeedBytes = bytesPerSecond < 0 ? 0 : bytesPerSecond;
  impl_->lowSpeedSeconds = seconds < 0 ? 0 : seconds;
}

void WebRequest::SetMaxRedirects(int count) {
  impl_->RequireNotSent("SetMaxRedirects");
  impl_->maxRedirects = count < 0 ? 0 : count;
}

void WebRequest::SetExtraCaFile(std::string path) {
  impl_->RequireNotSent("SetExtraCaFile");
  impl_->extraCaFile = std::move(path);
}

// Beyond the throw for a second call, failures are reported through result and error, so the
// request may already be done when this returns.
void WebRequest::Send() {
  Impl& r = *impl_;
  if (r.sent) throw std::logic_error("WebRequest::Send: request already sent");
  // Set before the checks below, so a request refused by them also counts as sent and cannot be
  // started again.
  r.sent = true;
  if (!StartsWithNoCase(r.url, "http://") && !StartsWithNoCase(r.url, "https://")) {
    r.Finish(WebRequestResult::ConnectionError, "Only http and https URLs are allowed");
    return;
  }
  // Files come before any network work: a missing upload file or an unwritable target ends the
  // request without contacting the server.
  if (!r.OpenFiles()) return;
  GlobalInitOnce();
  r.multi = curl_multi_init();
  r.easy = curl_easy_init();
  if (!r.multi || !r.easy) {
    r.Finish(WebRequestResult::ConnectionError, "Cannot create the transfer");
    return;
  }
  CURL* e = r.easy;
  curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
  // Only web schemes: a URL built from a stored host must never reach file:// or other handlers,
  // and a redirect may only lead to https (never down to plain http).
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  // With a limit of 0 the redirect reply is itself the result: a 302 is below 400 and so ends as
  // Success.
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, r.maxRedirects > 0 ? 1L : 0L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(r.maxRedirects));
  // Keeps libcurl from using signals for its timeouts, which would disturb other threads of the
  // process.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, r.curlError);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::Write);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &r);
  // Progress callbacks are off by default, and without this line Progress would never run.
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Impl::Progress);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, &r);
  curl_easy_setopt(e, CURLOPT_TIMEOUT, static_cast<long>(r.timeoutSeconds));
  // Passing 0 selects libcurl's built-in connection limit, not an endless wait.
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, static_cast<long>(r.connectTimeoutSeconds));
  // Both values are needed: a speed without a duration, or the reverse, leaves the check off.
  if (r.lowSpeedBytes > 0 && r.lowSpeedSeconds > 0) {
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, r.lowSpeedBytes);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(r.lowSpeedSeconds));
  }
  if (!r.extraCaFile.empty()) {
    curl_easy_setopt(e, CURLOPT_SSL_CTX_FUNCTION, &Impl::AddCertificates);
    curl_easy_setopt(e, CURLOPT_SSL_CTX_DATA, &r);
  }
  r.SetBody(e);
  // No "Expect: 100-continue" round trip: servers need not support it.
  r.headerList = curl_slist_append(r.headerList, "Expect:");
  for (const auto& [name, value] : r.headers) {
    r.headerList = curl_slist_append(r.headerList, (name + ": " + value).c_str());
  }
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, r.headerList);
  if (curl_multi_add_handle(r.multi, e) != CURLM_OK) {
    r.Finish(WebRequestResult::ConnectionError, "Cannot start the transfer");
    return;
  }
  // Gets the connection going now instead of at the caller's next poll; a quick failure may finish
  // the request here.
  Poll();
}

// One step of the transfer. It hands control to libcurl, which runs the callbacks on this thread,
// then looks for the end message. Calling it again after the end just returns true.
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
    // Copied out because the message belongs to the multi handle, which Finish destroys.
    const CURLcode code = message->data.result;
    curl_easy_getinfo(r.easy, CURLINFO_RESPONSE_CODE, &r.responseCode);
    // An HTTP error status is still a completed transfer to libcurl, so 404 arrives here as
    // CURLE_OK with its body kept in text.
    if (code == CURLE_OK) {
      if (r.responseCode >= 400) {
        r.Finish(WebRequestResult::ProtocolError, "HTTP/1.1 " + std::to_string(r.responseCode));
      } else {
        r.Finish(WebRequestResult::Success, std::string());
      }
    } else if (r.tooLarge) {
      // An oversized reply and a failed file write both reach libcurl as the same write error, so
      // the flags set in the callbacks are checked before the code.
      r.Finish(WebRequestResult::DataProcessingError, "Reply larger than the request's limit");
    } else if (r.readFailed) {
      r.Finish(WebRequestResult::DataProcessingError, "Cannot read the upload file to its end");
    } else if (r.writeFailed) {
      r.Finish(WebRequestResult::DataProcessingError, "Cannot write the download file " + r.partPath);
    } else if (code == CURLE_UNSUPPORTED_PROTOCOL || code == CURLE_TOO_MANY_REDIRECTS) {
      // The address itself was checked at Send, so this is a redirect the request refused.
      r.Finish(WebRequestResult::ConnectionError,
               code == CURLE_TOO_MANY_REDIRECTS ? "Too many redirects" : "Redirect to a non-https address refused");
    } else {
      // The buffer usually holds more detail, such as the host that could not be reached; the
      // general text for the code stands in when libcurl left it empty.
      std::string text = r.curlError[0] != '\0' ? std::string(r.curlError) : curl_easy_strerror(code);
      r.Finish(WebRequestResult::ConnectionError, std::move(text));
    }
    // Must leave the loop here, since Finish has set r.multi to null and freed the message queue.
    return true;
  }
  return false;
}

IEnumerator WebRequest::SendRoutine() {
  // A request that ends during Send, or had ended before, makes the first Poll return true, so the
  // routine finishes without yielding a frame.
  if (!impl_->sent) Send();
  while (!Poll()) co_yield nullptr;
}

void WebRequest::Abort() {
  if (impl_->done) return;
  // Matters for a request not yet sent: a later Send throws instead of reviving an aborted
  // request.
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
