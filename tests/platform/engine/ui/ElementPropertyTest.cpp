/*
 * Checks the properties an element keeps by string key: a lookup gives null until one is set, a
 * second set replaces the first, and clearing one leaves the others.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/engine/ui/VisualElement.h"

namespace engine {
namespace {

TEST(ElementPropertyTest, ValuesAreKeptPerKeyReplacedAndClearedAndDieWithTheElement) {
  auto element = std::make_shared<VisualElement>();
  EXPECT_EQ(element->GetProperty("binding"), nullptr);
  element->SetProperty("binding", 7);
  element->SetProperty("other", std::string("x"));
  element->SetProperty("binding", 9);  // replaces, does not add
  ASSERT_NE(element->GetProperty("binding"), nullptr);
  EXPECT_EQ(std::any_cast<int>(*element->GetProperty("binding")), 9);
  EXPECT_EQ(std::any_cast<std::string>(*element->GetProperty("other")), "x");
  element->ClearProperty("binding");
  EXPECT_EQ(element->GetProperty("binding"), nullptr);
  EXPECT_NE(element->GetProperty("other"), nullptr);

  // A value held in a property is released with the element.
  auto held = std::make_shared<int>(1);
  element->SetProperty("held", held);
  const std::weak_ptr<int> watch = held;
  // With the local pointer gone, the property is the one owner left, so the weak pointer shows
  // when the element lets go of the value.
  held.reset();
  EXPECT_FALSE(watch.expired());
  element.reset();
  EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace engine
