/*
 * Turns the constant row data into two tables of records and answers questions about names, sides,
 * labels and ancestry. Mirror and label searches walk the built records, while the root test and
 * the parent lookup read the raw row arrays directly. Ancestry rests on a single step, from a name
 * to its parent's name, which is repeated until it gives an empty name. The bone-hierarchy test
 * stands apart: it uses just the parent array its caller passes in.
 */
#include "app/ui/studio/JointTables.h"

#include <algorithm>

#include "app/foundation/Errors.h"
#include "app/ui/studio/data/JointRowTexts.h"

namespace appweave::JointTables {
namespace {

template <std::size_t N>
std::vector<JointRecord> MakeTable(const std::array<JointRowTexts::RowData, N>& rows) {
  std::vector<JointRecord> table;
  table.reserve(N);
  for (const JointRowTexts::RowData& r : rows) table.push_back(JointRecord{r.name, r.title, r.jointType, r.keypoint});
  return table;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// The longest chain of parents that distinct rows could form; Ancestors stops at this length.
constexpr std::size_t kRowCount = JointRowTexts::kBodyRows.size() + JointRowTexts::kFingerRows.size();

}  // namespace

const std::vector<JointRecord>& BodyJoints() {
  // Built on the first call, once even if several threads arrive together, and kept until the
  // program ends, so callers may hold on to the returned reference.
  static const std::vector<JointRecord> table = MakeTable(JointRowTexts::kBodyRows);
  return table;
}

const std::vector<JointRecord>& FingerJoints() {
  static const std::vector<JointRecord> table = MakeTable(JointRowTexts::kFingerRows);
  return table;
}

const std::vector<JointRecord>& GetTable(bool fingers) { return fingers ? FingerJoints() : BodyJoints(); }

std::vector<std::string> GetRowNames(bool fingers) {
  std::vector<std::string> names;
  for (const JointRecord& r : GetTable(fingers)) names.push_back(r.name);
  return names;
}

bool IsRootName(std::string_view name) { return name == JointRowTexts::kBodyRows[0].name; }

bool HasFirstSidePrefix(std::string_view name) { return StartsWith(name, JointRowTexts::kFirstSidePrefix); }
bool HasSecondSidePrefix(std::string_view name) { return StartsWith(name, JointRowTexts::kSecondSidePrefix); }

std::int32_t MirrorPartnerRow(const std::vector<JointRecord>& table, std::int32_t row) {
  // A negative row converts to a huge unsigned index, so at() throws std::out_of_range for it just
  // as for a row past the end.
  const std::string& name = table.at(static_cast<std::size_t>(row)).name;
  if (!HasFirstSidePrefix(name)) return -1;
  const std::string partner =
      std::string(JointRowTexts::kSecondSidePrefix) + name.substr(JointRowTexts::kSidePrefixLength);
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i].name == partner) return static_cast<std::int32_t>(i);
  }
  return -1;
}

std::string GetJointLabel(std::int32_t keypoint) {
  for (const std::vector<JointRecord>* table : {&BodyJoints(), &FingerJoints()}) {
    for (const JointRecord& r : *table) {
      if (r.keypoint != keypoint) continue;
      const char* tag = HasFirstSidePrefix(r.name)    ? JointRowTexts::kFirstSideTag
                        : HasSecondSidePrefix(r.name) ? JointRowTexts::kSecondSideTag
                                                      : "";
      return tag + AsciiLower(r.title);
    }
  }
  throw IndexError("joint label: no joint row carries keypoint " + std::to_string(keypoint));
}

std::string GetRowTitle(const JointRecord& record, bool fingers) {
  const char* side = fingers                              ? nullptr
                     : HasFirstSidePrefix(record.name)    ? JointRowTexts::kFirstSideTitle
                     : HasSecondSidePrefix(record.name)   ? JointRowTexts::kSecondSideTitle
                                                          : nullptr;
  return side != nullptr ? side + AsciiLower(record.title) : record.title;
}

std::string_view ParentOf(std::string_view name) {
  auto lookUp = [&](const auto& rows) -> std::string_view {
    for (const JointRowTexts::RowData& r : rows) {
      // parentRow indexes the body rows even when the row found is a finger row, so fingers hang
      // from body rows and not from each other.
      if (name == r.name) return r.parentRow < 0 ? std::string_view{} : JointRowTexts::kBodyRows[static_cast<std::size_t>(r.parentRow)].name;
    }
    return {};
  };
  const std::string_view body = lookUp(JointRowTexts::kBodyRows);
  // An empty body result can mean the root or a name the body rows lack. Both go on to the finger
  // rows, and a name missing there too stays empty.
  return body.empty() ? lookUp(JointRowTexts::kFingerRows) : body;
}

std::vector<std::string_view> Ancestors(std::string_view name) {
  std::vector<std::string_view> chain;
  for (std::string_view p = ParentOf(name); !p.empty() && chain.size() < kRowCount; p = ParentOf(p)) chain.push_back(p);
  return chain;
}

bool HasAncestor(std::string_view name, std::string_view ancestor) {
  const std::vector<std::string_view> chain = Ancestors(name);
  return std::find(chain.begin(), chain.end(), ancestor) != chain.end();
}

bool IsBelow(std::int32_t a, std::int32_t b, std::span<const std::int32_t> parents) {
  const auto count = static_cast<std::int32_t>(parents.size());
  if (a < 0 || a >= count) return false;
  std::int32_t p = parents[static_cast<std::size_t>(a)];
  // The range test on p comes before the comparison, so b = -1 matches nothing, not even at the
  // root. With parents {-1, 0, 1}, a = 2 and b = 0, p is 1 at first and 0 on the second step,
  // which gives true.
  for (std::int32_t steps = 0; steps < count && p >= 0 && p < count; ++steps) {
    if (p == b) return true;
    p = parents[static_cast<std::size_t>(p)];
  }
  return false;
}

}  // namespace appweave::JointTables
