#pragma once

// A fixture for tests that run routines: a fresh player loop on the virtual clock and one host
// behaviour to start coroutines on.

#include <gtest/gtest.h>

#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/runtime/PlayerLoop.h"

namespace appweave::test_support {

class HostBehaviour : public engine::MonoBehaviour {
 public:
  HostBehaviour() = default;
};

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::PlayerLoop::Reset();
    host_ = engine::GameObject::Create("host")->AddComponent<HostBehaviour>();
  }
  void TearDown() override { engine::PlayerLoop::Reset(); }

  // Runs `count` frames of `seconds` each on the virtual clock.
  static void Frames(int count, double seconds) { engine::PlayerLoop::RunFrames(count, seconds); }

  engine::Ref<engine::MonoBehaviour> host_;
};

}  // namespace appweave::test_support
