/*
 * Forwards the import's requests to the rig and source info found on the model's root. Solver
 * set-up takes two steps: the routine from CreateRigSetup delivers a definition through its
 * callback, and SetupSolverHost then builds the host from it. Extraction works from the rig alone
 * and needs no host.
 */
#include "app/core/ImportedModelAdapter.h"

#include "app/avatar/AvatarFileWriter.h"
#include "app/avatar/RigMappingAsset.h"
#include "app/foundation/Errors.h"

namespace appweave {
namespace {

// Owns the extracted data, so writing it needs nothing from the adapter.
class ExtractedAvatarFile final : public IAvatarFileData {
 public:
  explicit ExtractedAvatarFile(AvatarFileData data) : data_(std::move(data)) {}
  std::int32_t ItemCount() const override {
    return data_.meshes ? static_cast<std::int32_t>(data_.meshes->size()) : 0;
  }
  void Write(const std::string& path) const override { AvatarFileWriter::Write(path, data_); }

 private:
  AvatarFileData data_;
};

}  // namespace

ImportedModelAdapter::ImportedModelAdapter(const engine::Ref<engine::GameObject>& root) {
  if (!root) throw InvalidOperationError("the loaded model has no root object");
  rig_ = root->GetComponent<RestPoseSolver>();
  info_ = root->GetComponent<AvatarSourceInfo>();
  // Checked once here because the other methods dereference both without a test.
  if (!rig_ || !info_) {
    throw InvalidOperationError("the loaded model '" + root->name() + "' carries no avatar model (rig and source info)");
  }
}

std::vector<std::string> ImportedModelAdapter::Names() const {
  std::vector<std::string> names;
  names.reserve(rig_->Bones().size());
  // A null bone yields an empty name, so positions still match Bones().
  for (const auto& bone : rig_->Bones()) names.push_back(bone ? bone->name() : std::string());
  return names;
}

void ImportedModelAdapter::RestoreRestRotations() { rig_->ApplyRestPose(); }

engine::IEnumerator ImportedModelAdapter::CreateRigSetup(std::function<void(std::shared_ptr<void>)> onRigData) {
  return SolverHost::CreateRoutine(RigMappingAsset::Instance(), rig_,
                                   [onRigData = std::move(onRigData)](std::shared_ptr<ISkeletonDefinitionA> definition) {
                                     // The definition's type is erased here and restored by the
                                     // cast in SetupSolverHost; both must name the same type, as
                                     // nothing checks it at run time.
                                     if (onRigData) onRigData(std::move(definition));
                                   });
}

void ImportedModelAdapter::SetupSolverHost(const std::shared_ptr<void>& rigData) {
  // The only producer of rigData is CreateRigSetup, which hands over a definition.
  auto definition = std::static_pointer_cast<ISkeletonDefinitionA>(rigData);
  if (!definition) throw ArgumentMissingError("the rig set-up produced no definition");
  auto host = std::make_shared<SolverHost>();
  host->Setup(std::move(definition), rig_);
  // Stored only after Setup returns, so an exception there leaves the earlier host in place.
  host_ = std::move(host);
}

std::unique_ptr<IAvatarFileData> ImportedModelAdapter::ExtractFromRenderer() {
  std::optional<AvatarFileData> data = AvatarFileWriter::ExtractFromRenderer(rig_);
  // Null tells the caller that nothing was extracted.
  if (!data) return nullptr;
  return std::make_unique<ExtractedAvatarFile>(std::move(*data));
}

std::vector<std::string> ImportedModelAdapter::CollectNames() const {
  std::vector<std::string> names;
  info_->CollectNames(names);
  return names;
}

bool ImportedModelAdapter::FirstTransformIsNullNode() const {
  const auto& bones = rig_->Bones();
  // The empty test must come first, since front() on an empty list is undefined.
  return !bones.empty() && info_->IsNullNode(bones.front());
}

}  // namespace appweave
