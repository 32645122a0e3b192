#pragma once
// The model objects the joint set-up hands to the actor set-up views and takes back from them:
// the messages of a run (JointLabelList), the branch points met while growing finger chains
// (JointBranchChoice), the result of one run (JointSetupResult), and the user's picks at branch
// points kept between runs (JointChoiceTable). IJointDefinitionView is what the set-up reads of an
// actor definition.

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/avatar/seams/PoseKinematicsSeam.h"
#include "platform/engine/math/Matrix4x4.h"

namespace appweave {

// What the joint set-up reads of an actor definition.
class IJointDefinitionView {
 public:
  virtual ~IJointDefinitionView() = default;
  // The slot of joint types 1-16; null for other values.
  virtual std::shared_ptr<IJointSlot> GetJointSlot(int32_t jointType) const = 0;
  // One rest local matrix per rig node, in node order.
  virtual std::span<const engine::Matrix4x4> RestLocalMatrices() const = 0;
  // All rig node names joined by ',' (empty when the definition has none).
  virtual std::string_view NodeNames() const = 0;
};

class JointLabelList {
 public:
  struct Item {
    int32_t code = 0;
    std::string text;
    bool isError = false;
  };
  struct Row {
    std::string text;
    bool isError = false;
  };

  void Add(std::string text) { items_.push_back({code_, std::move(text), false}); }
  void AddError(std::string text) { items_.push_back({code_, std::move(text), true}); }
  int Count() const { return static_cast<int>(items_.size()); }
  // The (text, isError) rows of the items with that code, in order.
  std::vector<Row> Find(int32_t code) const;
  void Clear() {
    items_.clear();
    code_ = 0;
  }
  void CopyTexts(int32_t code, std::vector<std::string>& out) const;
  void CopyAllTexts(std::vector<std::string>& out) const;

  // The code stamped on new items.
  int32_t Code() const { return code_; }
  void SetCode(int32_t code) { code_ = code; }
  const std::vector<Item>& Items() const { return items_; }

 private:
  std::vector<Item> items_;
  int32_t code_ = 0;
};

struct JointBranchChoice {
  int32_t node = 0;                 // where the finger chain branched
  std::vector<int32_t> candidates;  // its unclaimed children, in child order
  int32_t chosen = -1;              // the child taken; -1 when none
  int32_t position = 0;             // chain length at the branch
};

struct JointSetupResult {
  int32_t trunkEnd = -1;
  JointLabelList messages;
  std::vector<int32_t> missingTypes;
  std::map<int32_t, std::vector<JointMapEntry>> chains;
  std::map<int32_t, std::vector<JointBranchChoice>> branchChoices;

  void AddBranchChoice(int32_t jointType, JointBranchChoice choice) {
    branchChoices[jointType].push_back(std::move(choice));
  }
};

class JointChoiceTable {
 public:
  // From the definition's finger chains (hand A's types, then hand B's): for each pair of
  // consecutive entries the first node prefers the second; the first pair met for a node wins.
  void BuildFromDefinition(const IJointDefinitionView& definition);
  // The preferred child of node, or -1.
  int32_t Get(int32_t node) const;
  // A negative child removes the node's entry; otherwise stores it.
  void Set(int32_t node, int32_t child);
  void SetCell(int32_t node, int32_t child) { Set(node, child); }
  const std::unordered_map<int32_t, int32_t>& PreferredChild() const { return preferredChild_; }

 private:
  std::unordered_map<int32_t, int32_t> preferredChild_;
};

}  // namespace appweave
