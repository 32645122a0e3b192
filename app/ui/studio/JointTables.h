// The studio's two static joint tables (14 body rows, 10 finger rows), the parent relation between
// their rows, and the table-only rules: side prefixes, mirror partners, readable keypoint labels,
// row ancestry and the bone-hierarchy test. Prefix tests and lower-casing are ordinal and
// independent of any locale. Every walk stops after as many steps as there are rows or bones, so
// a cyclic hierarchy gives "not below" instead of a hang.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace appweave {

struct JointRecord {
  std::string name;   // unique; the row element's name
  std::string title;  // shared by mirrored rows
  std::int32_t jointType = 0;
  std::int32_t keypoint = 0;
};

namespace JointTables {

const std::vector<JointRecord>& BodyJoints();
const std::vector<JointRecord>& FingerJoints();
// FingerJoints when fingers, else BodyJoints.
const std::vector<JointRecord>& GetTable(bool fingers);
std::vector<std::string> GetRowNames(bool fingers);
// Whether name is the body list's root row (row 0).
bool IsRootName(std::string_view name);

bool HasFirstSidePrefix(std::string_view name);
bool HasSecondSidePrefix(std::string_view name);
// The row of table holding the mirror image of a first-side row, or -1.
std::int32_t MirrorPartnerRow(const std::vector<JointRecord>& table, std::int32_t row);

// The side tag followed by the title in lower case of the first row (body, then fingers) carrying
// keypoint. IndexError when no row carries it.
std::string GetJointLabel(std::int32_t keypoint);
// What a body row shows as its title: a sided row names its side ("Left upper arm", "Right
// toes"), the others their title. A finger row, shown under its own hand, keeps its title.
std::string GetRowTitle(const JointRecord& record, bool fingers);

// The parent row's name (spanning both tables), or empty for the root and unknown names.
std::string_view ParentOf(std::string_view name);
// The parent, its parent and so on; the row itself is not included, the root yields nothing.
std::vector<std::string_view> Ancestors(std::string_view name);
bool HasAncestor(std::string_view name, std::string_view ancestor);

// True when b is a proper ancestor of bone a in the hierarchy (parents: one per bone, -1 root).
// Bones outside the hierarchy are below nothing.
bool IsBelow(std::int32_t a, std::int32_t b, std::span<const std::int32_t> parents);

}  // namespace JointTables
}  // namespace appweave
