/*
 * Pins down when a destroyed object stops existing for the code that still holds references to it.
 * The tests destroy objects at once or through the frame loop, then look at the surviving Ref
 * handles, the exceptions and logs that their use produces, and the order of the teardown
 * callbacks. Tracked components report those callbacks through a global pointer to the running
 * fixture's event list, so the fixture must be set up before such a component is disabled or
 * destroyed. One test reads references from a second thread while the main thread destroys the
 * objects.
 */
#include "platform/engine/core/Object.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/engine/base/EngineException.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/Scene.h"
#include "platform/engine/base/LogCapture.h"
#include "platform/engine/runtime/PlayerLoop.h"

namespace engine {
namespace {

std::vector<std::string>* gEvents = nullptr;  // set by the fixture while a test runs

// The callbacks write through gEvents without a null check, so a Tracked may only be disabled or
// destroyed while the fixture has the pointer set.
struct Tracked : MonoBehaviour {
  void OnDisable() override { gEvents->push_back(name() + ":OnDisable"); }
  void OnDestroy() override { gEvents->push_back(name() + ":OnDestroy"); }
  void Update() override { ++updates; }
  int updates = 0;
};

class ObjectLifetimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PlayerLoop::Reset();
    gEvents = &events;
  }
  void TearDown() override {
    // Reset comes before the pointer is cleared, so that a Tracked callback it may set off still
    // has a list to write to.
    PlayerLoop::Reset();
    gEvents = nullptr;
  }
  std::vector<std::string> events;
};

TEST_F(ObjectLifetimeTest, DestroyedObjectsTestMissingAndUsingThemIsReported) {
  auto go = GameObject::Create("gone");
  auto tracked = go->AddComponent<Tracked>();
  Ref<Transform> transform = go->transform();
  // Never assigned, so its use gives NullReferenceException, whereas a reference whose object was
  // destroyed gives MissingReferenceException.
  Ref<GameObject> empty;

  Object::DestroyImmediate(go);

  for (const bool alive : {static_cast<bool>(go), static_cast<bool>(tracked),
                           static_cast<bool>(transform), IsAlive(go)}) {
    EXPECT_FALSE(alive);
  }
  EXPECT_TRUE(go == nullptr);
  EXPECT_TRUE(tracked == empty) << "destroyed equals none";
  EXPECT_THROW(go->name(), MissingReferenceException);
  EXPECT_THROW(transform->position(), MissingReferenceException);
  EXPECT_THROW(tracked->StartCoroutine(IEnumerator()), MissingReferenceException);
  EXPECT_THROW(empty->name(), NullReferenceException);
  EXPECT_TRUE(Scene::GetRootGameObjects().empty());

  // A behaviour that touches a destroyed object in Update: the failure is logged and the frame
  // goes on for everyone else.
  struct Toucher : MonoBehaviour {
    Ref<GameObject> target;
    void Update() override { target->SetActive(false); }
  };
  auto toucher = GameObject::Create("toucher")->AddComponent<Toucher>();
  toucher->target = go;
  auto bystander = GameObject::Create("bystander")->AddComponent<Tracked>();
  LogCapture log;
  PlayerLoop::RunFrame(0.1);
  EXPECT_EQ(log.Count(LogType::Exception), 1u);
  // The logged text must carry the destroyed object's name, although go->name() itself throws by
  // now.
  EXPECT_TRUE(log.Contains(LogType::Exception, "gone"));
  EXPECT_EQ(bystander->updates, 1);
}

TEST_F(ObjectLifetimeTest, WorkerThreadsSeeTheDestroyWithoutARace) {
  constexpr int kObjects = 64;
  std::vector<Ref<GameObject>> objects;
  for (int i = 0; i < kObjects; ++i) objects.push_back(GameObject::Create("o" + std::to_string(i)));
  // The worker owns its own copies of the references and only tests them.
  std::vector<Ref<GameObject>> workerCopies = objects;
  std::atomic<bool> start{false};
  std::atomic<int> seenMissing{0};
  std::thread worker([&] {
    while (!start.load()) std::this_thread::yield();
    std::vector<bool> missing(kObjects, false);
    int count = 0;
    // Ends only once all 64 objects have been seen missing. A destroy that never became visible
    // here would make the join below hang instead of failing an expectation.
    while (count < kObjects) {
      for (int i = 0; i < kObjects; ++i) {
        // The missing list lets each index count once, however many passes the loop makes.
        if (!missing[static_cast<size_t>(i)] && !workerCopies[static_cast<size_t>(i)]) {
          missing[static_cast<size_t>(i)] = true;
          ++count;
        }
      }
    }
    seenMissing.store(count);
  });
  start.store(true);
  for (auto& o : objects) Object::DestroyImmediate(o);
  worker.join();
  EXPECT_EQ(seenMissing.load(), kObjects);
}

TEST_F(ObjectLifetimeTest, DestroyWaitsForTheEndOfTheFrameAndCascades) {
  auto parent = GameObject::Create("parent");
  auto child = GameObject::Create("child");
  child->transform()->SetParent(parent->transform());
  auto parentBehaviour = parent->AddComponent<Tracked>();
  auto childBehaviour = child->AddComponent<Tracked>();

  struct Killer : MonoBehaviour {
    Ref<GameObject> victim;
    bool victimAliveInLateUpdate = false;
    void Update() override { Object::Destroy(victim); }
    // Runs later in the same frame as the Destroy call in Update, so it records whether the victim
    // outlives that call.
    void LateUpdate() override { victimAliveInLateUpdate = static_cast<bool>(victim); }
  };
  auto killer = GameObject::Create("killer")->AddComponent<Killer>();
  killer->victim = parent;

  PlayerLoop::RunFrame(0.1);
  EXPECT_TRUE(killer->victimAliveInLateUpdate) << "Destroy takes effect at the end of the frame";
  EXPECT_FALSE(parent);
  EXPECT_FALSE(child) << "children go with their parent";
  EXPECT_FALSE(parentBehaviour);
  EXPECT_FALSE(childBehaviour);
  // Every OnDisable in the hierarchy comes before the first OnDestroy, and within each phase the
  // parent comes before the child.
  const std::vector<std::string> expected{"parent:OnDisable", "child:OnDisable",
                                          "parent:OnDestroy", "child:OnDestroy"};
  EXPECT_EQ(events, expected);

  // Destroying one component leaves the object; destroying a Transform is refused.
  auto holder = GameObject::Create("holder");
  auto part = holder->AddComponent<Tracked>();
  Object::Destroy(part);
  EXPECT_TRUE(part);
  PlayerLoop::RunFrame(0.1);
  EXPECT_FALSE(part);
  EXPECT_TRUE(holder);
  EXPECT_FALSE(holder->GetComponent<Tracked>());
  LogCapture log;
  Object::DestroyImmediate(holder->transform());
  EXPECT_TRUE(holder->transform());
  EXPECT_EQ(log.Count(LogType::Error), 1u);

  // A delayed destroy waits for its scaled time.
  Object::Destroy(holder, 0.25f);
  // The scaled clock advances 0.1 per frame: 0.1 and 0.2 are short of the 0.25 delay, and 0.3 in
  // the third frame passes it.
  PlayerLoop::RunFrame(0.1);
  PlayerLoop::RunFrame(0.1);
  EXPECT_TRUE(holder);
  PlayerLoop::RunFrame(0.1);
  EXPECT_FALSE(holder);
}

}  // namespace
}  // namespace engine
