// The set-up state's safe forms: which texts may name a service host, and RunStep, which drops
// every routine it holds however it ends.
#include <gtest/gtest.h>

#include <stdexcept>

#include "app/ui/pages/ServiceHostText.h"
#include "app/ui/pages/ServiceSetupState.h"
#include "platform/engine/base/LogCapture.h"
#include "tests/app/ui/pages/GuidedFlowTestSupport.h"

namespace appweave::ui {
namespace {

TEST(ServiceHostTextTest, OnlyAddressesAndHostNamesPass) {
  struct Case {
    std::string Host;
    bool Accepted;
  };
  const Case cases[] = {
      {"127.0.0.2", true},
      {"::1", true},
      {"fe80::1", true},
      {"tracker-1.local", true},
      {std::string(253, 'a'), true},
      {std::string(254, 'a'), false},
      {"", false},
      {"a..b", false},
      {"evil.example/path", false},
      {"user@host", false},
      {"host:8001", false},
      {"a b", false},
      {"host\n", false},
      {"h\xc3\xa9te", false},
  };
  for (const Case& c : cases) EXPECT_EQ(ServiceHostText::IsAcceptable(c.Host), c.Accepted) << c.Host;
  EXPECT_EQ(ServiceHostText::ServicePageAddress("10.0.0.5"), "http://10.0.0.5:8001/");
  EXPECT_EQ(ServiceHostText::ServicePageAddress("::1"), "http://[::1]:8001/");
  EXPECT_EQ(ServiceHostText::ServicePageAddress("evil.example/x?"), "");
}

// Counts its live instances: a routine frame holding one is alive until it is dropped.
struct Alive {
  explicit Alive(int& count) : count_(count) { ++count_; }
  ~Alive() { --count_; }
  Alive(const Alive&) = delete;
  Alive& operator=(const Alive&) = delete;
  int& count_;
};

engine::IEnumerator Inner(int* alive, bool* throwNow) {
  Alive guard(*alive);
  for (;;) {
    if (*throwNow) throw std::runtime_error("request broke");
    co_yield nullptr;
  }
}

engine::IEnumerator Outer(int* alive, bool* throwNow) {
  Alive guard(*alive);
  co_yield Inner(alive, throwNow);
  co_yield nullptr;
}

class RunStepTest : public test_support::GuidedFlowTest {};

TEST_F(RunStepTest, EveryHeldRoutineIsDroppedOnCancelFailureAndStop) {
  MakeFlowPage();
  auto state = std::make_shared<ServiceSetupState>(*flow);
  int alive = 0;
  bool throwNow = false;

  // Cancelled while both routines wait.
  engine::Coroutine step = flow->StartCoroutine(state->RunStep(Outer(&alive, &throwNow)));
  Frames(2);
  EXPECT_EQ(alive, 2);
  state->Cancelled = true;
  Frames(2);
  EXPECT_TRUE(step.IsFinished());
  EXPECT_EQ(alive, 0);

  // An exception in the nested routine: failed, logged, both dropped.
  state->Cancelled = false;
  step = flow->StartCoroutine(state->RunStep(Outer(&alive, &throwNow)));
  Frames(2);
  engine::LogCapture log;
  throwNow = true;
  Frames(2);
  EXPECT_TRUE(step.IsFinished());
  EXPECT_TRUE(state->Failed);
  EXPECT_EQ(alive, 0);
  throwNow = false;

  // Stopped from outside.
  step = flow->StartCoroutine(state->RunStep(Outer(&alive, &throwNow)));
  Frames(2);
  EXPECT_FALSE(state->Failed);
  EXPECT_EQ(alive, 2);
  flow->StopCoroutine(step);
  Frames(1);
  EXPECT_EQ(alive, 0);
}

}  // namespace
}  // namespace appweave::ui
