/*
 * Converts between layer names, layer numbers and 32-bit masks in both directions, and sets the
 * layer of whole object trees. Bit n of a mask stands for layer n, so a mask holding layer 31 is a
 * negative int. The names come from the engine's global layer table, to which the fixture adds two
 * entries before each test.
 */
#include "app/foundation/LayerUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/core/LayerMask.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/runtime/PlayerLoop.h"

namespace appweave {
namespace {

using engine::LayerMask;
using Names = std::vector<std::string>;

class LayerUtilTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::PlayerLoop::Reset();
    LayerMask::SetLayerName(8, "Avatar");
    LayerMask::SetLayerName(31, "Overlay");
  }
  void TearDown() override { engine::PlayerLoop::Reset(); }
};

TEST_F(LayerUtilTest, NamesAndNumbersToMasks) {
  struct Row {
    Names names;
    int32_t mask;
  };
  // Bits are ORed, so a repeated name counts once: "Water" twice stays 1 << 4, where adding would
  // give 1 << 5.
  const Row rows[] = {
      {{}, 0},
      {{"Default"}, 1},
      {{"UI", "Avatar"}, (1 << 5) | (1 << 8)},
      {{"Overlay"}, INT32_MIN},
      {{"no such layer"}, INT32_MIN},  // layer -1: its low five bits select bit 31
      {{"Water", "Water"}, 1 << 4},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(LayerUtil::NamesToMask(r.names), r.mask);
    EXPECT_EQ(LayerUtil::NamesToMaskB(r.names), r.mask);
  }
  // Only the low five bits of a layer number count: 37 & 31 is 5, so 37 and 5 share a bit.
  EXPECT_EQ(LayerUtil::LayersToMask({0, 5, 37}), 1 | (1 << 5) | (1 << 5));
  EXPECT_EQ(LayerUtil::LayersToMaskB({-1}), INT32_MIN);
  EXPECT_EQ(LayerUtil::Invert(0), -1);
  EXPECT_EQ(LayerUtil::AddNames(1, {"UI"}), 1 | (1 << 5));
  EXPECT_EQ(LayerUtil::RemoveNames(1 | (1 << 5), {"UI"}), 1);
  EXPECT_EQ(LayerUtil::RemoveNames(1, {"Avatar"}), 1);  // not in the mask: unchanged
}

TEST_F(LayerUtilTest, MasksToNames) {
  // All 32 bits are set, but only layers with a name are listed, from the lowest bit up.
  EXPECT_EQ(LayerUtil::MaskToNames(-1),
            (Names{"Default", "TransparentFX", "Ignore Raycast", "Water", "UI", "Avatar",
                   "Overlay"}));
  EXPECT_TRUE(LayerUtil::MaskToNames(0).empty());
  EXPECT_EQ(LayerUtil::MaskToNames((1 << 3) | (1 << 8)), (Names{"Avatar"}));  // 3 is unnamed
  EXPECT_EQ(LayerUtil::MaskToText((1 << 5) | 1), "Default, UI");
  EXPECT_EQ(LayerUtil::MaskToTextWith((1 << 5) | 1, "|"), "Default|UI");
  EXPECT_EQ(LayerUtil::MaskToText(0), "");
}

TEST_F(LayerUtilTest, DefaultLayerRecursive) {
  auto root = engine::GameObject::Create("root");
  auto child = engine::GameObject::Create("child");
  auto grandchild = engine::GameObject::Create("grandchild");
  child->transform()->SetParent(root->transform());
  grandchild->transform()->SetParent(child->transform());
  // Inactive objects must be reached by the walk too.
  grandchild->SetActive(false);
  LayerUtil::SetDefaultLayerRecursive(root, false);
  for (const auto& go : {root, child, grandchild}) EXPECT_EQ(go->layer(), 3);
  // The flag picks the layer, 3 for false and 0 for true. Starting at the child must leave its
  // parent alone.
  LayerUtil::SetDefaultLayerRecursive(child, true);
  EXPECT_EQ(root->layer(), 3);
  EXPECT_EQ(child->layer(), 0);
  EXPECT_EQ(grandchild->layer(), 0);
}

}  // namespace
}  // namespace appweave
