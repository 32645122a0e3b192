// Entry point for the workspace index reader. Workspace::Load and Workspace::Peek take a folder,
// so the input is written as the index of a scratch workspace folder. Load must refuse bad input
// with a logged error (null), never crash; an accepted index must hold only named records, avatar
// names that are safe file names, and stored paths that resolve inside the folder or are refused.
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/core/StoragePathRules.h"
#include "app/core/Workspace.h"
#include "app/foundation/Errors.h"
#include "fuzz/FuzzSupport.h"
#include "platform/engine/base/Application.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/base/EngineException.h"

using fuzz_support::Require;

namespace {

void CheckPath(const appweave::Workspace& ws, const std::string& relative) {
  if (relative.empty()) return;
  try {
    const std::string resolved = appweave::StoragePaths::ResolveRelative(ws, relative);
    Require(appweave::StoragePaths::IsInside(ws.Root, resolved), "a resolved path lies outside the workspace");
  } catch (const appweave::InvalidDataError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz_support::ScratchFile folder("workspace");
  static const bool ready = [] {
    ::mkdir(folder.Path().c_str(), 0700);
    ::setenv("STUDIO_PERSISTENT_DATA_PATH", (folder.Path() + "-data").c_str(), 1);
    ::setenv("STUDIO_TEMPORARY_CACHE_PATH", (folder.Path() + "-cache").c_str(), 1);
    engine::Application::SetVersion("0.1.0");
    engine::Debug::SetSink([](engine::LogType, std::string_view) {});
    return true;
  }();
  (void)ready;
  fuzz_support::WriteFile(folder.Path() + "/" + std::string(appweave::Workspace::IndexFileName), data, size);

  const std::shared_ptr<appweave::Workspace> ws = appweave::Workspace::Load(folder.Path());
  if (ws) {
    for (const auto& take : ws->Takes) {
      Require(take != nullptr, "a null take was accepted");
      Require(take->SettingsSnapshot && take->DetailsSnapshot, "a take lacks its snapshots");
      for (const std::string* path : std::as_const(*take).DataPaths()) CheckPath(*ws, *path);
      (void)take->DetailsSnapshot->MeasureHeight();
      (void)take->DetailsSnapshot->GetPointList();
    }
    for (const auto& avatar : ws->Avatars) {
      Require(avatar != nullptr, "a null avatar was accepted");
      Require(appweave::StoragePaths::ToSafeFileName(avatar->Name) == avatar->Name, "an unsafe avatar name was kept");
      CheckPath(*ws, avatar->avatarFilePath);
    }
    for (const auto& details : ws->TakeDetailsList) Require(details != nullptr, "null take details were accepted");
  }
  try {
    (void)appweave::Workspace::Peek(folder.Path());
  } catch (const engine::ArgumentException&) {
  } catch (const appweave::AppError&) {
  }
  return 0;
}
