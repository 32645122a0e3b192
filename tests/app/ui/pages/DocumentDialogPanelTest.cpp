/*
 * Drives the dialog panel on a test page as its callers do: a test makes a record for each button,
 * starts a routine with them as a coroutine, and lets frames pass until the dialog is up. A click
 * then marks the matching record's Pressed, ends the routine and hides the dialog. The caller
 * learns the answer only from those shared records, so the tests read them after the routine has
 * finished. Since the routines advance with the frames, each start and each click is followed by a
 * few frames before anything is checked.
 */
#include "app/ui/pages/DocumentDialogPanel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/ui/pages/PageTexts.h"
#include "platform/engine/base/LogCapture.h"
#include "platform/engine/ui/TextElement.h"
#include "tests/app/ui/pages/PagesTestSupport.h"

namespace appweave::ui {
namespace {

using engine::VisualElement;

// The record is shared: the test keeps its pointer and reads Pressed after the routine has ended.
// The style is stored as a plain int, and Pressed starts out false.
std::shared_ptr<DialogButton> Record(std::string label, DialogButtonStyle style) {
  return std::make_shared<DialogButton>(DialogButton{std::move(label), static_cast<int>(style), false});
}

class DialogTest : public test_support::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    MakePage(PageTexts::kDialogDocument);
    dialog = object_->AddComponent<DocumentDialogPanel>();
    Frame();
  }
  engine::TextElement& Text(std::string_view name) { return Find<engine::TextElement>(name); }
  // The index runs from 0 to 2 in the order in which the routines take their records; it is not
  // checked.
  VisualElement& Button(int index) {
    static constexpr std::string_view kNames[] = {PageTexts::kDialogButtonFirst, PageTexts::kDialogButtonSecond,
                                                  PageTexts::kDialogButtonThird};
    return Find(kNames[index]);
  }
  // Each button's (normal, alternate, accent) classes as "nAa" letters ('-' when off).
  std::string ClassesOf(int index) {
    VisualElement& b = Button(index);
    std::string out;
    out += b.ClassListContains(PageTexts::kDialogNormalClass) ? 'n' : '-';
    out += b.ClassListContains(PageTexts::kDialogAlternateClass) ? 'A' : '-';
    out += b.ClassListContains(PageTexts::kDialogAccentClass) ? 'a' : '-';
    return out;
  }

  engine::Ref<DocumentDialogPanel> dialog;
};

TEST_F(DialogTest, FillsTextsAndStyleClassesAndMarksTheClickedRecord) {
  auto first = Record("Keep", DialogButtonStyle::Normal);
  auto second = Record("Later", DialogButtonStyle::Alternate);
  auto third = Record("Delete", DialogButtonStyle::Accent);
  first->Pressed = true;  // a reused record starts cleared
  const engine::Coroutine run =
      dialog->StartCoroutine(dialog->MessageRoutine(*page, "Remove take", "It cannot be undone.", first, second, third));
  Frames(3);
  VisualElement& element = dialog->GetDialogElement();
  EXPECT_TRUE(UiPanelBase::IsShown(element));
  EXPECT_EQ(Text(PageTexts::kDialogTitle).text(), "Remove take");
  EXPECT_EQ(Text(PageTexts::kDialogText).text(), "It cannot be undone.");
  // This class is for a dialog without a title, so a real title must leave it off.
  EXPECT_FALSE(element.Q({}, PageTexts::kDialogHeaderClass)->ClassListContains(PageTexts::kDialogNoTitleClass));
  EXPECT_EQ(Text(PageTexts::kDialogButtonThird).text(), "Delete");
  EXPECT_EQ(ClassesOf(0), "n--");
  EXPECT_EQ(ClassesOf(1), "-A-");
  EXPECT_EQ(ClassesOf(2), "-Aa");  // accent carries both classes
  EXPECT_FALSE(first->Pressed);

  // Index 2 is the button of the third record, so only that one may end up marked.
  Click(Button(2));
  Frames(2);
  EXPECT_TRUE(run.IsFinished());
  EXPECT_FALSE(first->Pressed);
  EXPECT_FALSE(second->Pressed);
  EXPECT_TRUE(third->Pressed);
  EXPECT_FALSE(UiPanelBase::IsShown(element));
}

TEST_F(DialogTest, BlankTitleAndNoFirstRecordGiveTheDefaultButtonAlone) {
  auto second = Record("Cancel", DialogButtonStyle::Alternate);
  // A title of nothing but spaces counts as no title. The first record is null on purpose, while
  // the second one is real.
  const engine::Coroutine run = dialog->StartCoroutine(dialog->ChoiceRoutine("   ", "Text", nullptr, second, nullptr));
  Frames(2);
  EXPECT_TRUE(Find(PageTexts::kDialog).Q({}, PageTexts::kDialogHeaderClass)->ClassListContains(PageTexts::kDialogNoTitleClass));
  // Without a record the first button carries its own element name as its label, in the normal
  // style.
  EXPECT_EQ(Text(PageTexts::kDialogButtonFirst).text(), std::string(PageTexts::kDialogButtonFirst));
  EXPECT_EQ(ClassesOf(0), "n--");
  EXPECT_TRUE(UiPanelBase::IsShown(Button(1)));
  // A missing third record hides its button, whereas a missing first one still leaves a button to
  // close the dialog with.
  EXPECT_FALSE(UiPanelBase::IsShown(Button(2)));
  Click(Button(0));
  Frames(2);
  EXPECT_TRUE(run.IsFinished());
  EXPECT_FALSE(second->Pressed);  // the default button is nobody's record
}

TEST_F(DialogTest, ASecondRequestCancelsTheWaitingOneAndOneClickMarksOneRecord) {
  // Has to exist before the second request, because the cancel line is logged when that request
  // comes in.
  engine::LogCapture log;
  auto olderOk = Record("Yes", DialogButtonStyle::Accent);
  auto olderNo = Record("No", DialogButtonStyle::Normal);
  auto newerOk = Record("Sign out", DialogButtonStyle::Accent);
  auto newerNo = Record("Stay", DialogButtonStyle::Normal);
  const engine::Coroutine older =
      dialog->StartCoroutine(dialog->MessageRoutine(*page, "Older", "first", olderOk, olderNo, nullptr));
  // The older request must already be waiting for a click here, or there would be nothing to
  // cancel.
  Frames(2);
  const engine::Coroutine newer =
      dialog->StartCoroutine(dialog->MessageRoutine(*page, "Newer", "second", newerOk, newerNo, nullptr));
  Frames(2);
  EXPECT_TRUE(older.IsFinished());  // ended at once, nothing pressed
  EXPECT_FALSE(olderOk->Pressed);
  EXPECT_FALSE(olderNo->Pressed);
  // A cancel is logged as an ordinary message, with the title of the cancelled request in quotes.
  EXPECT_TRUE(log.Contains(engine::LogType::Log, std::string(PageTexts::kDialogCancelledLog) + "\"Older\""));
  EXPECT_TRUE(UiPanelBase::IsShown(dialog->GetDialogElement()));  // the newer request keeps it
  EXPECT_EQ(Text(PageTexts::kDialogTitle).text(), "Newer");

  // Both requests used this same button for their first record. The click must reach newerOk
  // alone, so the older request may not still be listening.
  Click(Button(0));
  Frames(2);
  EXPECT_TRUE(newer.IsFinished());
  EXPECT_TRUE(newerOk->Pressed);
  EXPECT_FALSE(newerNo->Pressed);
  EXPECT_FALSE(olderOk->Pressed);
  EXPECT_FALSE(UiPanelBase::IsShown(dialog->GetDialogElement()));
}

TEST_F(DialogTest, TheFrameworkFormShowsBodyWithConfirmFirst) {
  auto confirm = Record("Sign in", DialogButtonStyle::Accent);
  auto cancel = Record("Cancel", DialogButtonStyle::Alternate);
  // Called through the base type, MessageRoutine takes the body before the title and only two
  // records. The panel's own form, used in the other tests, takes the title first and three
  // records.
  DialogPanel& seam = *dialog;
  const engine::Coroutine run =
      dialog->StartCoroutine(seam.MessageRoutine(*page, std::string("Body"), "Account", confirm, cancel));
  Frames(2);
  EXPECT_EQ(Text(PageTexts::kDialogText).text(), "Body");
  // This form has no third record, so the third button stays hidden; confirm lands on button 0 and
  // cancel on button 1.
  EXPECT_FALSE(UiPanelBase::IsShown(Button(2)));
  Click(Button(1));
  Frames(2);
  EXPECT_TRUE(run.IsFinished());
  EXPECT_TRUE(cancel->Pressed);
  EXPECT_FALSE(confirm->Pressed);
}

TEST_F(DialogTest, AMissingPartEndsTheRoutineWithAnErrorNamingIt) {
  engine::LogCapture log;
  // No record asks for this button, yet the routine needs all the dialog's parts and cannot go on
  // without it.
  Find(PageTexts::kDialogButtonThird).RemoveFromHierarchy();
  const engine::Coroutine run = dialog->StartCoroutine(dialog->ChoiceRoutine("T", "x", nullptr, nullptr, nullptr));
  Frames(2);
  // The routine ends by itself here, with no click, so a caller is not left waiting on a broken
  // page.
  EXPECT_TRUE(run.IsFinished());
  bool named = false;
  // It is enough that one logged message contains the missing element's name; the rest of the
  // wording is left open.
  for (const auto& entry : log.Entries()) named = named || entry.message.find(PageTexts::kDialogButtonThird) != std::string::npos;
  EXPECT_TRUE(named);
}

}  // namespace
}  // namespace appweave::ui
