#pragma once
// Facts about the machine, read from the operating system. Any thread.

#include <string>

namespace engine {

class SystemInfo {
 public:
  SystemInfo() = delete;

  // The host name; "" when unknown.
  static std::string deviceName();
  // Operating system name, release and machine, e.g. "Linux 6.1.0-13-amd64 x86_64".
  static std::string operatingSystem();
  // Logical processors; at least 1.
  static int processorCount();
  // Physical memory in megabytes; 0 when unknown.
  static int systemMemorySize();
};

}  // namespace engine
