// Errors raised by the tracking intake: malformed data from the link or a datagram, and I/O
// failures of the recorders.
#pragma once

#include <stdexcept>
#include <string>

namespace appweave {

class LinkInvalidDataError : public std::runtime_error {
 public:
  explicit LinkInvalidDataError(const std::string& what) : std::runtime_error(what) {}
};

class LinkIoError : public std::runtime_error {
 public:
  explicit LinkIoError(const std::string& what) : std::runtime_error(what) {}
};

class LinkArgumentError : public std::invalid_argument {
 public:
  explicit LinkArgumentError(const std::string& what) : std::invalid_argument(what) {}
};

}  // namespace appweave
