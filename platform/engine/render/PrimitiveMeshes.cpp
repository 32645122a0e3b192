/*
 * Generates the vertices of six basic shapes and wraps them in meshes and ready-made game objects.
 * Build fills a Builder from curved or flat pieces (Grid, Disc, Face), and Finish copies the lists
 * into a new Mesh. Get keeps one such mesh per shape in a static table, filled on first use, and
 * CreatePrimitive attaches that shared mesh to a new object. Winding is settled in one place,
 * Triangle, so the pieces may list corners in either order as long as they pass an outward
 * direction.
 */
#include "platform/engine/render/PrimitiveMeshes.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/base/EngineException.h"
#include "platform/engine/math/Mathf.h"
#include "platform/engine/render/MeshFilter.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/render/Shader.h"

namespace engine {

namespace {

// Collects one mesh. positions, normals and uv run in parallel, so vertices go in through Add,
// which extends all three; indices holds three entries per triangle.
struct Builder {
  std::vector<Vector3> positions;
  std::vector<Vector3> normals;
  std::vector<Vector2> uv;
  std::vector<int32_t> indices;

  int32_t Add(Vector3 p, Vector3 n, Vector2 t) {
    positions.push_back(p);
    normals.push_back(n);
    uv.push_back(t);
    return static_cast<int32_t>(positions.size() - 1);
  }
  // Adds a triangle, turned so that it is clockwise seen from the side `outward` points to
  // (equivalently, Cross(b - a, c - a) points along outward).
  void Triangle(int32_t a, int32_t b, int32_t c, Vector3 outward) {
    const Vector3 pa = positions[static_cast<size_t>(a)];
    const Vector3 n = Vector3::Cross(positions[static_cast<size_t>(b)] - pa, positions[static_cast<size_t>(c)] - pa);
    // Only the sign matters, so outward need not be unit length. A triangle without area gives 0
    // and keeps its order.
    if (Vector3::Dot(n, outward) < 0.0f) std::swap(b, c);
    indices.insert(indices.end(), {a, b, c});
  }
  // A grid of (columns + 1) × (rows + 1) vertices from f(u, v) → (position, normal).
  template <class F>
  void Grid(int columns, int rows, F f) {
    // Indices are offset by the vertices already present, so several pieces can share one builder,
    // as the cylinder's side and its two discs do.
    const int32_t base = static_cast<int32_t>(positions.size());
    for (int r = 0; r <= rows; ++r) {
      // Both ends are included, so on a closed shape the columns u = 0 and u = 1 share positions
      // but keep separate texture coordinates. A sphere of 24 x 16 cells has 25 x 17 = 425
      // vertices.
      for (int c = 0; c <= columns; ++c) {
        const float u = static_cast<float>(c) / static_cast<float>(columns);
        const float v = static_cast<float>(r) / static_cast<float>(rows);
        Vector3 p, n;
        f(u, v, p, n);
        Add(p, n, {u, v});
      }
    }
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) {
        // With 24 columns and base 0, the cell at r = 1, c = 2 has i00 = 27, i10 = 28, i01 = 52
        // and i11 = 53.
        const int32_t i00 = base + r * (columns + 1) + c;
        const int32_t i10 = i00 + 1, i01 = i00 + columns + 1, i11 = i01 + 1;
        // The sum of the corner normals serves as the outward direction; its length is irrelevant
        // to Triangle.
        const Vector3 n = (normals[static_cast<size_t>(i00)] + normals[static_cast<size_t>(i11)] +
                           normals[static_cast<size_t>(i10)] + normals[static_cast<size_t>(i01)]);
        // Degenerate triangles at the poles are kept: they cover no pixel.
        Triangle(i00, i01, i11, n);
        Triangle(i00, i11, i10, n);
      }
    }
  }
  // A flat face centred at c with half-axes u, v and outward normal n.
  void Face(Vector3 c, Vector3 u, Vector3 v, Vector3 n) {
    // Each face gets four vertices of its own, so neighbouring cube faces keep hard edges with
    // separate normals.
    const int32_t a = Add(c - u - v, n, {0, 0});
    const int32_t b = Add(c - u + v, n, {0, 1});
    const int32_t d = Add(c + u + v, n, {1, 1});
    const int32_t e = Add(c + u - v, n, {1, 0});
    Triangle(a, b, d, n);
    Triangle(a, d, e, n);
  }
  // A disc of radius r at height y facing ny (±1).
  void Disc(float y, float r, float ny, int segments) {
    const Vector3 n(0, ny, 0);
    const int32_t centre = Add({0, y, 0}, n, {0.5f, 0.5f});
    const int32_t first = static_cast<int32_t>(positions.size());
    // The first rim point is repeated at the end, so the last fan triangle can use first + s + 1
    // without wrapping round.
    for (int s = 0; s <= segments; ++s) {
      const float a = 2.0f * Mathf::PI * static_cast<float>(s) / static_cast<float>(segments);
      Add({r * std::cos(a), y, r * std::sin(a)}, n, {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
    }
    for (int s = 0; s < segments; ++s) Triangle(centre, first + s, first + s + 1, n);
  }

  // Everything goes into sub-mesh 0, so a single material covers the shape.
  Ref<Mesh> Finish(const std::string& name) const {
    Ref<Mesh> mesh = Mesh::Create(name);
    mesh->SetVertices(positions);
    mesh->SetNormals(normals);
    mesh->SetUVs(uv);
    mesh->SetSubMeshCount(1);
    mesh->SetTriangles(indices, 0);
    return mesh;
  }
};

constexpr int kSegments = 24;
// Must stay even: the capsule splits the sphere at row kRings / 2, and an odd count would have no
// row on the equator.
constexpr int kRings = 16;

// A point on a sphere of radius r at longitude u, latitude v (0 south pole .. 1 north pole).
void SpherePoint(float u, float v, float r, float yOffset, Vector3& p, Vector3& n) {
  const float lon = 2.0f * Mathf::PI * u;
  const float lat = Mathf::PI * (v - 0.5f);
  // Already unit length. u = 0.25, v = 0.5 gives (0, 0, 1); v = 0 gives (0, -1, 0) for any u. The
  // offset below moves the point but not its normal.
  n = Vector3(std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon));
  p = n * r + Vector3(0, yOffset, 0);
}

const char* Name(PrimitiveType type) {
  switch (type) {
    case PrimitiveType::Sphere: return "Sphere";
    case PrimitiveType::Capsule: return "Capsule";
    case PrimitiveType::Cylinder: return "Cylinder";
    case PrimitiveType::Cube: return "Cube";
    case PrimitiveType::Plane: return "Plane";
    case PrimitiveType::Quad: return "Quad";
  }
  // Reached by a value cast from outside the enum; Build turns the null into an ArgumentException.
  return nullptr;
}

}  // namespace

Ref<Mesh> PrimitiveMeshes::Build(PrimitiveType type) {
  const char* name = Name(type);
  if (name == nullptr) throw ArgumentException("CreatePrimitive: unknown primitive " + std::to_string(static_cast<int>(type)));
  Builder b;
  switch (type) {
    case PrimitiveType::Sphere:
      b.Grid(kSegments, kRings, [](float u, float v, Vector3& p, Vector3& n) { SpherePoint(u, v, 0.5f, 0.0f, p, n); });
      break;
    case PrimitiveType::Capsule:
      // Lower and upper hemispheres 1 apart, joined by the band between their equators.
      b.Grid(kSegments, kRings + 1, [](float u, float v, Vector3& p, Vector3& n) {
        // Undoes the division in Grid to get the row number, 0 to 17. Row 8 is the lower equator
        // (8 / 16 at y = -0.5) and row 9 the upper one ((9 - 1) / 16 at y = 0.5), so the cells
        // between them form the straight band.
        const float t = v * static_cast<float>(kRings + 1);
        const float half = static_cast<float>(kRings) * 0.5f;
        if (t <= half) {
          SpherePoint(u, t / static_cast<float>(kRings), 0.5f, -0.5f, p, n);
        } else {
          SpherePoint(u, (t - 1.0f) / static_cast<float>(kRings), 0.5f, 0.5f, p, n);
        }
      });
      break;
    case PrimitiveType::Cylinder:
      b.Grid(kSegments, 1, [](float u, float v, Vector3& p, Vector3& n) {
        const float a = 2.0f * Mathf::PI * u;
        n = Vector3(std::cos(a), 0, std::sin(a));
        p = Vector3(0.5f * n.x, v * 2.0f - 1.0f, 0.5f * n.z);
      });
      b.Disc(1.0f, 0.5f, 1.0f, kSegments);
      b.Disc(-1.0f, 0.5f, -1.0f, kSegments);
      break;
    case PrimitiveType::Cube: {
      const std::array<Vector3, 6> ns = {Vector3::right, Vector3::left, Vector3::up, Vector3::down, Vector3::forward, Vector3::back};
      for (const Vector3& n : ns) {
        // The up axis must not be parallel to n, or the cross product below would be zero; the top
        // and bottom faces therefore use forward.
        const Vector3 up = std::fabs(n.y) > 0.5f ? Vector3::forward : Vector3::up;
        // For n = back, up x -n is (0, 1, 0) x (0, 0, 1) = (1, 0, 0), the same axes the quad uses.
        const Vector3 right = Vector3::Cross(up, -n);
        b.Face(n * 0.5f, right * 0.5f, up * 0.5f, n);
      }
      break;
    }
    case PrimitiveType::Plane:
      b.Grid(10, 10, [](float u, float v, Vector3& p, Vector3& n) {
        // x and z fall as u and v rise: u = v = 0 is the corner (5, 0, 5) and u = v = 1 is (-5, 0,
        // -5). Ten cells a side make each cell 1 x 1.
        p = Vector3(5.0f - 10.0f * u, 0.0f, 5.0f - 10.0f * v);
        n = Vector3::up;
      });
      break;
    case PrimitiveType::Quad:
      b.Face(Vector3::zero, Vector3(0.5f, 0, 0), Vector3(0, 0.5f, 0), Vector3::back);
      break;
  }
  return b.Finish(name);
}

const Ref<Mesh>& PrimitiveMeshes::Get(PrimitiveType type) {
  static std::array<Ref<Mesh>, 6> meshes;
  const auto index = static_cast<size_t>(type);
  // A negative code becomes a huge size_t, so this one comparison rejects both ends before the
  // table is indexed.
  if (index >= meshes.size()) {
    throw ArgumentException("CreatePrimitive: unknown primitive " + std::to_string(static_cast<int>(type)));
  }
  // If Build throws, the slot stays empty and the next call tries again. The returned reference
  // points into the static table.
  if (!meshes[index]) meshes[index] = Build(type);
  return meshes[index];
}

Ref<GameObject> CreatePrimitive(PrimitiveType type) {
  // Fetched first, so an unknown type throws before any object exists. The mesh is shared between
  // primitives, while the material is made anew for each call.
  const Ref<Mesh>& mesh = PrimitiveMeshes::Get(type);
  Ref<GameObject> go = GameObject::Create(mesh->name());
  go->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
  Ref<Material> material = Material::Create(Shader::Fallback());
  material->SetName("Default-Material");
  go->AddComponent<MeshRenderer>()->SetSharedMaterials({material});
  return go;
}

}  // namespace engine
