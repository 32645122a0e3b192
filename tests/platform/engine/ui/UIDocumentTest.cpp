/*
 * Checks that a document component builds its element tree from a parsed asset each time it is
 * enabled, and drops the tree when disabled. The tree hangs in the panel owned by the shared
 * settings object, which passes its scale and sorting order on to that panel.
 */
#include "platform/engine/ui/UIDocument.h"

#include <gtest/gtest.h>

#include "platform/engine/core/GameObject.h"
#include "platform/engine/ui/Button.h"
#include "tests/platform/engine/ui/UiTestSupport.h"

namespace engine {
namespace {

TEST(UIDocumentTest, TreeIsRebuiltOnEveryEnableOnItsSettingsPanel) {
  PlayerLoop::Reset();
  auto settings = std::make_shared<PanelSettings>();
  settings->SetScale(2.0f);
  settings->SetSortingOrder(5);
  const auto asset = VisualTreeAsset::Parse("<Document><Button name=\"go\" text=\"Go\"/></Document>", "d.xml");
  Ref<GameObject> go = GameObject::Create("ui");
  Ref<UIDocument> doc = go->AddComponent<UIDocument>();
  doc->panelSettings = settings;
  doc->visualTreeAsset = asset;
  // The settings and the asset are assigned after the component was added, so it is switched off
  // and on to build from them.
  doc->SetEnabled(false);
  doc->SetEnabled(true);
  ASSERT_NE(doc->rootVisualElement(), nullptr);
  Panel& panel = settings->panel();
  EXPECT_EQ(panel.scale(), 2.0f);
  EXPECT_EQ(panel.sortingOrder, 5);
  VisualElement* first = doc->rootVisualElement()->Q("go");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->panel(), &panel);
  // A weak pointer watches the element without keeping it alive.
  const std::weak_ptr<VisualElement> firstAlive = first->weak_from_this();

  doc->SetEnabled(false);
  EXPECT_EQ(doc->rootVisualElement(), nullptr);
  EXPECT_EQ(panel.visualTree().childCount(), 0);
  EXPECT_TRUE(firstAlive.expired());  // handlers bound to the old tree fall away with it
  doc->SetEnabled(true);
  VisualElement* second = doc->rootVisualElement()->Q("go");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->panel(), &panel);
  EXPECT_EQ(panel.visualTree().childCount(), 1);

  // Screen to panel: y flipped, divided by the scale.
  panel.SetScreenSize(800, 600);
  // On a 600 px high screen, y 500 flips to 100; halving (100, 100) gives (50, 50).
  EXPECT_EQ(panel.ScreenToPanel(Vector2(100, 500)), Vector2(50, 50));
  PlayerLoop::Reset();
}

}  // namespace
}  // namespace engine
