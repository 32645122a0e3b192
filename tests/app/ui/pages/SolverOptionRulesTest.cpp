/*
 * Checks how a toggle follows the currently selected definition: its value, whether it can be
 * changed, its locked class and its tooltips. The fixture hands the rule a callback that reads a
 * member, so a test assigns that member and runs a frame for the toggle to catch up. A null
 * selection, at the start or later, must leave the toggle enabled.
 */
#include "app/ui/pages/SolverOptionRules.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/pose/SolverDataC.h"
#include "app/ui/pages/PageTexts.h"
#include "platform/engine/ui/UiEvents.h"
#include "tests/app/ui/framework/FrameworkTestSupport.h"

namespace appweave::ui {
namespace {

class ToggleHost : public engine::MonoBehaviour {};

// Builds a definition whose setup switch 0 carries firstGeneration and whose chain stage is
// enabled by flag; the two are separate inputs.
std::shared_ptr<SkeletonDefinitionA> Definition(bool firstGeneration, bool flag) {
  auto definition = std::make_shared<SkeletonDefinitionA>();
  auto data = SolverDataC::CreateDefault();
  data->ChainStage->Enabled = flag;
  definition->SetSolverData(data);
  definition->Options()->SetSetupSwitch(0, firstGeneration);
  return definition;
}

class SolverOptionTest : public test_support::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    host = MakePanel<ToggleHost>(R"(<Document><Toggle name="option" label="Solver option"/></Document>)");
    toggle = &Find<engine::Toggle>("option");
    // Registered before the rule is attached, so a change event raised by the rule itself would be
    // counted too.
    toggle->RegisterCallback<engine::ChangeEvent<bool>>([this](engine::ChangeEvent<bool>&) { ++changes; });
    SolverOptionRules::WatchSelection(*toggle, *host, [this] { return selected; });
    Frame();
  }
  engine::Ref<ToggleHost> host;
  engine::Toggle* toggle = nullptr;
  std::shared_ptr<SkeletonDefinitionA> selected;
  int changes = 0;
};

TEST_F(SolverOptionTest, FollowsTheSelectedDefinitionsGeneration) {
  // Nothing selected: the toggle keeps its state.
  EXPECT_TRUE(toggle->enabledSelf());
  EXPECT_FALSE(toggle->labelElement().ClassListContains(PageTexts::kSolverOptionLabelClass));

  selected = Definition(false, true);  // prefers the second generation
  Frame();
  EXPECT_TRUE(toggle->value());
  EXPECT_FALSE(toggle->enabledSelf());
  EXPECT_TRUE(toggle->ClassListContains(PageTexts::kSolverOptionLockedClass));
  EXPECT_EQ(toggle->tooltip, PageTexts::kSolverOptionLockedTooltip);
  EXPECT_EQ(toggle->labelElement().tooltip, "");
  EXPECT_TRUE(toggle->labelElement().ClassListContains(PageTexts::kSolverOptionLabelClass));

  selected = Definition(true, false);
  Frame();
  EXPECT_FALSE(toggle->value());
  EXPECT_TRUE(toggle->enabledSelf());
  EXPECT_FALSE(toggle->ClassListContains(PageTexts::kSolverOptionLockedClass));
  EXPECT_EQ(toggle->tooltip, "");
  EXPECT_EQ(toggle->labelElement().tooltip, PageTexts::kSolverOptionLabelTooltip);
  EXPECT_EQ(changes, 0);  // set without the change event

  // Going back to no selection must not lock the toggle that the first-generation definition left
  // enabled.
  selected = nullptr;
  Frame();
  EXPECT_TRUE(toggle->enabledSelf());
}

}  // namespace
}  // namespace appweave::ui
