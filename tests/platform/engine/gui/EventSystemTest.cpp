/*
 * Builds small trees of rectangular graphics and asks the event system which of them lie under a
 * point. Raycast tests go through one helper that turns the results into names in hit order, while
 * the pointer test feeds a mouse position through the input source instead. The event system is
 * found through a static accessor, so an enabled instance must exist before the helper is called.
 * The player loop is reset around each test, which keeps one test's objects out of the next.
 */
#include "platform/engine/gui/EventSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/gui/Graphic.h"
#include "platform/engine/gui/RectTransform.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/runtime/PlayerLoop.h"

namespace engine {
namespace {

class EventSystemTest : public ::testing::Test {
 protected:
  void SetUp() override { PlayerLoop::Reset(); }
  void TearDown() override { PlayerLoop::Reset(); }

  // Makes a graphic with the given rectangle, at the top level when the parent is null. No element
  // is moved or scaled, so the rectangles of nested elements can also be read directly as pointer
  // coordinates.
  static Ref<GameObject> Element(const std::string& name, Rect r, const Ref<GameObject>& parent) {
    auto go = GameObject::Create(name);
    if (parent) go->transform()->SetParent(parent->transform(), false);
    go->AddComponent<RectTransform>()->SetRect(r);
    go->AddComponent<Graphic>();
    return go;
  }
  static std::vector<std::string> Hits(Vector2 at) {
    PointerEventData data(EventSystem::current());
    data.position = at;
    // The placeholder has a null object and index 99. If RaycastAll appended to the list, the
    // index check below would fail at entry 0 and the null object would be dereferenced.
    std::vector<RaycastResult> results{{Ref<GameObject>(), 99}};  // cleared first
    EventSystem::current()->RaycastAll(data, results);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < results.size(); ++i) {
      EXPECT_EQ(results[i].index, static_cast<int>(i));
      names.push_back(results[i].gameObject->name());
    }
    return names;
  }
};

TEST_F(EventSystemTest, CurrentIsTheEnabledInstance) {
  EXPECT_FALSE(EventSystem::current());
  auto go = GameObject::Create("events");
  auto system = go->AddComponent<EventSystem>();
  EXPECT_EQ(EventSystem::current(), system);
  go->SetActive(false);
  EXPECT_FALSE(EventSystem::current());
}

TEST_F(EventSystemTest, RaycastsReturnHitsFrontToBack) {
  GameObject::Create("events")->AddComponent<EventSystem>();
  auto back = Element("back", Rect(0, 0, 100, 100), Ref<GameObject>());
  auto button = Element("button", Rect(10, 10, 20, 20), back);
  auto front = Element("front", Rect(50, 50, 100, 100), Ref<GameObject>());
  // The point lies in the button (10 to 30) and in back (0 to 100), but not in front, which starts
  // at 50. A child comes before its parent, and a later root before an earlier one.
  EXPECT_EQ(Hits({15, 15}), (std::vector<std::string>{"button", "back"}));
  EXPECT_EQ(Hits({60, 60}), (std::vector<std::string>{"front", "back"}));
  EXPECT_TRUE(Hits({500, 500}).empty());
  // Two different ways to drop out of the hits: front stays active but is no raycast target, and
  // the button's whole object is inactive.
  front->GetComponent<Graphic>()->SetRaycastTarget(false);
  button->SetActive(false);
  EXPECT_EQ(Hits({60, 60}), (std::vector<std::string>{"back"}));
  EXPECT_EQ(Hits({15, 15}), (std::vector<std::string>{"back"}));
}

TEST_F(EventSystemTest, PointerOverAnElementFollowsTheFramesMousePosition) {
  const auto system = GameObject::Create("events")->AddComponent<EventSystem>();
  Element("panel", Rect(0, 0, 100, 50), Ref<GameObject>());
  // The panel is 50 high, so y = 49 is inside and the later y = 51 is outside, with x unchanged.
  Input::Source().SetMousePosition(Vector3(99, 49, 0));
  Input::Update();
  EXPECT_TRUE(system->IsPointerOverGameObject());
  Input::Source().SetMousePosition(Vector3(99, 51, 0));
  EXPECT_TRUE(system->IsPointerOverGameObject()) << "the frame's position holds until the next input step";
  Input::Update();
  EXPECT_FALSE(system->IsPointerOverGameObject());
}

}  // namespace
}  // namespace engine
