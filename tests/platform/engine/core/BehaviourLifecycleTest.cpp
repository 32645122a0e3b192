/*
 * Records the messages that behaviours receive and compares them with the expected sequence.
 * Recorder appends a tagged line to the fixture's log through gLog, the tests change objects or
 * run frames with PlayerLoop, and TakeLog hands over the lines since the last call. Awake and
 * OnEnable come at once when an object becomes active, while Start waits for the next frame.
 */
#include "platform/engine/core/MonoBehaviour.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/base/LogCapture.h"
#include "platform/engine/runtime/PlayerLoop.h"

namespace engine {
namespace {

// Points at the running fixture's log and is null between tests. Recorder does not check it, so a
// Recorder may only receive messages while a fixture is set up.
std::vector<std::string>* gLog = nullptr;

struct Recorder : MonoBehaviour {
  void Say(const char* what) { gLog->push_back(tag_ + ":" + what); }
  void Awake() override { Say("Awake"); }
  void OnEnable() override { Say("OnEnable"); }
  void Start() override { Say("Start"); }
  void Update() override { Say("Update"); }
  void LateUpdate() override { Say("LateUpdate"); }
  void OnDisable() override { Say("OnDisable"); }
  void OnDestroy() override { Say("OnDestroy"); }
  // AddComponent wakes the behaviour before returning, so Awake and OnEnable are logged under "r"
  // even when a test sets another tag straight afterwards.
  std::string tag_ = "r";
};

class BehaviourLifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PlayerLoop::Reset();
    gLog = &log;
  }
  // The reset comes first so that a message sent to a Recorder during it still finds a valid log.
  void TearDown() override {
    PlayerLoop::Reset();
    gLog = nullptr;
  }
  // Empties the log as it returns it, so each comparison sees only the lines added since the
  // previous one.
  std::vector<std::string> TakeLog() { return std::exchange(log, {}); }
  std::vector<std::string> log;
};

using Lines = std::vector<std::string>;

TEST_F(BehaviourLifecycleTest, MessagesArriveInTheEngineOrder) {
  auto go = GameObject::Create("go");
  auto r = go->AddComponent<Recorder>();
  EXPECT_EQ(TakeLog(), (Lines{"r:Awake", "r:OnEnable"})) << "woken inside AddComponent";

  PlayerLoop::RunFrame(0.1);
  // Start runs once, in the first frame and ahead of Update; the second frame below no longer has
  // it.
  EXPECT_EQ(TakeLog(), (Lines{"r:Start", "r:Update", "r:LateUpdate"}));
  PlayerLoop::RunFrame(0.1);
  EXPECT_EQ(TakeLog(), (Lines{"r:Update", "r:LateUpdate"}));

  r->SetEnabled(false);
  PlayerLoop::RunFrame(0.1);
  r->SetEnabled(true);
  EXPECT_EQ(TakeLog(), (Lines{"r:OnDisable", "r:OnEnable"})) << "no updates while disabled";

  go->SetActive(false);
  go->SetActive(true);
  EXPECT_EQ(TakeLog(), (Lines{"r:OnDisable", "r:OnEnable"}));

  Object::DestroyImmediate(go);
  EXPECT_EQ(TakeLog(), (Lines{"r:OnDisable", "r:OnDestroy"}));
}

TEST_F(BehaviourLifecycleTest, DisabledOrInactiveBehavioursWaitForTheirTurn) {
  auto parent = GameObject::Create("parent");
  parent->SetActive(false);
  auto child = GameObject::Create("child");
  child->transform()->SetParent(parent->transform());
  auto r = child->AddComponent<Recorder>();
  PlayerLoop::RunFrame(0.1);
  EXPECT_TRUE(TakeLog().empty()) << "nothing runs under an inactive parent";

  // Reparenting to the active root activates it in the hierarchy.
  child->transform()->SetParent(Ref<Transform>());
  // The child's own active flag was never cleared; only its parent held it back. Awake was
  // postponed rather than lost.
  EXPECT_EQ(TakeLog(), (Lines{"r:Awake", "r:OnEnable"}));
  PlayerLoop::RunFrame(0.1);
  EXPECT_EQ(TakeLog(), (Lines{"r:Start", "r:Update", "r:LateUpdate"}));
}

TEST_F(BehaviourLifecycleTest, AThrowingUpdateIsLoggedAndTheOthersStillRun) {
  struct Thrower : MonoBehaviour {
    void Update() override { throw std::runtime_error("update failed on purpose"); }
  };
  auto first = GameObject::Create("a")->AddComponent<Recorder>();
  first->tag_ = "a";
  GameObject::Create("thrower")->AddComponent<Thrower>();
  auto last = GameObject::Create("b")->AddComponent<Recorder>();
  last->tag_ = "b";
  // Drops the Awake and OnEnable lines, which were logged before the tags were set.
  TakeLog();

  LogCapture capture;
  PlayerLoop::RunFrame(0.1);
  // Each phase runs through all objects before the next one begins, so both Starts precede both
  // Updates. "b" was created after the thrower and still gets its Update and LateUpdate.
  EXPECT_EQ(TakeLog(),
            (Lines{"a:Start", "b:Start", "a:Update", "b:Update", "a:LateUpdate", "b:LateUpdate"}));
  EXPECT_EQ(capture.Count(LogType::Exception), 1u);
  EXPECT_TRUE(capture.Contains(LogType::Exception, "update failed on purpose"));
}

}  // namespace
}  // namespace engine
