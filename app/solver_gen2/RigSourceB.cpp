/*
 * Builds a rig source from plain component pointers by wrapping each in an engine reference; a
 * null pointer becomes an empty reference instead of being dereferenced.
 */
#include "app/solver_gen2/RigSourceB.h"

namespace appweave {
namespace {

template <class T>
engine::Ref<T> RefTo(T* component) {
  if (component == nullptr) return {};
  return engine::Ref<T>(std::static_pointer_cast<T>(component->shared_from_this()));
}

}  // namespace

RigSourceB::RigSourceB(SkeletonPose* root, RestPoseSolver* mapping, std::shared_ptr<IBoneNameAliasTable> aliasTable)
    : root_(RefTo(root)), mapping_(RefTo(mapping)), aliasTable_(std::move(aliasTable)) {}

}  // namespace appweave
