#pragma once
// The active scene as the application sees it: its name and a handle that tells one loading of a
// scene from another, scene changes, and the objects that survive them. Main thread only.
//
// There is always one active scene (at start-up "Main", handle 1). LoadScene ends it: every root
// object that was not marked with Object::DontDestroyOnLoad is destroyed at once, sceneUnloaded
// runs with the old scene, then the new scene (a new handle, even for the same name) becomes
// active and sceneLoaded runs with it. Handlers run in the order they were added; a handler may
// add or remove handlers (its own included) while it runs: removed ones are not called, added ones
// wait for the next event. An exception thrown by a handler is logged and the others still run.
//
// A scene may have a builder registered under its name: every load of that name runs it once the
// new scene is active, before sceneLoaded, so that a scene is made of code the way a scene file
// would fill it. LoadSceneAsync loads over later frames: the frame after the request stages it
// (progress 0.9), the next one makes the change; the operation is then done, and a routine that
// yielded it resumes in that frame (unless the load ended its host).

#include <functional>
#include <memory>
#include <string>

#include "platform/engine/core/AsyncOperation.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/core/Ref.h"

namespace engine {

// One loading of a scene. Two values are the same scene when their handles are equal.
class LoadedScene {
 public:
  LoadedScene() = default;
  LoadedScene(int handle, std::string name) : handle_(handle), name_(std::move(name)) {}

  int handle() const { return handle_; }
  const std::string& name() const { return name_; }
  // True for a scene that was loaded (handle > 0).
  bool IsValid() const { return handle_ > 0; }

  friend bool operator==(const LoadedScene& a, const LoadedScene& b) { return a.handle_ == b.handle_; }

 private:
  int handle_ = 0;
  std::string name_;
};

class SceneManager {
 public:
  SceneManager() = delete;

  using SceneHandler = std::function<void(const LoadedScene& scene)>;

  static LoadedScene GetActiveScene();
  // Unloads the active scene and makes a new one named name active (see above).
  static void LoadScene(const std::string& name);

  enum class LoadSceneMode { Single };
  using SceneBuilder = std::function<void(const LoadedScene& scene)>;
  // Starts loading the scene named name; it replaces the active scene (single mode) two frames on.
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name,
                                                        LoadSceneMode mode = LoadSceneMode::Single);
  // Advances the asynchronous loads requested in earlier frames (the player loop runs it at the
  // start of every frame).
  static void UpdateAsyncLoads();
  // Drops the loads not yet made (their operations never complete).
  static void ClearAsyncLoads();
  // The builder of the scene named name (replacing an earlier one); an empty builder removes it.
  static void RegisterSceneBuilder(const std::string& name, SceneBuilder builder);
  static bool HasSceneBuilder(const std::string& name);

  // sceneUnloaded: runs after a scene's objects are gone. Returns an id (> 0) for removal.
  static int AddSceneUnloaded(SceneHandler handler);
  static void RemoveSceneUnloaded(int id);
  // sceneLoaded: runs once a new scene is active.
  static int AddSceneLoaded(SceneHandler handler);
  static void RemoveSceneLoaded(int id);
  static int SceneUnloadedHandlerCount();

  // Whether the root of object's game object is kept across scene loads.
  static bool IsKeptAcrossLoads(const Ref<Object>& object);

  // Back to the start-up scene; handlers and marks removed (tests).
  static void Reset();
};

}  // namespace engine
