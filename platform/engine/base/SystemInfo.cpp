/*
 * Answers queries about the host through POSIX calls and the standard library, with a fallback
 * value when a query fails, and keeps one settable graphics flag.
 */
#include "platform/engine/base/SystemInfo.h"

#include <atomic>

#include <sys/utsname.h>
#include <unistd.h>

#include <thread>

namespace engine {

std::string SystemInfo::deviceName() {
  // Zero-filled and passed one byte short, so the name stays terminated even if gethostname
  // truncates it.
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return std::string();
  return std::string(name);
}

std::string SystemInfo::operatingSystem() {
  struct utsname info {};
  if (::uname(&info) != 0) return "Linux";
  return std::string(info.sysname) + " " + info.release + " " + info.machine;
}

int SystemInfo::processorCount() {
  const unsigned n = std::thread::hardware_concurrency();
  // hardware_concurrency may return 0 when the count is unknown.
  return n > 0 ? static_cast<int>(n) : 1;
}

int SystemInfo::systemMemorySize() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  // Multiplies in long long before dividing: 4194304 pages of 4096 bytes give 16384 megabytes.
  const long long megabytes =
      static_cast<long long>(pages) * static_cast<long long>(pageSize) / (1024LL * 1024LL);
  return megabytes > 0x7fffffffLL ? 0x7fffffff : static_cast<int>(megabytes);
}

namespace {
// The device convention switch; atomic because SystemInfo is usable from any thread.
std::atomic<bool> gUVStartsAtTop{false};
}  // namespace

// Relaxed order is enough because the flag does not publish other data.
bool SystemInfo::graphicsUVStartsAtTop() { return gUVStartsAtTop.load(std::memory_order_relaxed); }

void SystemInfo::SetGraphicsUVStartsAtTop(bool value) { gUVStartsAtTop.store(value, std::memory_order_relaxed); }

}  // namespace engine
