#include "app/avatar/seams/AppCoreSeam.h"

namespace appweave {
namespace {

// The settings as the application core creates them, for code running without one.
class CreatedAppSettings final : public IAppSettings {
 public:
  float AvatarOpacity() const override { return 0.5f; }
  bool MirrorPose() const override { return false; }
  bool LockRootInPlace() const override { return false; }
};

}  // namespace

const IAppSettings& CurrentAppSettings() {
  static const CreatedAppSettings created;
  if (AppCoreSeam::IsInstalled()) return AppCoreSeam::Get().Settings();
  return created;
}

}  // namespace appweave
