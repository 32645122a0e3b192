// `OscReceiver`: the receiving OSC server of the remote-control input, over liblo's server
// thread. It binds a UDP port (0 = an ephemeral one), decodes each datagram on its own thread
// and calls the handler registered for the message's address with a read-only view of the
// arguments and the sender's IPv4 address. Handlers are registered without a type-tag filter, so
// each checks the tags itself; an exception a handler throws is caught here and written to the
// engine log (none reaches liblo). Destruction stops and joins the thread before the handlers go.
#pragma once

#include <lo/lo.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace appweave {

// The arguments of one received message.
class OscArguments {
 public:
  OscArguments(const char* types, lo_arg** argv, int argc) : types_(types), argv_(argv), argc_(argc) {}
  std::int32_t Count() const { return argc_; }
  char Tag(std::int32_t i) const { return types_[i]; }
  // True when the type tags are exactly tags (",iif" form without the comma).
  bool TagsAre(std::string_view tags) const;
  // liblo's argument pointers are only 4-byte aligned: the values are copied out, never read
  // through the 8-byte union.
  std::int32_t Int(std::int32_t i) const { return Read<std::int32_t>(i); }
  float Float(std::int32_t i) const { return Read<float>(i); }
  std::string_view String(std::int32_t i) const { return reinterpret_cast<const char*>(argv_[i]); }

 private:
  template <class T>
  T Read(std::int32_t i) const {
    T value;
    std::memcpy(&value, reinterpret_cast<const void*>(argv_[i]), sizeof value);
    return value;
  }

  const char* types_;
  lo_arg** argv_;
  std::int32_t argc_;
};

// The sender of a message: its IPv4 address in host byte order (0 when unknown).
struct OscSource {
  std::uint32_t Address = 0;
  std::string Host;  // dotted text
};

class OscReceiver {
 public:
  using Handler = std::function<void(const OscArguments&, const OscSource&)>;

  // Binds port (0: any free one). Throws OscSocketError with the system's text when the port
  // cannot be bound.
  explicit OscReceiver(std::int32_t port);
  ~OscReceiver();
  OscReceiver(const OscReceiver&) = delete;
  OscReceiver& operator=(const OscReceiver&) = delete;

  // Registers a handler before Start (registration order is dispatch order for equal paths).
  void AddMethod(std::string address, Handler handler);
  // Starts the receiving thread.
  void Start();
  std::int32_t Port() const;

 private:
  struct Method {
    OscReceiver* Owner;
    std::string Address;
    Handler Callback;
  };
  static int Dispatch(const char* path, const char* types, lo_arg** argv, int argc, lo_message message, void* userData);

  lo_server_thread thread_ = nullptr;
  std::vector<std::unique_ptr<Method>> methods_;
};

}  // namespace appweave
