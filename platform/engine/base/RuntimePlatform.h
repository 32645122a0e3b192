#pragma once
// The engine's platform values (only those the application tells apart).

namespace engine {

enum class RuntimePlatform : int {
  OSXEditor = 0,
  OSXPlayer = 1,
  WindowsPlayer = 2,
  WindowsEditor = 7,
  LinuxPlayer = 13,
  LinuxEditor = 16,
};

}  // namespace engine
