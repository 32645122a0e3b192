#pragma once

// Tells the engine's platform values apart. Callers pass engine::Application::platform().

#include "platform/engine/base/RuntimePlatform.h"

namespace appweave {

class PlatformUtil {
 public:
  PlatformUtil() = delete;

  // Windows player (2) or Windows editor (7).
  static constexpr bool IsWindowsPlatform(engine::RuntimePlatform platform) {
    return platform == engine::RuntimePlatform::WindowsPlayer ||
           platform == engine::RuntimePlatform::WindowsEditor;
  }
  // Linux player (13) or Linux editor (16).
  static constexpr bool IsLinuxPlatform(engine::RuntimePlatform platform) {
    return platform == engine::RuntimePlatform::LinuxPlayer ||
           platform == engine::RuntimePlatform::LinuxEditor;
  }
  // macOS editor (0) or macOS player (1).
  static constexpr bool IsMacPlatform(engine::RuntimePlatform platform) {
    return platform == engine::RuntimePlatform::OSXEditor ||
           platform == engine::RuntimePlatform::OSXPlayer;
  }
};

}  // namespace appweave
