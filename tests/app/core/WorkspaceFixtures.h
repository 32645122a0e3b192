// Workspaces for the application core's tests and benchmark (no GoogleTest here, so the
// benchmark can include it).
#pragma once

#include <memory>
#include <string>

#include "app/core/Workspace.h"

namespace appweave::test_support {

// A workspace at root with 1,000 takes named "take <i>", each with its recording path and the
// raw-motion flag set (the index a long-used studio keeps).
inline std::shared_ptr<Workspace> ThousandTakes(const std::string& root) {
  auto ws = std::make_shared<Workspace>();
  ws->Root = root;
  for (int i = 0; i < 1000; ++i) {
    auto take = std::make_shared<TakeRecord>();
    take->Name = "take " + std::to_string(i);
    take->DataPath = "takes/take " + std::to_string(i) + "/ObjsFrame.packets.bin";
    take->HasRawMotion = true;
    ws->Takes.push_back(take);
  }
  return ws;
}

}  // namespace appweave::test_support
