/*
 * Checks the shared primitive meshes shape by shape: bounds of the expected size, centred on the
 * origin, and triangles wound to face the same way as their vertex normals. It then builds a cube
 * object from the same shared mesh and makes sure that an undefined type is refused.
 */
#include "platform/engine/render/PrimitiveMeshes.h"

#include <gtest/gtest.h>

#include "platform/engine/base/EngineException.h"
#include "platform/engine/render/MeshFilter.h"
#include "platform/engine/render/MeshRenderer.h"
#include "tests/platform/engine/render/RenderTestSupport.h"

namespace engine {
namespace {

TEST(PrimitiveMeshesTest, UnitSizesAndOutwardFrontFaces) {
  test_support::RenderScope scope;
  struct Case {
    PrimitiveType type;
    Vector3 size;
  };
  const Case cases[] = {
      {PrimitiveType::Sphere, {1, 1, 1}}, {PrimitiveType::Capsule, {1, 2, 1}}, {PrimitiveType::Cylinder, {1, 2, 1}},
      {PrimitiveType::Cube, {1, 1, 1}},   {PrimitiveType::Plane, {10, 0, 10}}, {PrimitiveType::Quad, {1, 1, 0}},
  };
  for (const Case& c : cases) {
    const Ref<Mesh>& mesh = PrimitiveMeshes::Get(c.type);
    EXPECT_NEAR((mesh->bounds().size() - c.size).magnitude(), 0.0f, 1e-4f) << mesh->name();
    EXPECT_NEAR(mesh->bounds().center.magnitude(), 0.0f, 1e-4f) << mesh->name();
    // Every non-degenerate triangle's clockwise normal agrees with its vertices' normals.
    const auto& v = mesh->vertices();
    const auto& n = mesh->normals();
    const auto& idx = mesh->GetIndices(0);
    for (size_t t = 0; t < idx.size(); t += 3) {
      const Vector3 face = Vector3::Cross(v[static_cast<size_t>(idx[t + 1])] - v[static_cast<size_t>(idx[t])],
                                          v[static_cast<size_t>(idx[t + 2])] - v[static_cast<size_t>(idx[t])]);
      // A triangle squeezed to a line or point has no direction to compare and would fail the
      // strict test below. The limit is on the squared length, so 1e-12 means a cross product
      // shorter than 1e-6.
      if (face.sqrMagnitude() < 1e-12f) continue;
      // Only the sign matters, so neither the face vector nor the sum of the three normals is
      // normalised.
      EXPECT_GT(Vector3::Dot(face, n[static_cast<size_t>(idx[t])] + n[static_cast<size_t>(idx[t + 1])] + n[static_cast<size_t>(idx[t + 2])]), 0.0f)
          << mesh->name() << " triangle " << t / 3;
    }
  }
  const Ref<GameObject> cube = CreatePrimitive(PrimitiveType::Cube);
  EXPECT_EQ(cube->name(), "Cube");
  EXPECT_EQ(cube->GetComponent<MeshFilter>()->sharedMesh(), PrimitiveMeshes::Get(PrimitiveType::Cube));
  EXPECT_TRUE(cube->GetComponent<MeshRenderer>()->sharedMaterial());
  // The six types above have their own meshes; 6 is cast in as a value outside them.
  EXPECT_THROW(CreatePrimitive(static_cast<PrimitiveType>(6)), ArgumentException);
}

}  // namespace
}  // namespace engine
