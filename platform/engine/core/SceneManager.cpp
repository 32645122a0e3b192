/*
 * Holds the active scene, its event handlers, builders, kept objects and queued loads in one
 * SceneState, and carries out scene changes. LoadScene does a whole change in one call: destroy,
 * report the old scene, switch, build, report the new one. LoadSceneAsync merely queues a request;
 * UpdateAsyncLoads must run once per frame to move it along, and it ends in the same LoadScene.
 */
#include "platform/engine/core/SceneManager.h"

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

#include "platform/engine/base/Debug.h"
#include "platform/engine/base/Time.h"
#include "platform/engine/core/Component.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Scene.h"
#include "platform/engine/core/Transform.h"

namespace engine {
namespace {

constexpr const char* kStartSceneName = "Main";

struct HandlerList {
  std::vector<std::pair<int, SceneManager::SceneHandler>> handlers;

  void Raise(const LoadedScene& scene) {
    // Ids taken first: handlers added while raising wait for the next event, removed ones are
    // skipped because they are looked up again before each call.
    std::vector<int> ids;
    ids.reserve(handlers.size());
    for (const auto& entry : handlers) ids.push_back(entry.first);
    for (int id : ids) {
      const auto it = std::find_if(handlers.begin(), handlers.end(),
                                   [id](const auto& entry) { return entry.first == id; });
      if (it == handlers.end()) continue;
      SceneManager::SceneHandler handler = it->second;  // the handler may remove itself
      try {
        handler(scene);
      } catch (const std::exception& e) {
        Debug::LogException(e);
      } catch (...) {
        Debug::LogException(std::current_exception());
      }
    }
  }
  void Remove(int id) {
    std::erase_if(handlers, [id](const auto& entry) { return entry.first == id; });
  }
};

struct SceneState {
  LoadedScene active{1, kStartSceneName};
  // The start-up scene holds handle 1, so the first load gets 2.
  int nextHandle = 2;
  // One counter serves both handler lists, so an id from one list matches nothing in the other.
  int nextHandlerId = 1;
  HandlerList unloaded;
  HandlerList loaded;
  // Root objects kept across loads; compared by identity, dead entries ignored.
  std::vector<std::weak_ptr<Object>> kept;
  std::vector<std::pair<std::string, SceneManager::SceneBuilder>> builders;
  struct PendingLoad {
    std::string name;
    std::shared_ptr<AsyncOperation> operation;
    int requestedFrame = 0;
  };
  std::vector<PendingLoad> pending;
};

SceneState& State() {
  static SceneState state;
  return state;
}

// The root game object of object (a game object or a component); missing when there is none.
Ref<GameObject> RootOf(const Ref<Object>& object) {
  Ref<GameObject> go = DynamicRefCast<GameObject>(object);
  if (!go) {
    const Ref<Component> component = DynamicRefCast<Component>(object);
    if (component) go = component->gameObject();
  }
  if (!go) return Ref<GameObject>();
  Ref<Transform> root = go->transform();
  while (root->parent()) root = root->parent();
  return root->gameObject();
}

// lock gives null for an object that is gone, so a new object at a reused address cannot inherit
// an old mark.
bool IsKept(const GameObject* root) {
  for (const auto& weak : State().kept) {
    const auto kept = weak.lock();
    if (kept && kept.get() == root) return true;
  }
  return false;
}

}  // namespace

// The mark goes on the root as it is now, not on target itself. If target later moves under an
// unmarked root, it is destroyed with that root at the next load. Marking the same root again adds
// no second entry.
void Object::DontDestroyOnLoad(const Ref<Object>& target) {
  const Ref<GameObject> root = RootOf(target);
  if (!root) {
    Debug::LogWarning("DontDestroyOnLoad: the object is missing or has no game object");
    return;
  }
  if (IsKept(root.get())) return;
  State().kept.push_back(std::weak_ptr<Object>(root.shared()));
}

bool SceneManager::IsKeptAcrossLoads(const Ref<Object>& object) {
  const Ref<GameObject> root = RootOf(object);
  return root && IsKept(root.get());
}

LoadedScene SceneManager::GetActiveScene() { return State().active; }

void SceneManager::LoadScene(const std::string& name) {
  SceneState& s = State();
  // A copy, because s.active is overwritten below while the unload handlers still need the scene
  // that ended.
  const LoadedScene old = s.active;
  for (const Ref<GameObject>& root : Scene::GetRootGameObjects()) {
    // DestroyImmediate, not a deferred destroy, so that the old objects are gone before the unload
    // handlers and the builder run.
    if (!IsKept(root.get())) Object::DestroyImmediate(root);
  }
  // Drops marks whose object has been freed or destroyed, so the list does not grow from load to
  // load.
  std::erase_if(s.kept, [](const std::weak_ptr<Object>& weak) {
    const auto kept = weak.lock();
    return !kept || kept->IsDestroyed();
  });
  s.unloaded.Raise(old);
  s.active = LoadedScene(s.nextHandle++, name);
  const auto builder = std::find_if(s.builders.begin(), s.builders.end(),
                                    [&name](const auto& entry) { return entry.first == name; });
  // A name without a builder is no error: the scene becomes active holding just the kept objects
  // and whatever handlers create. When a builder throws a std::exception, it is logged, what it
  // made so far stays, and sceneLoaded still runs.
  if (builder != s.builders.end()) {
    const SceneBuilder build = builder->second;  // the builder may register others
    try {
      build(s.active);
    } catch (const std::exception& e) {
      Debug::LogException(e);
    }
  }
  s.loaded.Raise(s.active);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
  (void)mode;  // single is the only mode: the load replaces the active scene
  auto operation = std::make_shared<AsyncOperation>();
  State().pending.push_back({name, operation, Time::frameCount()});
  return operation;
}

void SceneManager::UpdateAsyncLoads() {
  SceneState& s = State();
  if (s.pending.empty()) return;
  const int frame = Time::frameCount();
  // Taken out first: a scene's builder may request further loads, which wait for later frames.
  std::vector<SceneState::PendingLoad> due;
  for (auto it = s.pending.begin(); it != s.pending.end();) {
    // For a request made in frame 10, an update in frame 10 leaves it alone, the one in frame 11
    // sets progress to 0.9, and the one in frame 12 finds 0.9 and makes it due. A second update
    // within frame 11 would load it a frame early.
    if (it->requestedFrame >= frame) {
      ++it;
    } else if (it->operation->progress() < 0.9f) {
      it->operation->SetProgress(0.9f);
      ++it;
    } else {
      due.push_back(std::move(*it));
      it = s.pending.erase(it);
    }
  }
  // Loads due together run in the order requested, each replacing the one before, so the last
  // stays active. Each operation completes after its own scene is in place.
  for (SceneState::PendingLoad& load : due) {
    LoadScene(load.name);
    load.operation->Complete();
  }
}

void SceneManager::ClearAsyncLoads() { State().pending.clear(); }

void SceneManager::RegisterSceneBuilder(const std::string& name, SceneBuilder builder) {
  auto& builders = State().builders;
  // Removing first makes both cases work: a new builder replaces the old one, and an empty one
  // leaves the name without any.
  std::erase_if(builders, [&name](const auto& entry) { return entry.first == name; });
  if (builder) builders.emplace_back(name, std::move(builder));
}

bool SceneManager::HasSceneBuilder(const std::string& name) {
  const auto& builders = State().builders;
  return std::any_of(builders.begin(), builders.end(), [&name](const auto& entry) { return entry.first == name; });
}

int SceneManager::AddSceneUnloaded(SceneHandler handler) {
  const int id = State().nextHandlerId++;
  State().unloaded.handlers.emplace_back(id, std::move(handler));
  return id;
}
void SceneManager::RemoveSceneUnloaded(int id) { State().unloaded.Remove(id); }
int SceneManager::AddSceneLoaded(SceneHandler handler) {
  const int id = State().nextHandlerId++;
  State().loaded.handlers.emplace_back(id, std::move(handler));
  return id;
}
void SceneManager::RemoveSceneLoaded(int id) { State().loaded.Remove(id); }
int SceneManager::SceneUnloadedHandlerCount() {
  return static_cast<int>(State().unloaded.handlers.size());
}

// Also drops builders and queued loads, but destroys no objects. Ids start at 1 again, so an id
// obtained earlier must not be used for removal afterwards: it may now belong to another handler.
void SceneManager::Reset() { State() = SceneState{}; }

}  // namespace engine
