#pragma once
// The frame in which Transform::Rotate and Transform::Translate interpret their argument.

namespace engine {

enum class Space : int {
  World = 0,
  Self = 1,
};

}  // namespace engine
