// The selected entry of a workspace list (the first with its selection flag set) and of the
// current workspace's two library lists; none without a workspace or a selection.
#pragma once

#include <memory>
#include <vector>

#include "app/core/AppState.h"
#include "app/core/JsonStore.h"
#include "app/core/TakeDetails.h"
#include "app/core/Workspace.h"
#include "app/core/seams/AvatarDescriptorRecord.h"

namespace appweave::browser {

template <class T>
std::shared_ptr<T> SelectedIn(const std::vector<std::shared_ptr<T>>& list) {
  for (const auto& each : list) {
    if (each && each->Selected) return each;
  }
  return nullptr;
}

inline std::shared_ptr<TakeDetails> SelectedDescription() {
  return AppState::CurrentWorkspace ? SelectedIn(AppState::CurrentWorkspace->TakeDetailsList) : nullptr;
}

inline std::shared_ptr<AvatarDescriptorRecord> SelectedAvatar() {
  return AppState::CurrentWorkspace ? SelectedIn(AppState::CurrentWorkspace->Avatars) : nullptr;
}

// Saves the current workspace (nothing without one).
inline void SaveCurrentWorkspace() {
  if (AppState::CurrentWorkspace) JsonStore::Save(*AppState::CurrentWorkspace);
}

}  // namespace appweave::browser
