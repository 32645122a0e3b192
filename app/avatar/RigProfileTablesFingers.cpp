// The four finger rotation tables of RigProfileTables. The curled table of hand A is a loose fist;
// the flat table spreads the fingers slightly about the hand's y axis. Hand B's tables are hand A's
// mirrored across the x plane.
#include "app/avatar/RigProfileTables.h"

namespace appweave {
namespace {

using engine::Quaternion;

constexpr Quaternion kIdentity{0.0f, 0.0f, 0.0f, 1.0f};

// Turn about y by a signed angle: (0, sin(a/2), 0, cos(a/2)).
constexpr Quaternion AboutY(float sinHalf, float cosHalf) { return {0.0f, sinHalf, 0.0f, cosHalf}; }

constexpr FingerRotationTable kCurledA = {{
    {{{0.053817f, 0.180919f, 0.265375f, 0.945488f},      // thumb, 38.01 deg
      {-0.002622f, -0.435765f, 0.130395f, 0.890561f},    // 54.11 deg
      {0.0f, -0.526465f, 0.245495f, 0.813982f}}},        // 71.03 deg
    {{{0.126603f, -0.046349f, 0.493303f, 0.859346f},     // index, 61.51 deg
      {-0.012348f, 0.000249f, 0.717874f, 0.696064f},     // 91.78 deg
      {-0.011055f, 0.000223f, 0.642693f, 0.766044f}}},   // 80 deg
    {{{-0.000684f, -0.094804f, 0.596759f, 0.796800f},    // middle, 74.35 deg
      {0.007791f, -0.000041f, 0.635464f, 0.772091f},     // 78.92 deg
      {0.007881f, -0.000041f, 0.642740f, 0.766044f}}},   // 80 deg
    {{{-0.119226f, -0.142270f, 0.507450f, 0.841450f},    // ring, 65.41 deg
      {0.023216f, -0.000188f, 0.699303f, 0.714448f},     // 88.80 deg
      {0.021328f, -0.000172f, 0.642434f, 0.766045f}}},   // 80 deg
    {{{-0.219689f, -0.234655f, 0.584086f, 0.745330f},    // little, 83.63 deg
      {-0.002044f, -0.000054f, 0.652365f, 0.757903f},    // 81.44 deg
      {-0.002014f, -0.000053f, 0.642785f, 0.766044f}}},  // 80 deg
}};

constexpr FingerRotationTable kFlatA = {{
    {{AboutY(0.503020f, 0.864275f), AboutY(-0.177944f, 0.984041f), kIdentity}},  // +60.40, -20.50
    {{AboutY(0.043619f, 0.999048f), kIdentity, kIdentity}},                       // +5
    {{AboutY(-0.087156f, 0.996195f), kIdentity, kIdentity}},                      // -10
    {{AboutY(-0.130526f, 0.991445f), kIdentity, kIdentity}},                      // -15
    {{AboutY(-0.300706f, 0.953717f), kIdentity, kIdentity}},                      // -35
}};

// Reflection across the x plane: (x, y, z, w) -> (x, -y, -z, w).
constexpr FingerRotationTable MirrorAcrossX(const FingerRotationTable& table) {
  FingerRotationTable mirrored{};
  for (std::size_t f = 0; f < table.size(); ++f) {
    for (std::size_t j = 0; j < table[f].size(); ++j) {
      const Quaternion q = table[f][j];
      mirrored[f][j] = Quaternion{q.x, -q.y, -q.z, q.w};
    }
  }
  return mirrored;
}

constexpr FingerRotationTable kCurledB = MirrorAcrossX(kCurledA);
constexpr FingerRotationTable kFlatB = MirrorAcrossX(kFlatA);

}  // namespace

const FingerRotationTable& RigProfileTables::CurledFingersA() { return kCurledA; }
const FingerRotationTable& RigProfileTables::CurledFingersB() { return kCurledB; }
const FingerRotationTable& RigProfileTables::FlatFingersA() { return kFlatA; }
const FingerRotationTable& RigProfileTables::FlatFingersB() { return kFlatB; }

}  // namespace appweave
