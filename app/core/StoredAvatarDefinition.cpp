#include "app/core/StoredAvatarDefinition.h"

#include <exception>
#include <memory>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/core/seams/MessageQueueSeam.h"
#include "app/solver_gen1/SkeletonDefinitionA.h"
#include "app/solver_gen1/SkeletonOptions.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/base/JsonUtility.h"

namespace appweave::StoredAvatarDefinition {

namespace {

// The member holding the definition's skeleton options beside its own fields: the definition's
// text leaves them out, and an applied set-up carries them.
constexpr const char* kOptionsKey = "skeletonOptions";

// The options stored in text over options; a text without them changes nothing.
void ReadOptions(std::string_view text, SkeletonOptions& options) {
  const nlohmann::ordered_json json = nlohmann::ordered_json::parse(text);
  const auto found = json.find(kOptionsKey);
  if (found == json.end() || !found->is_object()) return;
  engine::JsonUtility::FromJsonOverwrite(found->dump(), options);
}

}  // namespace

void Store(AvatarDescriptorRecord& record, const ISkeletonDefinitionA& definition) {
  std::string text = definition.ToJson();
  if (const auto* first = dynamic_cast<const SkeletonDefinitionA*>(&definition)) {
    nlohmann::ordered_json json = nlohmann::ordered_json::parse(text);
    json[kOptionsKey] = nlohmann::ordered_json::parse(engine::JsonUtility::ToJson(first->OptionsA()));
    text = json.dump();
  }
  record.definitionJson = std::move(text);
}

namespace {

constexpr const char* kNoSolverData = "the stored set-up has no solver data";

// Reads text over definition: false, with the reason in error, for a text that is too long, is
// not one JSON object or that the definition's reader refuses (definition may then be part-read).
bool ReadInto(std::string_view text, SkeletonDefinitionA& definition, std::string& error) {
  if (text.size() > kMaxTextBytes) {
    error = "the stored set-up is longer than " + std::to_string(kMaxTextBytes) + " bytes";
    return false;
  }
  // The engine's reader skips a text it cannot parse; a stored set-up must be one JSON object.
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos || text[first] != '{' || !nlohmann::json::accept(text)) {
    error = "the stored set-up is not a JSON object";
    return false;
  }
  try {
    definition.FromJsonOverwrite(text);
    ReadOptions(text, definition.OptionsA());
  } catch (const std::exception& e) {
    error = std::string("the stored set-up cannot be read: ") + e.what();
    return false;
  }
  return true;
}

void WarnUnused(const AvatarDescriptorRecord& record, const std::string& error) {
  engine::Debug::LogWarning("avatar \"" + record.Name + "\": its stored set-up is not used: " + error);
}

}  // namespace

bool Apply(std::string_view text, ISkeletonDefinitionA& definition, std::string& error) {
  auto* target = dynamic_cast<SkeletonDefinitionA*>(&definition);
  if (target == nullptr) {
    error = "the avatar's definition is not a first-generation one";
    return false;
  }
  // Read into a copy first: a text that is refused leaves the definition untouched.
  const std::shared_ptr<SkeletonDefinitionA> trial = SkeletonDefinitionA::Create(target);
  if (!ReadInto(text, *trial, error)) return false;
  const std::size_t bones = target->BoneLocalMatrices().size();
  for (std::int32_t type = 1; type <= 16; ++type) {
    const std::shared_ptr<IJointSlot> slot = trial->GetJointSlot(type);
    if (slot == nullptr) continue;
    for (const JointMapEntry& entry : slot->Entries()) {
      if (entry.nodeIndex < 0 || static_cast<std::size_t>(entry.nodeIndex) >= bones) {
        error = "the stored set-up names bone " + std::to_string(entry.nodeIndex) + " of an avatar with " +
                std::to_string(bones) + " bones";
        return false;
      }
    }
  }
  if (trial->Data() == nullptr) {
    error = kNoSolverData;
    return false;
  }
  target->FromJsonOverwrite(text);
  ReadOptions(text, target->OptionsA());
  return true;
}

bool Restore(const AvatarDescriptorRecord& record, ISkeletonDefinitionA& definition) {
  if (record.definitionJson.empty()) return true;
  std::string error;
  if (Apply(record.definitionJson, definition, error)) return true;
  WarnUnused(record, error);
  // The user applied that set-up: they are told it gave way, not only the log.
  MessageQueue::Post("The set-up applied to the avatar \"" + record.Name + "\" could not be used: " + error +
                         ". The avatar file's own set-up is used instead.",
                     MessageKind::Warning);
  return false;
}

std::shared_ptr<SkeletonDefinitionA> Read(const AvatarDescriptorRecord& record) {
  if (record.definitionJson.empty()) return nullptr;
  auto definition = std::make_shared<SkeletonDefinitionA>();
  std::string error;
  if (ReadInto(record.definitionJson, *definition, error) && definition->Data() == nullptr) {
    error = kNoSolverData;
  }
  if (!error.empty()) {
    WarnUnused(record, error);
    return nullptr;
  }
  SkeletonOptions& options = definition->OptionsA();
  options.alignLegs = options.alignArms = options.alignHands = true;
  // The stored text holds no item list; the record's bone names are the rig's, as a binding joins
  // them.
  std::string names;
  for (std::size_t i = 0; i < record.boneNames.size(); ++i) names += (i > 0 ? "," : "") + record.boneNames[i];
  definition->SetNodeNames(std::move(names));
  return definition;
}

}  // namespace appweave::StoredAvatarDefinition
