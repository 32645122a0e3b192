// The avatar import routine: a model file loaded, its names checked, its rig set up in slices of
// about 30 ms per frame, and the system's avatar file written to the workspace's temporary avatar
// file, reported as a descriptor through the callback (exactly once when a callback is set).
#include <chrono>
#include <filesystem>
#include <map>

#include "app/core/AppState.h"
#include "app/core/CoreTexts.h"
#include "app/core/SceneObjects.h"
#include "app/core/StoragePathRules.h"
#include "app/core/Workspace.h"
#include "app/foundation/Errors.h"
#include "platform/engine/base/Debug.h"

namespace appweave::SceneObjects {
namespace {

// Compared after a step has run, so a slice can overshoot: with steps of 12 ms the routine pauses
// after the third, at 36 ms.
constexpr double kSliceMilliseconds = 30.0;

// The import's state; a step run through TryRun keeps the first exception it raises.
struct AvatarImportState {
  std::shared_ptr<AsyncResult<ModelLoadResult>> LoadTask;
  std::exception_ptr Error;
  std::shared_ptr<IImportedModel> Model;
  engine::IEnumerator RigSetup;
  std::shared_ptr<void> RigData;
  bool SetupMore = false;
  // True when extraction gave data with zero items, which selects the texts of the final report.
  // No data at all leaves it false and is reported as the general failure.
  bool NothingExtracted = false;
  std::shared_ptr<AvatarDescriptorRecord> Result;
  std::string Name;

  // Once an error is held, later steps are skipped and the answer stays false, so the routine can
  // run its steps in a row and look at Error at the end.
  template <class Step>
  bool TryRun(Step&& step) {
    if (Error) return false;
    try {
      step();
    } catch (...) {
      Error = std::current_exception();
    }
    return Error == nullptr;
  }

  // The rest rotations are restored before the set-up is created. Its callback holds a bare
  // pointer to this state, which stays valid because the state owns RigSetup.
  void StartRigSetup() {
    Model->RestoreRestRotations();
    RigSetup = Model->CreateRigSetup([this](std::shared_ptr<void> data) { RigData = std::move(data); });
  }
  void StepRigSetup() { SetupMore = RigSetup.MoveNext(); }

  // Needs the RigData that the finished set-up delivered. Result is assigned last, so a throw or
  // an early return leaves it null, which the routine takes as failure.
  void Convert() {
    Model->SetupSolverHost(RigData);
    const std::unique_ptr<IAvatarFileData> data = Model->ExtractFromRenderer();
    if (!data) {
      NothingExtracted = false;
      return;
    }
    NothingExtracted = data->ItemCount() == 0;
    if (NothingExtracted) return;
    const std::shared_ptr<Workspace> ws = AppState::CurrentWorkspace;
    if (!ws) throw InvalidOperationError("Importing an avatar needs a current workspace");
    const std::string file = ws->PrepareTempAvatarPath();
    data->Write(file);
    auto d = std::make_shared<AvatarDescriptorRecord>();
    d->Name = Name;
    d->sourcePath = std::string();
    // The file is written through its full path, but the descriptor keeps it relative to the
    // workspace root; AvatarServices::BuildAvatar resolves it again from there.
    d->avatarFilePath = StoragePaths::MakeRelative(ws->Root, file);
    d->IsNew = true;
    d->fromModelFile = Model->SourceKind() == 1;
    d->headerFlag = Model->HeaderFlag();
    d->unitIsCentimetres = Model->UnitIsCentimetres();
    d->rootIsNull = Model->FirstTransformIsNullNode();
    d->boneNames = Model->CollectNames();
    Result = d;
  }
};

// The first search also finds nothing in an empty name, so empty and all-whitespace names are both
// bad, as is a name with a NUL inside.
bool IsBadName(const std::string& name) {
  return name.find_first_not_of(" \t\r\n\v\f") == std::string::npos || name.find('\0') != std::string::npos;
}

// The problem texts of the name check, or nothing when the names are usable.
std::optional<std::pair<std::string, bool>> CheckNames(const std::vector<std::string>& names) {
  // Keeps first-seen order, which the sorted map would lose. For b, a, b, c, a the order is b, a,
  // c with counts 2, 2, 1, so the text lists b, then a.
  std::vector<std::string> order;
  std::map<std::string, int> counts;
  bool bad = false;
  for (const std::string& name : names) {
    if (IsBadName(name)) {
      bad = true;
      continue;
    }
    if (counts[name]++ == 0) order.push_back(name);
  }
  std::string duplicates;
  for (const std::string& name : order) {
    if (counts[name] < 2) continue;
    if (!duplicates.empty()) duplicates += CoreTexts::kImportDuplicateSeparator;
    duplicates += std::string(CoreTexts::kQuote) + name + std::string(CoreTexts::kQuote);
  }
  std::vector<std::string> problems;
  if (!duplicates.empty()) {
    problems.push_back(std::string(CoreTexts::kImportD1) + duplicates + std::string(CoreTexts::kImportD2));
  }
  if (bad) problems.push_back(std::string(CoreTexts::kImportB1));
  if (problems.empty()) return std::nullopt;
  std::string joined;
  for (const std::string& problem : problems) {
    if (!joined.empty()) joined += CoreTexts::kImportProblemSeparator;
    joined += problem;
  }
  // The flag tells whether duplicates were among the problems and selects the caller's message;
  // bad names alone give false.
  return std::make_pair(joined, !duplicates.empty());
}

}  // namespace

engine::IEnumerator CreateImportRoutine(std::string path, AvatarImportCallback callback) {
  const auto report = [&callback](bool ok, std::shared_ptr<AvatarDescriptorRecord> d, std::optional<std::string> detail,
                                  std::optional<std::string> message) {
    if (callback) callback(ok, std::move(d), std::move(detail), std::move(message));
  };
  auto state = std::make_shared<AvatarImportState>();
  std::error_code ec;
  // The error_code overload makes a path that cannot be examined count as no file instead of
  // throwing out of the routine.
  if (path.find_first_not_of(" \t\r\n") == std::string::npos || !std::filesystem::is_regular_file(path, ec)) {
    report(false, nullptr, std::string(CoreTexts::kImportN1), std::string(CoreTexts::kImportN2));
    co_return;
  }
  IAvatarServices& services = AvatarServicesSeam::Get();
  state->Name = std::filesystem::path(path).stem().string();
  state->LoadTask = services.LoadAvatarAsync(path);
  co_yield state->LoadTask;

  const ModelLoadResult& loaded = state->LoadTask->Value();
  if (loaded.Fault) {
    engine::Debug::LogException(loaded.Fault);
    report(false, nullptr, std::nullopt, std::string(CoreTexts::kImportL1));
    co_return;
  }
  const engine::Ref<engine::GameObject> root = loaded.Root;
  if (!loaded.Ok || !root) {
    report(false, nullptr, loaded.Error,
           std::string(loaded.Error ? CoreTexts::kImportL2 : CoreTexts::kImportL1));
    co_return;
  }
  state->Model = services.ModelOf(root);
  if (const auto problems = CheckNames(state->Model->Names())) {
    engine::Object::Destroy(root);
    report(false, nullptr, problems->first,
           std::string(problems->second ? CoreTexts::kImportP1 : CoreTexts::kImportP2));
    co_return;
  }

  state->TryRun([&] { state->StartRigSetup(); });
  state->SetupMore = true;
  auto sliceStart = std::chrono::steady_clock::now();
  // Ends when a step throws or the set-up has no more steps. After a failure in StartRigSetup no
  // step runs, since TryRun then refuses.
  while (state->TryRun([&] { state->StepRigSetup(); }) && state->SetupMore) {
    const double elapsed =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sliceStart).count();
    if (elapsed > kSliceMilliseconds) {
      co_yield nullptr;
      // Restarted after the pause, so time spent elsewhere in the frame is not charged to the next
      // slice.
      sliceStart = std::chrono::steady_clock::now();
    }
  }
  state->Result.reset();
  state->NothingExtracted = false;
  state->TryRun([&] { state->Convert(); });
  // The error may have come after the file was written, so the temporary avatar is removed before
  // the failure is reported.
  if (state->Error) {
    engine::Debug::LogException(state->Error);
    if (const std::shared_ptr<Workspace> ws = AppState::CurrentWorkspace) ws->DeleteTempAvatar();
  }
  // The loaded object goes on success too; what remains is the avatar file and its descriptor.
  engine::Object::Destroy(root);
  const bool ok = state->Result != nullptr;
  report(ok, state->Result, state->NothingExtracted ? std::optional<std::string>(std::string(CoreTexts::kImportE1)) : std::nullopt,
         ok ? std::nullopt
            : std::optional<std::string>(std::string(state->NothingExtracted ? CoreTexts::kImportE2 : CoreTexts::kImportE3)));
}

}  // namespace appweave::SceneObjects
