#pragma once
// The text rows of the solver data (display strings, one list per row) and the helpers both
// generations build them with. The rows need repaired data (EnsureDefaults); incomplete data throws
// InvalidDataError instead of reading a missing part.

#include <string>
#include <vector>

#include "app/foundation/Errors.h"
#include "app/pose/SolverDataLimbParts.h"
#include "app/pose/SolverDataLimbState.h"

namespace appweave {

struct SolverDataTextRows {
  std::vector<std::string> TransformRow, LegARow, LegBRow, ArmARow, ArmBRow;
};

struct SolverDataOffsetRows {
  std::vector<std::string> BaseRow, EndRow, LegStartRow;
  std::vector<std::vector<std::string>> BoneRows;
};

using SolverDataCTextRows = SolverDataTextRows;
using SolverDataC2TextRows = SolverDataTextRows;
using SolverDataCOffsetRows = SolverDataOffsetRows;
using SolverDataC2OffsetRows = SolverDataOffsetRows;

namespace solver_data {

template <class T>
const T& Require(const Part<T>& part, const char* what) {
  if (!part)
    throw InvalidDataError(std::string("solver data has no ") + what + " (repair it first)");
  return *part;
}

template <int G>
std::vector<std::string> TransformRow(const SolverDataTransformT<G>& t) {
  return {Text(t.FactorA), Text(t.FactorB), Text(t.OffsetA),
          Text(t.OffsetB), Text(t.FactorC), Text(t.FactorD)};
}

// The limb entry at index (four are needed), its params and their tuning.
template <int G>
const SolverDataParamsT<G>& LimbParams(const PartArray<SolverDataPairT<G>>& limbs, size_t index) {
  if (!limbs || limbs->size() <= index)
    throw InvalidDataError("solver data has fewer than four limb entries");
  const SolverDataPairT<G>& pair = Require((*limbs)[index], "limb entry");
  const SolverDataParamsT<G>& params = Require(pair.Params, "limb params");
  Require(params.Tuning, "limb tuning");
  return params;
}

// Enabled, LengthBlend, FloorHeight, ContactMode, FollowSourceDirection.
template <int G>
void AppendParams(std::vector<std::string>& row, const SolverDataParamsT<G>& p) {
  row.push_back(Text(p.Enabled));
  row.push_back(Text(p.LengthBlend));
  row.push_back(Text(p.FloorHeight));
  row.push_back(ContactModeName(p.ContactMode));
  row.push_back(Text(p.FollowSourceDirection));
}

template <int G>
std::vector<std::string> LegRow(const SolverDataParamsT<G>& p) {
  std::vector<std::string> row;
  AppendParams(row, p);
  row.push_back(Text(p.Tuning->PlantEnabled));
  row.push_back(Text(p.Tuning->SmoothTime));
  row.push_back(Text(p.Tuning->ReleaseDistance));
  row.push_back(Text(p.Tuning->MaxFootSpeed));
  return row;
}

// One side's hand values of an arm row: the forearm twist weight, the first finger's twist keep,
// the rest blend, the spread strength and the four curl values.
struct HandSide {
  float twistWeight;
  float twistKeep;
  bool restBlend;
  float spread;
  const ValueArray<float>& curl;
};

inline void AppendHandSide(std::vector<std::string>& row, const HandSide& side) {
  row.push_back(Text(side.twistWeight));
  row.push_back(Text(side.twistKeep));
  row.push_back(Text(side.restBlend));
  row.push_back(Text(side.spread));
  if (!side.curl || side.curl->size() < 4)
    throw InvalidDataError("solver data has a curl array of fewer than 4 values");
  for (size_t i = 0; i < 4; ++i) row.push_back(Text((*side.curl)[i]));
}

template <int G, class Root>
SolverDataOffsetRows OffsetRows(const Root& root) {
  const SolverDataLimbStateT<G>& offsets = Require(root.Offsets, "offsets");
  const SolverDataTrunkOffsetsT<G>& trunk = Require(offsets.TrunkOffsets, "trunk offsets");
  const SolverDataScalarT<G>& trunkChain = Require(root.TrunkChain, "trunk chain");
  if (!offsets.LegStarts || !trunk.BoneOffsets)
    throw InvalidDataError("solver data offsets are incomplete");
  SolverDataOffsetRows rows;
  rows.BaseRow = {Text(trunk.BaseOffset.First), Text(trunk.BaseOffset.Second)};
  rows.EndRow = {Text(trunk.EndOffset.First), Text(trunk.EndOffset.Second), Text(trunkChain.Value)};
  for (const auto& leg : *offsets.LegStarts)
    rows.LegStartRow.push_back(Text(Require(leg, "leg start").Position));
  for (const auto& pair : *trunk.BoneOffsets)
    rows.BoneRows.push_back({Text(pair.First), Text(pair.Second)});
  return rows;
}

// The parts both roots have, created when missing (Limbs padded to four, null entries and their
// sub-parts made as the limb's default; Offsets completed).
template <int G, class Root>
void RepairCommonParts(Root& root) {
  if (!root.Transform) root.Transform = std::make_shared<SolverDataTransformT<G>>();
  if (!root.TrunkChain) root.TrunkChain = std::make_shared<SolverDataScalarT<G>>();
  const size_t limbCount = root.Limbs ? std::max<size_t>(root.Limbs->size(), 4) : 4;
  RepairPartArray(root.Limbs, limbCount,
                  [](size_t i) { return SolverDataPairT<G>::CreateDefault(i); });
  for (size_t i = 0; i < root.Limbs->size(); ++i) (*root.Limbs)[i]->Repair(i);
  if (!root.Offsets) root.Offsets = std::make_shared<SolverDataLimbStateT<G>>();
  root.Offsets->Repair();
  if (!root.ArmTwist) root.ArmTwist = std::make_shared<SolverDataArmTwistT<G>>();
}

template <int G, class Root>
void CreateCommonDefaults(Root& root) {
  root.Transform = std::make_shared<SolverDataTransformT<G>>();
  root.TrunkChain = std::make_shared<SolverDataScalarT<G>>();
  root.Limbs = std::make_shared<std::vector<Part<SolverDataPairT<G>>>>();
  for (size_t i = 0; i < 4; ++i) root.Limbs->push_back(SolverDataPairT<G>::CreateDefault(i));
  root.Offsets = std::make_shared<SolverDataLimbStateT<G>>();
  root.ArmTwist = std::make_shared<SolverDataArmTwistT<G>>();
}

template <class Root>
void CloneCommonParts(const Root& from, Root& to) {
  to.Transform = ClonePart(from.Transform);
  to.TrunkChain = ClonePart(from.TrunkChain);
  to.Limbs = ClonePartArray(from.Limbs);
  to.Offsets = ClonePart(from.Offsets);
  to.Hands = ClonePart(from.Hands);
  to.ArmTwist = ClonePart(from.ArmTwist);
}

template <class Root>
bool CommonPartsDiffer(const Root& a, const Root& b) {
  return PartDiffers(a.Transform, b.Transform) || PartDiffers(a.TrunkChain, b.TrunkChain) ||
         PartArrayDiffers(a.Limbs, b.Limbs) || PartDiffers(a.Offsets, b.Offsets) ||
         PartDiffers(a.Hands, b.Hands) || PartDiffers(a.ArmTwist, b.ArmTwist);
}

}  // namespace solver_data
}  // namespace appweave
