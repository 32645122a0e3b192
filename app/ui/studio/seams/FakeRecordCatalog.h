// A recording stand-in for a studio record list: records hold objects in `objects`, keypoint ids
// are the record indices, names are "<prefix><index>", and RecordChain returns `chains[index]`.
#pragma once

#include "app/ui/studio/seams/RecordCatalog.h"

namespace appweave {

// Stands in for a record list with state that tests may read and set directly. Writing to objects
// sets up assignments without raising assignCalls, but skips the release that AssignObject does;
// if two records then hold one object, RecordOfObject returns the lower index.
class FakeRecordCatalog : public RecordCatalog {
 public:
  // Every record starts empty. The count must not be negative, since the cast to an unsigned size
  // would turn it into a huge one.
  FakeRecordCatalog(std::string prefix, std::int32_t count) : objects(static_cast<std::size_t>(count), -1), prefix_(std::move(prefix)) {}

  std::int32_t RecordCount() const override { return static_cast<std::int32_t>(objects.size()); }
  std::string RecordName(std::int32_t index) const override { return prefix_ + std::to_string(index); }
  std::string DisplayName(std::int32_t index) const override { return "Record " + RecordName(index); }
  std::int32_t ObjectOfRecord(std::int32_t index) const override;
  std::int32_t RecordOfObject(std::int32_t object) const override;
  void AssignObject(std::int32_t index, std::int32_t object) override;
  std::map<std::int32_t, std::int32_t> GetCurrentIds() const override;
  void HoverRecord(std::int32_t index) override;
  void SelectRecord(std::int32_t index) override;
  std::vector<std::int32_t> RecordChain(std::int32_t index, const RecordCatalog& other,
                                        const std::map<std::int32_t, std::int32_t>& pickedIds) const override;

  std::vector<std::int32_t> objects;
  // Keyed by record index; a record without an entry has an empty chain.
  std::map<std::int32_t, std::vector<std::int32_t>> chains;
  std::int32_t hovered = -1;
  std::int32_t selected = -1;
  int hoverCalls = 0;
  int selectCalls = 0;
  int assignCalls = 0;

 private:
  std::string prefix_;
};

}  // namespace appweave
