// The import's view of a freshly loaded model (IImportedModel) over the avatar library's parts the
// loader put on its root: the rig component with its captured rest pose and the source info. The
// solver host set up here lives as long as the adapter, which the import drops with the model.
// Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/avatar/AvatarSourceInfo.h"
#include "app/avatar/RestPoseSolver.h"
#include "app/avatar/SolverHost.h"
#include "app/core/seams/AvatarServicesSeam.h"

namespace appweave {

class ImportedModelAdapter final : public IImportedModel {
 public:
  // Throws InvalidOperationError when root lacks the rig component or the source info.
  explicit ImportedModelAdapter(const engine::Ref<engine::GameObject>& root);

  // The names of the captured bones: these become the avatar file's nodes and the exported
  // joints, so they are the ones that must be present and distinct.
  std::vector<std::string> Names() const override;
  void RestoreRestRotations() override;
  engine::IEnumerator CreateRigSetup(std::function<void(std::shared_ptr<void>)> onRigData) override;
  // rigData is the definition the set-up handed over; none throws ArgumentMissingError.
  void SetupSolverHost(const std::shared_ptr<void>& rigData) override;
  std::unique_ptr<IAvatarFileData> ExtractFromRenderer() override;
  std::int32_t SourceKind() const override { return info_->sourceKind(); }
  bool HeaderFlag() const override { return info_->headerFlag(); }
  bool UnitIsCentimetres() const override { return info_->unitIsCentimetres(); }
  std::vector<std::string> CollectNames() const override;
  bool FirstTransformIsNullNode() const override;

  const std::shared_ptr<SolverHost>& Host() const { return host_; }

 private:
  engine::Ref<RestPoseSolver> rig_;
  engine::Ref<AvatarSourceInfo> info_;
  std::shared_ptr<SolverHost> host_;
};

}  // namespace appweave
