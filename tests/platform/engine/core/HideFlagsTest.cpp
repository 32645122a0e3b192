/*
 * Checks that the composite hide flags are exactly the union of their single flags, and that a
 * GameObject starts with None, reports back what it was given, and does not hand its flags on to
 * an instantiated copy.
 */
#include "platform/engine/core/HideFlags.h"

#include <gtest/gtest.h>

#include "platform/engine/core/GameObject.h"
#include "platform/engine/runtime/PlayerLoop.h"

namespace engine {
namespace {

class HideFlagsTest : public ::testing::Test {
 protected:
  void SetUp() override { PlayerLoop::Reset(); }
  void TearDown() override { PlayerLoop::Reset(); }
};

TEST_F(HideFlagsTest, CompositeFlagsHaveTheEngineBitValues) {
  EXPECT_EQ(HideFlags::DontSave,
            HideFlags::DontSaveInEditor | HideFlags::DontSaveInBuild | HideFlags::DontUnloadUnusedAsset);
  EXPECT_EQ(HideFlags::HideAndDontSave, HideFlags::DontSave | HideFlags::HideInHierarchy | HideFlags::NotEditable);
  // 61 is 1 + 4 + 8 + 16 + 32, with the bit of value 2 left clear, so renumbering a flag breaks
  // this line even if the unions above still hold.
  EXPECT_EQ(static_cast<int>(HideFlags::HideAndDontSave), 61);
  EXPECT_EQ(HideFlags::HideAndDontSave & HideFlags::HideInInspector, HideFlags::None);
}

TEST_F(HideFlagsTest, ObjectsStoreTheirFlagsAndCopiesStartWithNone) {
  const Ref<GameObject> original = GameObject::Create("hidden");
  EXPECT_EQ(original->hideFlags(), HideFlags::None);

  original->SetHideFlags(HideFlags::HideInHierarchy);
  EXPECT_EQ(original->hideFlags(), HideFlags::HideInHierarchy);
  original->SetHideFlags(HideFlags::HideAndDontSave);
  EXPECT_EQ(static_cast<int>(original->hideFlags()), 61);

  const Ref<GameObject> copy = Object::Instantiate(original);
  EXPECT_EQ(copy->hideFlags(), HideFlags::None);
  EXPECT_EQ(original->hideFlags(), HideFlags::HideAndDontSave);
}

}  // namespace
}  // namespace engine
