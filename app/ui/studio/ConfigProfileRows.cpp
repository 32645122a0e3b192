/*
 * Builds the table of profile slider rows on first use and moves values between a slider's
 * position and a profile's fields. A row carries no state of its own: its get and set are plain
 * function pointers, instantiated from the small templates with the graph row or field fixed at
 * compile time. A slider move goes through Apply, which turns the position into a value, stores
 * it, reads it back and reports a corrected position when the setter kept something else. The
 * level heights and the end height are stored through RangeGraphControl, the other fields
 * directly.
 */
#include "app/ui/studio/ConfigProfileRows.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/ui/framework/RangeGraphControl.h"
#include "app/ui/studio/StudioTexts.h"

namespace appweave {
namespace {

using ui::RangeGraphAction;
using ui::RangeGraphControl;

// Indices into RangeGraphControl::kRanges, in its order.
enum RangeIndex { kHeight, kWidth, kDepth, kBase, kEnd, kCapExtent, kCapRadius, kCapOffset, kCapHeight };

// The inverted row: stored values from kInvertTop (position 0) down by kInvertSpan (position 1).
constexpr float kInvertTop = 6.0f;
constexpr float kInvertSpan = 4.0f;
// The tail row's range.
constexpr float kTailLow = 0.0f;
constexpr float kTailHigh = 0.3f;

// Row is a RangeGraphAction value, so the numbers 0 to 3 in BuildRows pick the level. The
// reference points into p itself, so a write through it changes the profile.
template <int Row>
ProfileKey& RowAt(ProfileCurveSet& p) {
  return RangeGraphControl::RowOf(p, static_cast<RangeGraphAction>(Row));
}
// The cast lets the const overload use the same lookup as the writable one; the result is const
// again, so the getters cannot write through it.
template <int Row>
const ProfileKey& RowAt(const ProfileCurveSet& p) {
  return RangeGraphControl::RowOf(const_cast<ProfileCurveSet&>(p), static_cast<RangeGraphAction>(Row));
}

template <int Row, float ProfileKey::*Field>
float GetKey(const ProfileCurveSet& p) {
  return RowAt<Row>(p).*Field;
}
template <int Row, float ProfileKey::*Field>
void SetKey(ProfileCurveSet& p, float v) {
  RowAt<Row>(p).*Field = v;
}
// Goes through the graph's setter instead of writing Key, because a level's height is limited by
// its neighbours. The stored height may therefore differ from v, which is why Apply reads it back.
template <int Row>
void SetHeight(ProfileCurveSet& p, float v) {
  RangeGraphControl::SetValueForKey(p, static_cast<RangeGraphAction>(Row), v);
}
template <float ProfileCurveSet::*Field>
float GetScalar(const ProfileCurveSet& p) {
  return p.*Field;
}
template <float ProfileCurveSet::*Field>
void SetScalar(ProfileCurveSet& p, float v) {
  p.*Field = v;
}

// For rows whose limits come from the graph's table: range must be the index of the wanted entry
// of kRanges, so RangeIndex has to keep that table's order. Such rows are never inverted.
ConfigProfileRow Row(std::string name, ConfigRowParent parent, RangeGraphAction section, RangeIndex range,
                     float (*get)(const ProfileCurveSet&), void (*set)(ProfileCurveSet&, float)) {
  const RangeGraphControl::ValueRange r = RangeGraphControl::kRanges[range];
  return ConfigProfileRow{std::move(name), parent, section, r.min, r.max, false, get, set};
}

// The dash after the column is needed: ConfigEditorTexts::TextsOf recognises a key row's column by
// its name followed by a dash.
std::string KeyRowName(const char* column, int row) {
  return std::string(StudioTexts::kKeyRowPrefix) + column + "-" + StudioTexts::kActionNames[row];
}

// Back and front share the depth range. These three values are written straight to their fields,
// so they are kept as asked.
template <int K>
void AddKeyRowValues(std::vector<ConfigProfileRow>& rows) {
  const auto section = static_cast<RangeGraphAction>(K);
  rows.push_back(Row(KeyRowName("width", K), ConfigRowParent::Section, section, kWidth,
                     &GetKey<K, &ProfileKey::HalfWidth>, &SetKey<K, &ProfileKey::HalfWidth>));
  rows.push_back(Row(KeyRowName("back", K), ConfigRowParent::Section, section, kDepth,
                     &GetKey<K, &ProfileKey::BackDepth>, &SetKey<K, &ProfileKey::BackDepth>));
  rows.push_back(Row(KeyRowName("front", K), ConfigRowParent::Section, section, kDepth,
                     &GetKey<K, &ProfileKey::FrontDepth>, &SetKey<K, &ProfileKey::FrontDepth>));
}

template <int K>
void AddKeyRow(std::vector<ConfigProfileRow>& rows) {
  rows.push_back(Row(KeyRowName("height", K), ConfigRowParent::Section, static_cast<RangeGraphAction>(K), kHeight,
                     &GetKey<K, &ProfileKey::Key>, &SetHeight<K>));
  AddKeyRowValues<K>(rows);
}

// The order of the calls is the order in which All hands out the rows. Level 0 gets three rows and
// no height, levels 1 to 3 get four each, and twelve single rows follow: 3 + 12 + 12 = 27.
std::vector<ConfigProfileRow> BuildRows() {
  std::vector<ConfigProfileRow> rows;
  AddKeyRowValues<0>(rows);
  AddKeyRow<1>(rows);
  AddKeyRow<2>(rows);
  AddKeyRow<3>(rows);
  using P = ProfileCurveSet;
  constexpr auto kSec = ConfigRowParent::Section;
  // TopKey is read directly but written through the graph's setter, like the level heights, so it
  // too may end up at another value than the slider asked for.
  rows.push_back(Row("cfg-end-height", kSec, RangeGraphAction::LevelEnd, kHeight, &GetScalar<&P::TopKey>,
                     [](P& p, float v) { RangeGraphControl::SetValueForKey(p, RangeGraphAction::LevelEnd, v); }));
  rows.push_back(Row("cfg-end-width", kSec, RangeGraphAction::LevelEnd, kEnd, &GetScalar<&P::TopHalfWidth>,
                     &SetScalar<&P::TopHalfWidth>));
  rows.push_back(Row("cfg-end-depth", kSec, RangeGraphAction::LevelEnd, kEnd, &GetScalar<&P::TopDepth>,
                     &SetScalar<&P::TopDepth>));
  // The pairing of row and field is fixed here and cannot be read off the names: cfg-cap-radius
  // edits HeadRadiusForward, cfg-cap-back HeadRadiusUp and cfg-cap-front HeadRadiusDown.
  rows.push_back(Row("cfg-cap-width", kSec, RangeGraphAction::Cap, kCapExtent, &GetScalar<&P::HeadRadiusSide>,
                     &SetScalar<&P::HeadRadiusSide>));
  rows.push_back(Row("cfg-cap-radius", kSec, RangeGraphAction::Cap, kCapRadius, &GetScalar<&P::HeadRadiusForward>,
                     &SetScalar<&P::HeadRadiusForward>));
  rows.push_back(Row("cfg-cap-back", kSec, RangeGraphAction::Cap, kCapExtent, &GetScalar<&P::HeadRadiusUp>,
                     &SetScalar<&P::HeadRadiusUp>));
  rows.push_back(Row("cfg-cap-front", kSec, RangeGraphAction::Cap, kCapExtent, &GetScalar<&P::HeadRadiusDown>,
                     &SetScalar<&P::HeadRadiusDown>));
  rows.push_back(Row("cfg-cap-offset", kSec, RangeGraphAction::Cap, kCapOffset, &GetScalar<&P::HeadOffsetForward>,
                     &SetScalar<&P::HeadOffsetForward>));
  rows.push_back(Row("cfg-cap-height", kSec, RangeGraphAction::Cap, kCapHeight, &GetScalar<&P::HeadOffsetUp>,
                     &SetScalar<&P::HeadOffsetUp>));
  rows.push_back(Row("cfg-base-depth", kSec, RangeGraphAction::Base, kBase, &GetScalar<&P::BottomCapRadius>,
                     &SetScalar<&P::BottomCapRadius>));
  // Filled in by hand because its range is not in the graph's table. The 0 and 1 are not used for
  // the mapping, since an inverted row is converted with kInvertTop and kInvertSpan.
  rows.push_back(ConfigProfileRow{"cfg-exponent", ConfigRowParent::ResetGroup, RangeGraphAction::Level0, 0.0f, 1.0f,
                                  true, &GetScalar<&P::CrossSectionExponent>,
                                  &SetScalar<&P::CrossSectionExponent>});
  rows.push_back(ConfigProfileRow{"cfg-tail", ConfigRowParent::TailGroup, RangeGraphAction::Level0, kTailLow,
                                  kTailHigh, false, &GetScalar<&P::Margin>, &SetScalar<&P::Margin>});
  return rows;
}

// The tolerance is a millionth of the larger magnitude, so 4.0 and 4.000002 count as equal while
// 4.0 and 4.01 do not. The tiny floor matters when both are 0: the comparison is strict, and a
// tolerance of 0 would call them different.
bool ApproximatelyEqual(float a, float b) {
  const float tolerance =
      std::max(0.000001f * std::max(std::abs(a), std::abs(b)), std::numeric_limits<float>::min() * 8.0f);
  return std::abs(a - b) < tolerance;
}

}  // namespace

// On the inverted row 6 gives 0, 5 gives 0.25 and 2 gives 1, with values beyond held at the ends.
// Other rows may leave 0..1: on the tail row 0.15 gives 0.5 and 0.45 gives 1.5. They need high to
// differ from low.
float ConfigProfileRow::ToPosition(float value) const {
  if (inverted) return std::clamp((kInvertTop - value) / kInvertSpan, 0.0f, 1.0f);
  return (value - low) / (high - low);
}

// The inverse of ToPosition: 0.25 gives 5 on the inverted row. Only that row clamps t; on the
// others a t outside 0..1 gives a value outside low..high.
float ConfigProfileRow::FromPosition(float t) const {
  if (inverted) return kInvertTop - kInvertSpan * std::clamp(t, 0.0f, 1.0f);
  return low + (high - low) * t;
}

namespace ConfigProfileRows {

// The list is not changed after it is built, so the pointers Find returns stay valid and may be
// kept.
const std::vector<ConfigProfileRow>& All() {
  static const std::vector<ConfigProfileRow> rows = BuildRows();
  return rows;
}

const ConfigProfileRow* Find(const std::string& name) {
  for (const ConfigProfileRow& row : All()) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

// The read-back is compared with the value and not with t, so a t of 1.2 on the inverted row
// stores 2 and reports no correction.
std::optional<float> Apply(const ConfigProfileRow& row, ProfileCurveSet& profile, float t) {
  const float value = row.FromPosition(t);
  row.set(profile, value);
  const float back = row.get(profile);
  if (ApproximatelyEqual(back, value)) return std::nullopt;
  return row.ToPosition(back);
}

}  // namespace ConfigProfileRows

}  // namespace appweave
