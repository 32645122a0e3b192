#pragma once
// Waits the given seconds of scaled game time (Time.time). Resumes in the first frame, after the
// one in which it was yielded, whose time has reached the start time plus seconds.

namespace engine {

struct WaitForSeconds {
  float seconds = 0;
};

}  // namespace engine
