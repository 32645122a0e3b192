#include "app/core/TakeDetails.h"

#include <cmath>

namespace appweave {
namespace {

using engine::Vector3;

// Bones 1-54 (entry k - 1 is bone k): hips to head, the right arm and hand, the left arm and
// hand, the right leg, the left leg. The sides mirror in x but for bones 15 and 34.
constexpr std::array<Vector3, TakeDetails::kOffsetCount> kDefaultOffsets{{
    {0, 0.9087f, 0},        {0, 0.1006f, 0},          {0, 0.1015f, 0},          {0, 0.0995f, -0.0175f},
    {0, 0.1006f, -0.0088f}, {0, 0.0909f, 0},          {0, 0.0859f, 0},          {0, 0.0437f, 0.0169f},
    {0, 0.0909f, 0},        {-0.1647f, 0, 0},         {-0.289f, 0, 0},          {-0.2404f, 0, 0},
    {-0.0417f, -0.0201f, 0.0277f}, {-0.0323f, 0, 0},  {-0.0274f, -0.0029f, -0.0018f},
    {-0.1061f, -0.0086f, 0.0211f}, {-0.0336f, 0, -0.0002f}, {-0.0235f, 0.0016f, -0.0012f},
    {-0.1142f, -0.0059f, -0.004f}, {-0.0322f, 0, -0.0002f}, {-0.0249f, 0.0004f, 0.0012f},
    {-0.1019f, -0.0089f, -0.0289f}, {-0.03f, 0, -0.0002f},  {-0.0249f, 0.0006f, 0.0028f},
    {-0.0881f, -0.0147f, -0.0465f}, {-0.0209f, 0, -0.0001f}, {-0.0201f, -0.0017f, -0.0001f},
    {0, 0.0909f, 0},        {0.1647f, 0, 0},          {0.289f, 0, 0},           {0.2404f, 0, 0},
    {0.0417f, -0.0201f, 0.0277f},  {0.0323f, 0, 0},   {0.0274f, -0.0029f, -0.0017f},
    {0.1061f, -0.0086f, 0.0211f},  {0.0336f, 0, -0.0002f},  {0.0235f, 0.0016f, -0.0012f},
    {0.1142f, -0.0059f, -0.004f},  {0.0322f, 0, -0.0002f},  {0.0249f, 0.0004f, 0.0012f},
    {0.1019f, -0.0089f, -0.0289f}, {0.03f, 0, -0.0002f},    {0.0249f, 0.0006f, 0.0028f},
    {0.0881f, -0.0147f, -0.0465f}, {0.0209f, 0, -0.0001f},  {0.0201f, -0.0017f, -0.0001f},
    {-0.1005f, 0, 0},       {0, -0.4398f, 0},         {0, -0.4172f, 0},         {0, -0.0336f, 0.1316f},
    {0.1005f, 0, 0},        {0, -0.4398f, 0},         {0, -0.4172f, 0},         {0, -0.0336f, 0.1316f},
}};

}  // namespace

TakeDetails::TakeDetails() : Offsets(kDefaultOffsets.begin(), kDefaultOffsets.end()) {}

const std::array<Vector3, TakeDetails::kOffsetCount>& TakeDetails::DefaultOffsets() { return kDefaultOffsets; }

Vector3 TakeDetails::Offset(int bone) const {
  const std::size_t index = static_cast<std::size_t>(bone - 1);
  return index < Offsets.size() ? Offsets[index] : Vector3::zero;
}

std::vector<Vector3> TakeDetails::GetPointList() const {
  std::vector<Vector3> points;
  points.reserve(kOffsetCount + 1);
  points.push_back(Vector3::zero);
  for (int bone = 1; bone <= kOffsetCount; ++bone) {
    const Vector3 offset = Offset(bone);
    points.emplace_back(-offset.x, offset.y, offset.z);
  }
  return points;
}

// Each measure sums the listed bones in order, then adds its constants one after the other, all
// in single precision, so the results match the stored proportions bit for bit.
float TakeDetails::MeasureLegLength() const {
  const float hips = Offset(1).y;
  float leg = 0.0f;
  for (int bone : {1, 51, 52, 53, 54}) leg += Offset(bone).y;
  float result = hips - leg;
  result += 0.03f;
  return result;
}

float TakeDetails::MeasureHeight() const {
  float upper = 0.0f;
  for (int bone = 1; bone <= 8; ++bone) upper += Offset(bone).y;
  float leg = 0.0f;
  for (int bone : {1, 51, 52, 53, 54}) leg += Offset(bone).y;
  float result = upper - leg;
  result += 0.26f;
  result += 0.04f;
  return result;
}

float TakeDetails::MeasureArmSpan() const {
  float span = 0.0f;
  for (int bone : {28, 29, 30, 31, 9, 10, 11, 12}) span += std::fabs(Offset(bone).x);
  span += 0.4f;
  span += 0.04f;
  return span;
}

}  // namespace appweave
