// The errors of the OSC client and streamer: a refused argument (which one: the host, the port or
// another), a socket failure with the system's error number, and an encoder overflow. The
// streamer's failure report tells them apart by kind and by condition (see OscStreamer).
#pragma once

#include <string>
#include <utility>

#include "app/foundation/Errors.h"

namespace appweave {

// An argument refused by the client; ParamName is "host", "port" or another name.
class OscArgumentError : public AppError {
 public:
  OscArgumentError(std::string paramName, const std::string& message)
      : AppError(message), ParamName(std::move(paramName)) {}
  std::string ParamName;
};

// An argument outside its range (a port, a bundle limit).
class OscOutOfRangeError : public OscArgumentError {
 public:
  using OscArgumentError::OscArgumentError;
};

// A failed socket call; Code is the system's error number (errno).
class OscSocketError : public AppError {
 public:
  OscSocketError(int code, const std::string& message) : AppError(message), Code(code) {}
  int Code;
};

// A message grew past what one buffer may hold.
class OscOverflowError : public AppError {
 public:
  using AppError::AppError;
};

// A request of a kind that this code does not serve.
class OscNotSupportedError : public AppError {
 public:
  using AppError::AppError;
};

}  // namespace appweave
