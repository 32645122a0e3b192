/*
 * Installs the second-generation factory and checks through its interface that it makes
 * definitions, rig sources and solver hosts of the expected types. InstallSolverGen2 must run
 * before the seam is read. The results come back as interface pointers, so the test casts them
 * down to look inside.
 */
#include "app/solver_gen2/SolverGen2Factory.h"
#include "app/solver_gen2/SolverHostB.h"

#include <gtest/gtest.h>

#include "app/foundation/Errors.h"
#include "app/solver_gen2/RigSourceB.h"
#include "platform/engine/core/Object.h"
#include "tests/app/solver_gen2/Gen2TestSupport.h"
#include "tests/fixtures/AvatarTestSupport.h"
#include "tests/fixtures/ScopedSeam.h"

namespace appweave {
namespace {

class SolverGen2FactoryTest : public test_support::SceneTest {
 protected:
  test_support::ScopedSeam<IBodySolverGen2Factory> seam_{nullptr};
};

TEST_F(SolverGen2FactoryTest, TheSeamMakesDefinitionsAndRigSourcesOverTheAvatarsComponents) {
  InstallSolverGen2();
  IBodySolverGen2Factory& factory = BodySolverGen2Seam::Get();
  auto r = test_support::BuildGen2Rig();

  const auto definition = factory.CreateDefinition(*r.rig);
  ASSERT_EQ(definition->NodeIds().size(), static_cast<size_t>(r.rig->BoneCount()));
  EXPECT_EQ(definition->ParentPositions(), r.rig->ParentIndices());
  // The avatar's first-generation text fills the shared fields of the copy the host receives.
  definition->FromJsonOverwrite(R"({"name":"FromA","slot6":{"entries":[{"nodeIndex":8}]}})");
  // The clone is taken after the text was read, so it has to carry the new name and the head
  // slot's entry.
  const auto copy = std::dynamic_pointer_cast<SkeletonDefinitionB>(definition->Clone());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->Name(), "FromA");
  EXPECT_EQ(copy->GetJointSlot(JointType::Head)->Entries().size(), 1u);

  const auto aliases = std::make_shared<BoneNameAliasTable>(*r.rig);
  const auto source = std::dynamic_pointer_cast<RigSourceB>(factory.CreateRigSource(r.skeleton.get(), r.rig.get(), aliases));
  ASSERT_TRUE(source);
  // The factory was given raw pointers, yet the source hands back the same components that the
  // rig's handles refer to.
  EXPECT_EQ(source->Root(), r.skeleton);
  EXPECT_EQ(source->Mapping(), r.rig);
  EXPECT_EQ(source->AliasTable(), aliases);
  // A destroyed component tests as missing through the source.
  engine::Object::DestroyImmediate(r.skeleton);
  EXPECT_FALSE(source->Root());
  // A null skeleton is accepted: the source is still made, with an empty root.
  const auto empty = std::dynamic_pointer_cast<RigSourceB>(factory.CreateRigSource(nullptr, r.rig.get(), aliases));
  EXPECT_FALSE(empty->Root());

  // The temporary host lives until the end of this statement, long enough for the type check.
  EXPECT_NE(dynamic_cast<SolverHostB*>(factory.CreateSolverHost().get()), nullptr);
}

}  // namespace
}  // namespace appweave
