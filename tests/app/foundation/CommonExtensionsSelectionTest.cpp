/*
 * Checks helpers that keep a selected flag on shared records within a list. The changing calls
 * clear the flags of other records and set the target's, and the reading calls look for the first
 * record whose flag is set. Lists hold shared pointers, so a change made through one holder is
 * seen by the rest.
 */
#include "app/foundation/CommonExtensionsSelection.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/foundation/Errors.h"

namespace appweave {
namespace {

namespace CE = CommonExtensions;
using Item = std::shared_ptr<SelectableRecord>;
using List = std::vector<Item>;

// Ids and labels come from the position, so two lists made from equal flags match in text though
// they hold different records.
List Make(const std::vector<bool>& flags) {
  List list;
  for (std::size_t i = 0; i < flags.size(); ++i) {
    list.push_back(std::make_shared<SelectableRecord>("id" + std::to_string(i),
                                                      "label" + std::to_string(i), flags[i]));
  }
  return list;
}

std::vector<bool> Flags(const List& list) {
  std::vector<bool> out;
  for (const auto& item : list) out.push_back(item->Selected);
  return out;
}

TEST(CommonExtensionsSelectionTest, ReadingTheSelection) {
  struct Row {
    std::vector<bool> flags;
    int index;
  };
  const Row rows[] = {{{}, -1}, {{false, false}, -1}, {{false, true, true}, 1}, {{true}, 0}};
  for (const Row& r : rows) {
    const List list = Make(r.flags);
    EXPECT_EQ(CE::IndexOfSelected(list), r.index);
    EXPECT_EQ(CE::GetSelected(list), r.index < 0 ? nullptr : list[r.index]);
  }
  List withHole = Make({false, false});
  // The null sits after an unselected record, so the search has to reach it: false, null, false.
  withHole.insert(withHole.begin() + 1, nullptr);
  EXPECT_THROW(CE::GetSelected(withHole), engine::NullReferenceException);
}

TEST(CommonExtensionsSelectionTest, ChangingTheSelection) {
  List list = Make({true, false, true});
  CE::SelectOnly(list, list[1]);
  EXPECT_EQ(Flags(list), (std::vector<bool>{false, true, false}));
  CE::SelectOnly(list, Item());  // no target: only clears
  EXPECT_EQ(Flags(list), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(CE::SelectAt(list, 2), list[2]);
  EXPECT_EQ(Flags(list), (std::vector<bool>{false, false, true}));
  EXPECT_THROW(CE::SelectAt(list, 3), IndexError);

  const Item stranger = std::make_shared<SelectableRecord>("x", "x");
  // The stranger is not in the list, so there is no index to report.
  EXPECT_EQ(CE::SelectOnlyIndexOf(list, stranger), -1);
  EXPECT_TRUE(stranger->Selected);  // set all the same
  EXPECT_EQ(CE::SelectOnlyIndexOf(list, list[0]), 0);
  EXPECT_EQ(Flags(list), (std::vector<bool>{true, false, false}));

  CE::SelectOnlyAndAdd(list, stranger);
  EXPECT_EQ(list.back(), stranger);
  // Index 3 also shows that list[0], selected just before, was cleared, since the search returns
  // the first selected record.
  EXPECT_EQ(CE::IndexOfSelected(list), 3);

  List three = Make({true, true, false});
  const Item last = CE::SelectLast(three);
  EXPECT_EQ(last, three[2]);
  EXPECT_EQ(Flags(three), (std::vector<bool>{false, false, true}));
  List empty;
  EXPECT_EQ(CE::SelectLast(empty), nullptr);
  CE::ClearSelection(three);
  EXPECT_EQ(CE::IndexOfSelected(three), -1);
}

TEST(CommonExtensionsSelectionTest, IdentifiersAndComparison) {
  List list = Make({false, false});
  EXPECT_TRUE(CE::IdsValidAndUnique(list));
  EXPECT_TRUE(CE::IdsValidAndUnique(List{}));
  list[1]->Id = "id0";
  EXPECT_FALSE(CE::IdsValidAndUnique(list));
  // An empty id is refused even though it differs from id0.
  list[1]->Id = "";
  EXPECT_FALSE(CE::IdsValidAndUnique(list));

  const List a = Make({false, true}), b = Make({false, true}), c = Make({true, true});
  EXPECT_TRUE(CE::SameTextsAndSelection(a, b));
  EXPECT_FALSE(CE::SameTextsAndSelection(a, c));  // differs only in one flag
  EXPECT_TRUE(CE::SameTextsAndSelection(List{}, List{}));
  EXPECT_FALSE(CE::SameTextsAndSelection(a, Make({false})));
  // The list is const but the records behind its pointers are not, so b can still be altered; the
  // flags stay equal and only a label differs.
  b[0]->Label = "other";
  EXPECT_FALSE(CE::SameTextsAndSelection(a, b));
}

}  // namespace
}  // namespace appweave
