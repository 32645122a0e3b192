#include "app/bridges/OscReceiver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <string>

#include "app/bridges/OscErrors.h"
#include "platform/engine/base/Debug.h"

namespace appweave {
namespace {

// liblo reports creation errors through a plain callback; the constructor reads what the
// callback of its own thread left.
thread_local int lastErrorNumber = 0;
thread_local std::string lastErrorText;

void OnLiblError(int number, const char* message, const char*) {
  lastErrorNumber = number;
  lastErrorText = message ? message : "";
}

// liblo reports any port it cannot bind as "cannot find free port", without the system's reason;
// the same bind on a plain socket gives it ("Address already in use" when another program holds
// the port). False when that bind succeeds (the port came free meanwhile).
bool SystemBindFailure(std::int32_t port, int& code) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  const bool failed = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0;
  code = errno;
  ::close(fd);
  return failed;
}

}  // namespace

bool OscArguments::TagsAre(std::string_view tags) const {
  if (static_cast<std::size_t>(argc_) != tags.size()) return false;
  return std::string_view(types_ ? types_ : "") == tags;
}

OscReceiver::OscReceiver(std::int32_t port) {
  lastErrorNumber = 0;
  lastErrorText.clear();
  const std::string portText = std::to_string(port);
  thread_ = lo_server_thread_new(port == 0 ? nullptr : portText.c_str(), OnLiblError);
  if (!thread_) {
    int code = 0;
    if (port != 0 && SystemBindFailure(port, code)) throw OscSocketError(code, std::strerror(code));
    // Otherwise liblo's own number and text of the failed call, as its callback left them.
    code = lastErrorNumber != 0 ? lastErrorNumber : EADDRINUSE;
    throw OscSocketError(code, lastErrorText.empty() ? std::string(std::strerror(code)) : lastErrorText);
  }
}

OscReceiver::~OscReceiver() {
  if (thread_) {
    lo_server_thread_stop(thread_);
    lo_server_thread_free(thread_);
  }
  thread_ = nullptr;
}

void OscReceiver::AddMethod(std::string address, Handler handler) {
  auto method = std::make_unique<Method>(Method{this, std::move(address), std::move(handler)});
  lo_server_thread_add_method(thread_, method->Address.c_str(), nullptr, &OscReceiver::Dispatch, method.get());
  methods_.push_back(std::move(method));
}

void OscReceiver::Start() { lo_server_thread_start(thread_); }

std::int32_t OscReceiver::Port() const { return thread_ ? lo_server_thread_get_port(thread_) : 0; }

int OscReceiver::Dispatch(const char*, const char* types, lo_arg** argv, int argc, lo_message message, void* userData) {
  auto* method = static_cast<Method*>(userData);
  try {
    OscSource source;
    if (lo_address from = lo_message_get_source(message)) {
      const char* host = lo_address_get_hostname(from);
      if (host) {
        source.Host = host;
        in_addr parsed{};
        if (inet_pton(AF_INET, host, &parsed) == 1) source.Address = ntohl(parsed.s_addr);
      }
    }
    method->Callback(OscArguments(types, argv, argc), source);
  } catch (const std::exception& error) {
    engine::Debug::LogException(error);
  } catch (...) {
    engine::Debug::LogError("OSC input: a handler failed with an unknown error");
  }
  return 0;  // handled: no further method sees it
}

}  // namespace appweave
