#pragma once
// Functions the player runs once when the application loads, around the loading of the first
// scene (the engine's load-time initialisation hooks). Libraries register theirs from an explicit
// start-up call (static libraries drop unreferenced registration objects, so nothing registers
// itself behind the player's back); the player runs each stage once. Main thread only.
//
// Hooks of one stage run in registration order. Registering a name again replaces its function
// in place (start-up code may run twice). An exception thrown by a hook is logged and the next
// hook runs.

#include <functional>
#include <string>

namespace engine {

enum class RuntimeInitializeLoadType {
  BeforeSceneLoad,  // before the first scene's objects exist
  AfterSceneLoad,   // once the first scene is loaded
};

class RuntimeInitializeOnLoad {
 public:
  RuntimeInitializeOnLoad() = delete;

  static void Register(RuntimeInitializeLoadType stage, std::string name, std::function<void()> hook);
  static void Unregister(const std::string& name);
  static bool IsRegistered(const std::string& name);
  // Runs the hooks of stage.
  static void Run(RuntimeInitializeLoadType stage);
  // Removes every hook (tests).
  static void Clear();
};

}  // namespace engine
