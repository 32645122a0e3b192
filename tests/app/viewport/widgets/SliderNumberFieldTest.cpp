/*
 * Exercises a component that ties a slider and a text field to one number, in both directions. The
 * fixture builds an inactive root with a slider child and a field child, hands both to the
 * component, and records the change events of each in its own vector. A test normally calls Wake,
 * then drives one side through an edit or a slider value and checks the other side, the recorded
 * events or the listener counts. Tests about the first text or a missing reference activate the
 * root themselves, because the setup has to be changed before the component wakes.
 */
#include "app/viewport/widgets/SliderNumberField.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/base/LogCapture.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/runtime/PlayerLoop.h"

namespace appweave {
namespace {

using engine::Ref;

class SliderNumberFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::PlayerLoop::Reset();
    root_ = engine::GameObject::Create("Exposure");
    root_->SetActive(false);  // references are set before the component wakes, as a scene does
    slider_ = Child("Slider")->AddComponent<engine::canvas::Slider>();
    field_ = Child("Field")->AddComponent<engine::TMP_InputField>();
    slider_->SetMaxValue(10.0f);
    slider_->SetValue(3.0f);
    numberField_ = root_->AddComponent<SliderNumberField>();
    numberField_->slider = slider_;
    numberField_->field = field_;
    slider_->onValueChanged().AddListener([this](float v) { sliderValues_.push_back(v); });
    field_->onValueChanged().AddListener([this](const std::string& t) { fieldTexts_.push_back(t); });
  }
  void TearDown() override { engine::PlayerLoop::Reset(); }

  Ref<engine::GameObject> Child(const char* name) {
    const Ref<engine::GameObject> child = engine::GameObject::Create(name);
    child->transform()->SetParent(root_->transform(), false);
    return child;
  }
  // Activation comes first and the clearing second, so anything reported while the component
  // attaches is not counted among a test's own events.
  void Wake() {
    root_->SetActive(true);
    sliderValues_.clear();
    fieldTexts_.clear();
  }
  // The user types text and leaves the field.
  void Edit(const std::string& text) {
    field_->ActivateInputField();
    // Set silently, so that fieldTexts_ holds only what the component writes back and not the
    // typed text. EndEdit is what makes the component read the field.
    field_->SetTextWithoutNotify(text);
    field_->EndEdit();
  }

  Ref<engine::GameObject> root_;
  Ref<engine::canvas::Slider> slider_;
  Ref<engine::TMP_InputField> field_;
  Ref<SliderNumberField> numberField_;
  std::vector<float> sliderValues_;
  std::vector<std::string> fieldTexts_;
};

// Numbers outside 0 to 10 are clamped, infinities included, so "12" gives 10 and "-Infinity" gives
// 0. Text that is not a number, such as "1,5", "NaN" or nothing, leaves the slider at 3 and is
// overwritten with "3.00". The slider keeps full precision: "0.125" is stored as 0.125 and only
// its text is rounded to "0.13".
TEST_F(SliderNumberFieldTest, FinishedEditsSetTheSliderWithinItsRangeAndRewriteTheText) {
  Wake();
  struct Case {
    const char* text;
    float slider;
    const char* shown;
  };
  // Each edit starts from the slider at 3.
  const Case cases[] = {
      {"12", 10.0f, "10.00"},        {"-3", 0.0f, "0.00"},          {"1e1", 10.0f, "10.00"},
      {"1,5", 3.0f, "3.00"},         {"  4.5  ", 4.5f, "4.50"},     {"+7", 7.0f, "7.00"},
      {"0.125", 0.125f, "0.13"},     {"", 3.0f, "3.00"},            {"abc", 3.0f, "3.00"},
      {"NaN", 3.0f, "3.00"},         {"Infinity", 10.0f, "10.00"},  {"-Infinity", 0.0f, "0.00"},
  };
  for (const Case& c : cases) {
    slider_->SetValueWithoutNotify(3.0f);
    Edit(c.text);
    EXPECT_EQ(slider_->value(), c.slider) << '"' << c.text << '"';
    EXPECT_EQ(field_->text(), c.shown) << '"' << c.text << '"';
  }
}

TEST_F(SliderNumberFieldTest, AnEditWritesTheSliderOnceAndTheFieldOnce) {
  Wake();
  Edit("12");
  EXPECT_EQ(sliderValues_, (std::vector<float>{10.0f}));
  EXPECT_EQ(fieldTexts_, (std::vector<std::string>{"10.00"}));
}

TEST_F(SliderNumberFieldTest, DraggingTheSliderWritesEveryValueToTheField) {
  Wake();
  for (const float v : {5.0f, 5.5f, 0.004f}) slider_->SetValue(v);
  EXPECT_EQ(fieldTexts_, (std::vector<std::string>{"5.00", "5.50", "0.00"}));
  // The field shows 0.004 as "0.00", but Value returns the unrounded number.
  EXPECT_EQ(numberField_->Value(), 0.004f);
}

TEST_F(SliderNumberFieldTest, SetValueShowsTheValueAsPassedWhileTheSliderStaysInRange) {
  Wake();
  numberField_->SetValue(15.0f);
  EXPECT_EQ(slider_->value(), 10.0f);
  EXPECT_EQ(field_->text(), "15.00");
  EXPECT_EQ(fieldTexts_, (std::vector<std::string>{"10.00", "15.00"}));  // the slider's event wrote first

  numberField_->SetValue(2.345f, "F1");
  EXPECT_EQ(slider_->value(), 2.345f);
  EXPECT_EQ(field_->text(), "2.3");
}

TEST_F(SliderNumberFieldTest, AttachShowsTheShortestTextUntilTheFirstChange) {
  // The root is still inactive, so this value is picked up on attaching and appears as "0.1"
  // instead of the two-decimal "0.10".
  slider_->SetValue(0.1f);
  root_->SetActive(true);
  EXPECT_EQ(field_->text(), "0.1");
  slider_->SetValue(0.2f);
  EXPECT_EQ(field_->text(), "0.20");
  EXPECT_EQ(numberField_->ValueChanged().GetListenerCount(), 2u);  // the test's and the field's
}

TEST_F(SliderNumberFieldTest, DisablingDetachesAndEnablingAttachesAgain) {
  Wake();
  numberField_->SetEnabled(false);
  EXPECT_EQ(field_->onEndEdit().GetListenerCount(), 0u);
  slider_->SetValue(6.0f);
  EXPECT_TRUE(fieldTexts_.empty());

  numberField_->SetEnabled(true);
  // The value set while detached is read on attaching, again in the shortest form.
  EXPECT_EQ(field_->text(), "6");
  EXPECT_EQ(field_->onEndEdit().GetListenerCount(), 1u);
  // The test's own listener and one from the component: a second attach must not leave two of the
  // component's.
  EXPECT_EQ(slider_->onValueChanged().GetListenerCount(), 2u);
}

TEST_F(SliderNumberFieldTest, AMissingReferenceIsLoggedWithTheNameAndSwitchesTheComponentOff) {
  // Cleared while the root is inactive, so the component finds the reference missing when it
  // wakes.
  numberField_->slider = {};
  engine::LogCapture log;
  root_->SetActive(true);
  ASSERT_EQ(log.Count(engine::LogType::Error), 1u);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "'Exposure'"));
  EXPECT_FALSE(numberField_->enabled());
  EXPECT_EQ(field_->onEndEdit().GetListenerCount(), 0u);
  EXPECT_EQ(field_->text(), "");
}

TEST_F(SliderNumberFieldTest, IsEditingFollowsTheFieldsFocus) {
  Wake();
  EXPECT_FALSE(numberField_->IsEditing());
  field_->ActivateInputField();
  EXPECT_TRUE(numberField_->IsEditing());
  field_->EndEdit();
  EXPECT_FALSE(numberField_->IsEditing());
}

TEST_F(SliderNumberFieldTest, ACopyDrivesItsOwnSliderAndField) {
  Wake();
  const Ref<engine::GameObject> copy = engine::Object::Instantiate(root_);
  const Ref<SliderNumberField> copied = copy->GetComponent<SliderNumberField>();
  ASSERT_TRUE(copied->slider);
  // References inside the copied hierarchy must point at the copy's own children, or moving one
  // slider would drive both fields.
  EXPECT_NE(copied->slider.get(), slider_.get());
  copied->slider->SetValue(9.0f);
  EXPECT_EQ(copied->field->text(), "9.00");
  EXPECT_TRUE(fieldTexts_.empty()) << "the original field is untouched";
}

}  // namespace
}  // namespace appweave
