/*
 * Checks that a mesh refuses index data that doesn't fit it and keeps its earlier data when it
 * does. Indices are checked as they are set, against the vertex count, the sub-mesh count, the
 * topology and the index format, so vertices, sub-mesh count and a wide enough format must be set
 * first. The last test follows a mesh too big for its format to the device, which refuses to draw
 * it.
 */
#include "platform/engine/render/Mesh.h"

#include <gtest/gtest.h>

#include "platform/engine/base/EngineException.h"
#include "platform/engine/base/LogCapture.h"
#include "platform/engine/render/GraphicsDevice.h"

namespace engine {
namespace {

// A unit square at z = 0, cut along the diagonal between vertices 1 and 2. Both triangles wind the
// same way, so their normals agree at the shared vertices.
Ref<Mesh> Quad() {
  Ref<Mesh> mesh = Mesh::Create("quad");
  mesh->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
  mesh->SetSubMeshCount(2);
  mesh->SetTriangles(std::vector<int32_t>{0, 2, 1}, 0);
  mesh->SetTriangles(std::vector<int32_t>{1, 2, 3}, 1);
  return mesh;
}

TEST(MeshTest, TrianglesAreCheckedAndKeptPerSubMesh) {
  Ref<Mesh> mesh = Quad();
  EXPECT_EQ(mesh->GetIndices(1), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(mesh->triangles().size(), 6u);
  // Each call breaks one rule: two indices are no whole triangle, index 4 is past the four
  // vertices, and sub-mesh 2 is past the two that exist.
  EXPECT_THROW(mesh->SetTriangles(std::vector<int32_t>{0, 1}, 0), ArgumentException);
  EXPECT_THROW(mesh->SetTriangles(std::vector<int32_t>{0, 1, 4}, 0), ArgumentException);
  EXPECT_THROW(mesh->SetTriangles(std::vector<int32_t>{0, 1, 2}, 2), ArgumentException);
  EXPECT_THROW(mesh->GetIndices(-1), ArgumentException);
  EXPECT_EQ(mesh->GetIndices(0), (std::vector<int32_t>{0, 2, 1}));  // unchanged by the failures
  // With base vertex 1 the indices 0, 1, 2 are stored as 1, 2, 3, still within the four vertices.
  mesh->SetTriangles(std::vector<int32_t>{0, 1, 2}, 0, true, 1);       // base vertex added
  EXPECT_EQ(mesh->GetIndices(0), (std::vector<int32_t>{1, 2, 3}));
}

TEST(MeshTest, BoundsNormalsAndIndexFormat) {
  Ref<Mesh> mesh = Quad();
  mesh->RecalculateBounds();
  EXPECT_EQ(mesh->bounds().center, Vector3(0.5f, 0.5f, 0.0f));
  mesh->RecalculateNormals();
  ASSERT_EQ(mesh->normals().size(), 4u);
  // Clockwise seen from -z is the front face: the normal points to -z.
  EXPECT_EQ(mesh->normals()[0], Vector3(0.0f, 0.0f, -1.0f));
  std::vector<Vector3> many(70000, Vector3::zero);
  mesh->SetVertices(many);
  // Index 66000 is below the 70000 vertices but above 65535, the largest 16-bit value, so only the
  // format stands in its way. The same indices pass once the format is 32-bit.
  EXPECT_THROW(mesh->SetTriangles(std::vector<int32_t>{0, 1, 66000}, 0), ArgumentException);
  mesh->SetIndexFormat(IndexFormat::UInt32);
  mesh->SetTriangles(std::vector<int32_t>{0, 1, 66000}, 0);
  EXPECT_THROW(mesh->SetIndexFormat(IndexFormat::UInt16), ArgumentException);
  mesh->UploadMeshData(true);
  EXPECT_FALSE(mesh->isReadable());
  Object::DestroyImmediate(mesh);
  // The reference tests false after destruction although get() still returns an object that can be
  // asked for its count.
  EXPECT_FALSE(mesh);
  EXPECT_EQ(mesh.get()->vertexCount(), 0);  // a destroyed mesh let its data go
}

TEST(MeshTopologyTest, IndicesAreCheckedPerTopologyAndBigSixteenBitMeshesAreNotDrawn) {
  Ref<Mesh> mesh = Mesh::Create("kinds");
  mesh->SetVertices({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  mesh->SetSubMeshCount(2);
  EXPECT_THROW(mesh->SetIndices(std::vector<int32_t>{0, 1, 2}, MeshTopology::Quads, 0), ArgumentException);
  // Quads need a multiple of four indices and separate lines a multiple of two, so three fit
  // neither. The strip below takes three.
  EXPECT_THROW(mesh->SetIndices(std::vector<int32_t>{0, 1, 2}, MeshTopology::Lines, 0), ArgumentException);
  mesh->SetIndices(std::vector<int32_t>{0, 1, 2, 3}, MeshTopology::Quads, 0);
  mesh->SetIndices(std::vector<int32_t>{0, 1, 2}, MeshTopology::LineStrip, 1);
  EXPECT_EQ(mesh->GetTopology(0), MeshTopology::Quads);
  EXPECT_EQ(mesh->GetTopology(1), MeshTopology::LineStrip);
  mesh->RecalculateNormals();  // quads count, the strip does not
  // The quad winds the opposite way to the triangles of Quad(), so its normal points to +z.
  EXPECT_EQ(mesh->normals()[0], Vector3(0, 0, 1));
  mesh->SetTriangles(std::vector<int32_t>{0, 1, 2}, 0);
  EXPECT_EQ(mesh->GetTopology(0), MeshTopology::Triangles);

  Ref<Mesh> big = Mesh::Create("big");
  big->SetVertices(std::vector<Vector3>(70000, Vector3::zero));
  big->SetSubMeshCount(1);
  // Refused although no indices are set: 70000 vertices alone are too many for 16 bits.
  EXPECT_THROW(big->SetIndexFormat(IndexFormat::UInt16), ArgumentException);
  LogCapture log;
  const Ref<Material> material = Material::Create(std::string("Headless/UnlitColor"));
  // The mesh still has its default 16-bit format. Drawing reports this by returning false and
  // logging an error, not by throwing, so the capture has to be in place beforehand.
  EXPECT_FALSE(GraphicsDevice::Get().DrawMesh(*big, -1, Matrix4x4::identity, *material, 0));
  EXPECT_TRUE(log.Contains(LogType::Error, "16-bit"));
}

}  // namespace
}  // namespace engine
