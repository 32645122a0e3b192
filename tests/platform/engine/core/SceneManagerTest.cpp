/*
 * Exercises scene changes from the caller's side: which objects survive a load, in what order the
 * handlers run, and when an asynchronous load takes effect. Handlers, load hooks and scene
 * builders are registered in state shared by the whole process, and many of them capture a test's
 * local variables by reference. The fixture therefore resets that state around each test.
 * Synchronous loads finish inside LoadScene, while the asynchronous one needs the test to step
 * PlayerLoop frame by frame.
 */
#include "platform/engine/core/SceneManager.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/base/LogCapture.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/RuntimeInitializeOnLoad.h"
#include "platform/engine/core/Scene.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/runtime/PlayerLoop.h"

namespace engine {
namespace {

class SceneManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { SceneManager::Reset(); }
  void TearDown() override {
    PlayerLoop::Reset();
    SceneManager::Reset();
    // The hooks capture vectors local to a finished test, so none may stay registered for a later
    // Run to call.
    RuntimeInitializeOnLoad::Clear();
  }
};

TEST_F(SceneManagerTest, LoadingASceneKeepsMarkedRootsAndGivesANewHandle) {
  const LoadedScene first = SceneManager::GetActiveScene();
  EXPECT_TRUE(first.IsValid());
  EXPECT_EQ(first.name(), "Main");

  Ref<GameObject> kept = GameObject::Create("kept");
  Ref<GameObject> keptChild = GameObject::Create("child");
  // Only a root can be kept or dropped as a whole, which is why the child is put under it before
  // the marking below.
  keptChild->transform()->SetParent(kept->transform());
  Ref<GameObject> dropped = GameObject::Create("dropped");
  // Marking through a child's component keeps the whole root.
  Object::DontDestroyOnLoad(keptChild->transform());

  std::vector<std::string> events;
  bool droppedGoneAtUnload = false;
  SceneManager::AddSceneUnloaded([&](const LoadedScene& s) {
    events.push_back("unloaded " + s.name() + " " + std::to_string(s.handle()));
    // Sampled inside the handler, because a check after LoadScene could not tell whether the
    // object went before or after the unload event.
    droppedGoneAtUnload = !dropped;
  });
  SceneManager::AddSceneLoaded([&](const LoadedScene& s) { events.push_back("loaded " + s.name()); });

  SceneManager::LoadScene("Main");
  const LoadedScene second = SceneManager::GetActiveScene();
  EXPECT_EQ(second.name(), "Main");
  EXPECT_FALSE(second == first);  // same name, another loading
  EXPECT_TRUE(kept);
  EXPECT_TRUE(keptChild);
  EXPECT_FALSE(dropped);
  EXPECT_TRUE(droppedGoneAtUnload);
  EXPECT_TRUE(SceneManager::IsKeptAcrossLoads(kept));
  // The unload event comes first and carries the handle of the scene being left, not that of the
  // new one with the same name.
  EXPECT_EQ(events, (std::vector<std::string>{"unloaded Main " + std::to_string(first.handle()), "loaded Main"}));
}

TEST_F(SceneManagerTest, HandlersMayRemoveThemselvesAndAThrowingHandlerDoesNotStopTheOthers) {
  LogCapture log;
  int calls = 0;
  int selfId = 0;
  // The id is known only after the call returns, so the lambda captures selfId by reference and
  // reads it when it runs.
  selfId = SceneManager::AddSceneUnloaded([&](const LoadedScene&) {
    ++calls;
    SceneManager::RemoveSceneUnloaded(selfId);
  });
  SceneManager::AddSceneUnloaded([](const LoadedScene&) { throw std::runtime_error("handler failed"); });
  int later = 0;
  SceneManager::AddSceneUnloaded([&](const LoadedScene&) { ++later; });

  SceneManager::LoadScene("A");
  SceneManager::LoadScene("B");
  // Of the two loads, the first handler sees only the first, having removed itself during it. The
  // last handler sees both, and the throwing one logs an exception each time. Three handlers less
  // the removed one leave two.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(later, 2);
  EXPECT_EQ(log.Count(LogType::Exception), 2u);
  EXPECT_EQ(SceneManager::SceneUnloadedHandlerCount(), 2);
}

TEST_F(SceneManagerTest, LoadHooksRunPerStageInOrderAndReRegisteringReplaces) {
  LogCapture log;
  std::vector<std::string> ran;
  RuntimeInitializeOnLoad::Register(RuntimeInitializeLoadType::AfterSceneLoad, "b", [&] { ran.push_back("b"); });
  RuntimeInitializeOnLoad::Register(RuntimeInitializeLoadType::BeforeSceneLoad, "a", [&] { ran.push_back("a1"); });
  // Same stage and same name as the line before, so a2 takes the place of a1 and a1 must not run.
  RuntimeInitializeOnLoad::Register(RuntimeInitializeLoadType::BeforeSceneLoad, "a", [&] { ran.push_back("a2"); });
  RuntimeInitializeOnLoad::Register(RuntimeInitializeLoadType::BeforeSceneLoad, "c", [] { throw std::runtime_error("x"); });
  RuntimeInitializeOnLoad::Register(RuntimeInitializeLoadType::BeforeSceneLoad, "d", [&] { ran.push_back("d"); });

  RuntimeInitializeOnLoad::Run(RuntimeInitializeLoadType::BeforeSceneLoad);
  // The hook c throws between a and d, and d still runs. The hook b belongs to the other stage and
  // has to wait for its own Run.
  EXPECT_EQ(ran, (std::vector<std::string>{"a2", "d"}));
  EXPECT_EQ(log.Count(LogType::Exception), 1u);
  RuntimeInitializeOnLoad::Run(RuntimeInitializeLoadType::AfterSceneLoad);
  EXPECT_EQ(ran.back(), "b");
  EXPECT_TRUE(RuntimeInitializeOnLoad::IsRegistered("c"));
  RuntimeInitializeOnLoad::Unregister("c");
  EXPECT_FALSE(RuntimeInitializeOnLoad::IsRegistered("c"));
}

TEST_F(SceneManagerTest, AnAsynchronousLoadCompletesTwoFramesLaterAndRunsTheSceneBuilder) {
  std::vector<std::string> built;
  SceneManager::RegisterSceneBuilder("Setup", [&built](const LoadedScene& scene) {
    built.push_back(scene.name());
    GameObject::Create("setup-ui");
  });
  Ref<GameObject> old = GameObject::Create("old");
  const std::shared_ptr<AsyncOperation> load = SceneManager::LoadSceneAsync("Setup");
  EXPECT_FALSE(load->isDone());
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "Main");
  PlayerLoop::RunFrame(1.0 / 60);
  EXPECT_FALSE(load->isDone());
  // After the first frame the load reports 0.9 but has not switched scenes: the old object is
  // still there. The second frame completes it.
  EXPECT_FLOAT_EQ(load->progress(), 0.9f);
  EXPECT_TRUE(static_cast<bool>(old));
  PlayerLoop::RunFrame(1.0 / 60);
  EXPECT_TRUE(load->isDone());
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "Setup");
  EXPECT_FALSE(static_cast<bool>(old));
  EXPECT_EQ(built, std::vector<std::string>{"Setup"});
  // An ASSERT, since the next line indexes the first root. A single root shows that the old one
  // went and that the builder ran once.
  ASSERT_EQ(Scene::GetRootGameObjects().size(), 1u);
  EXPECT_EQ(Scene::GetRootGameObjects()[0]->name(), "setup-ui");
  // A plain load of the same name builds it too; an unregistered name builds nothing.
  SceneManager::LoadScene("Setup");
  EXPECT_EQ(built.size(), 2u);
  // Registering a null builder removes the earlier one, so the load below leaves the count at 2.
  SceneManager::RegisterSceneBuilder("Setup", nullptr);
  EXPECT_FALSE(SceneManager::HasSceneBuilder("Setup"));
  SceneManager::LoadScene("Setup");
  EXPECT_EQ(built.size(), 2u);
}

}  // namespace
}  // namespace engine
