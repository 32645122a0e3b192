// `InstallOscStreaming`: registers the OSC streamer and its frame snapshots as the application
// core's OSC streaming seam and registers the companion launcher's load-time hook; the player
// calls it once at start-up.
#pragma once

namespace appweave {

void InstallOscStreaming();

}  // namespace appweave
