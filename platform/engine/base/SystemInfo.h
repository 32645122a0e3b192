#pragma once
// Facts about the machine, read from the operating system. Any thread.
//
// graphicsUVStartsAtTop describes the graphics device the renderer imitates: false (the
// default) is GL-like, true is a device whose render targets start at the top (NDC y = +1 lands
// on row 0 and GL::GetGPUProjectionMatrix flips y for render textures). Tests set it to run the
// same drawing under both conventions; the renderer's header tells what changes.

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
  // This machine's identifier for this application: 40 lower-case hex digits of a keyed hash of
  // the system's machine id (/etc/machine-id), so it is stable across runs but cannot be traced
  // back to the machine id or matched with other programs' identifiers. Where no machine id can
  // be read, the host name stands in for it.
  static std::string deviceUniqueIdentifier();

  static bool graphicsUVStartsAtTop();
  static void SetGraphicsUVStartsAtTop(bool value);
};

}  // namespace engine
