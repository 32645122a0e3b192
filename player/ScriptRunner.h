// `ScriptRunner`: runs a PlayerScript against a studio session as a routine, one step after the
// other; waits are real time. The outcome says when the session should end and with which exit
// status: the quit step's, 0 after the last step, 1 when a step failed (its reason in Error and
// in the log). Main thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/engine/base/IEnumerator.h"
#include "player/PlayerScript.h"
#include "player/StudioSession.h"

namespace appweave::player {

struct ScriptOutcome {
  bool Done = false;
  int ExitCode = 0;
  std::string Error;
  std::size_t StepsRun = 0;
};

// The routine; session and outcome must outlive it.
engine::IEnumerator RunScript(PlayerScript script, IStudioSession& session, ScriptOutcome& outcome);

}  // namespace appweave::player
