#pragma once
// Waits the given seconds of real time (Time.realtimeSinceStartup), unaffected by timeScale.
// Resumes in the first later frame whose real time has reached the start plus seconds.

namespace engine {

struct WaitForSecondsRealtime {
  float seconds = 0;
};

}  // namespace engine
