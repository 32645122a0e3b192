// What the studio uses of its two record lists (built by the studio's other half): one row per
// record of a keypoint table, each holding the object assigned to it (-1 none). The controller
// hovers, selects and assigns through it, and asks it for a picked record's chain of nodes.
// FakeRecordCatalog keeps the assignments in a vector and records the calls. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace appweave {

class RecordCatalog {
 public:
  virtual ~RecordCatalog() = default;

  virtual std::int32_t RecordCount() const = 0;
  // The record's name (from the list's name table) and the display name of its code.
  virtual std::string RecordName(std::int32_t index) const = 0;
  virtual std::string DisplayName(std::int32_t index) const = 0;
  // The object record index holds (-1 none), and the record holding object (-1 none).
  virtual std::int32_t ObjectOfRecord(std::int32_t index) const = 0;
  virtual std::int32_t RecordOfObject(std::int32_t object) const = 0;
  // Every record holding object lets it go, then record index holds it; rows refresh, events.
  virtual void AssignObject(std::int32_t index, std::int32_t object) = 0;
  // Keypoint id -> object index of the current assignments.
  virtual std::map<std::int32_t, std::int32_t> GetCurrentIds() const = 0;
  virtual void HoverRecord(std::int32_t index) = 0;
  virtual void SelectRecord(std::int32_t index) = 0;
  // The nodes of record index's chain that its chain holder accepts, in chain order, given the
  // other list and the assignments of both lists.
  virtual std::vector<std::int32_t> RecordChain(std::int32_t index, const RecordCatalog& other,
                                                const std::map<std::int32_t, std::int32_t>& pickedIds) const = 0;
};

}  // namespace appweave
