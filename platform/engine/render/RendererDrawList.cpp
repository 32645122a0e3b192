/*
 * Turns a camera's visible renderers into a list of sub-mesh and line draws, orders it and issues
 * it to the graphics device. The calls run in order: Collect fills the items, Sort arranges them,
 * and Draw takes an index into the result. Items hold raw pointers, so renderers and materials
 * must stay alive until the last Draw. Draw also relies on what Collect left behind: the skinned
 * vertices and the eye position that turns lines towards the camera.
 */
#include "platform/engine/render/RendererDrawList.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/math/Mathf.h"
#include "platform/engine/render/BuiltinShaders.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/GraphicsDevice.h"
#include "platform/engine/render/LineRenderer.h"
#include "platform/engine/render/MeshFilter.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/render/SkinnedMeshRenderer.h"

namespace engine::internal {

namespace {

// A layer passes only when both masks have its bit: layer 5 with culling mask 0x20 and layer mask
// -1 gives 0x20 >> 5 = 1. The range test comes before the shift because shifting a 32-bit value by
// a negative count or by 32 and more is undefined.
bool Visible(const Renderer& r, int32_t cullingMask, const DrawFilter& filter) {
  if (r.IsDestroyed() || !r.enabled()) return false;
  if ((r.renderingLayerMask() & filter.renderingLayerMask) == 0) return false;
  const Ref<GameObject> go = r.gameObject();
  if (!go || !go->activeInHierarchy()) return false;
  const int layer = go->layer();
  const uint32_t mask = static_cast<uint32_t>(cullingMask) & static_cast<uint32_t>(filter.layerMask);
  return layer >= 0 && layer < 32 && ((mask >> layer) & 1u) != 0;
}

bool InRange(int queue, const DrawFilter& filter) { return queue >= filter.minQueue && queue <= filter.maxQueue; }

}  // namespace

RendererDrawList::RendererDrawList() { EnsureMaterials(); }

void RendererDrawList::EnsureMaterials() {
  // The list's own materials, made again should anyone have destroyed them.
  if (!errorMaterial_) {
    errorMaterial_ = Material::Create(std::string("Headless/UnlitColor"));
    errorMaterial_->SetColor("_Color", Color(1.0f, 0.0f, 1.0f, 1.0f));
  }
  if (!lineMaterial_) {
    lineMaterial_ = Material::Create(std::string(kLineRendererShaderName));
    // 3000 is above kOpaqueQueueLimit, so under ByQueue lines without a material of their own sort
    // back to front.
    lineMaterial_->SetRenderQueue(3000);
  }
}

void RendererDrawList::Collect(const Camera& camera, const DrawFilter& filter) {
  EnsureMaterials();
  items_.clear();
  // Kept for DrawLine, which faces perspective lines to this point; draw with the same camera as
  // was collected.
  eye_ = camera.transform()->position();
  uint32_t order = 0;
  const int32_t mask = camera.cullingMask();
  for (Renderer* r : Renderer::AllRenderers()) {
    if (!Visible(*r, mask, filter)) continue;
    const auto& materials = r->sharedMaterials();
    // Null means the index is past the last slot, while an empty slot yields the error material.
    // The sub-mesh loop below depends on the difference.
    const auto materialAt = [&](size_t i) -> Material* {
      if (i >= materials.size()) return nullptr;
      return materials[i] ? materials[i].get() : errorMaterial_.get();
    };
    if (auto* line = dynamic_cast<LineRenderer*>(r)) {
      // DrawLine divides by the point count less one and reads both neighbours of an end, so it
      // needs at least two points.
      if (line->positionCount() < 2) continue;
      Material* m = materials.empty() ? lineMaterial_.get() : materialAt(0);
      if (!InRange(m->renderQueue(), filter)) continue;
      // A line's distance is measured from its first point, brought to world space when the points
      // are local.
      const Vector3 p = line->useWorldSpace() ? line->GetPosition(0)
                                              : line->transform()->localToWorldMatrix().MultiplyPoint3x4(line->GetPosition(0));
      items_.push_back({r, m, 0, m->renderQueue(), (p - eye_).sqrMagnitude(), order++});
      continue;
    }
    const Mesh* mesh = nullptr;
    Vector3 centre;
    if (auto* skinned = dynamic_cast<SkinnedMeshRenderer*>(r)) {
      // Skinning runs here, before Draw reads the skinned vertices; a renderer that fails to
      // update gets no item.
      if (!skinned->sharedMesh() || !skinned->UpdateSkinning()) continue;
      mesh = skinned->sharedMesh().get();
      // The root bone stands in for the centre here, or the renderer's own transform without one;
      // the mesh bounds are not used as they are for unskinned meshes.
      const Ref<Transform>& root = skinned->rootBone();
      centre = root ? root->position() : skinned->transform()->position();
    } else if (dynamic_cast<MeshRenderer*>(r) != nullptr) {
      const Ref<MeshFilter> meshFilter = r->gameObject()->GetComponent<MeshFilter>();
      if (!meshFilter || !meshFilter->sharedMesh()) continue;
      mesh = meshFilter->sharedMesh().get();
      centre = r->transform()->localToWorldMatrix().MultiplyPoint3x4(mesh->bounds().center);
    } else {
      continue;
    }
    // Squared distances order the same way as true ones and save the square root.
    const float distance = (centre - eye_).sqrMagnitude();
    for (int s = 0; s < mesh->subMeshCount(); ++s) {
      Material* m = materialAt(static_cast<size_t>(s));
      if (m == nullptr) break;  // sub-meshes past the material slots are not drawn
      if (!InRange(m->renderQueue(), filter)) continue;
      items_.push_back({r, m, s, m->renderQueue(), distance, order++});
    }
  }
}

// std::sort is not stable, so the final comparison by the unique collection order is what keeps
// ties in place. With ByQueue, squared distances 4 and 9 draw as 4, 9 in queue 2000 but as 9, 4 in
// queue 3000.
void RendererDrawList::Sort(bool byQueue, DrawDistanceOrder distanceOrder) {
  std::sort(items_.begin(), items_.end(), [byQueue, distanceOrder](const Item& a, const Item& b) {
    if (byQueue && a.queue != b.queue) return a.queue < b.queue;
    // Within a queue a renderer of a lower sorting order draws first, whatever the distances.
    const int orderA = a.renderer->sortingOrder();
    const int orderB = b.renderer->sortingOrder();
    if (orderA != orderB) return orderA < orderB;
    if (a.distance != b.distance) {
      switch (distanceOrder) {
        case DrawDistanceOrder::FrontToBack: return a.distance < b.distance;
        case DrawDistanceOrder::BackToFront: return a.distance > b.distance;
        case DrawDistanceOrder::ByQueue:
          // Items of one queue compare here (or any two when not sorted by queue).
          return a.queue <= kOpaqueQueueLimit ? a.distance < b.distance : a.distance > b.distance;
        case DrawDistanceOrder::None: break;
      }
    }
    return a.order < b.order;
  });
}

void RendererDrawList::Draw(size_t i, const Camera& camera, const Material& material, int pass) {
  GraphicsDevice& device = GraphicsDevice::Get();
  const Item& item = items_[i];
  Renderer& r = *item.renderer;
  if (auto* line = dynamic_cast<LineRenderer*>(&r)) {
    DrawLine(*line, material, pass, camera);
    return;
  }
  if (auto* skinned = dynamic_cast<SkinnedMeshRenderer*>(&r)) {
    const Mesh& mesh = *skinned->sharedMesh();
    // Positions and normals come from skinning, the other streams from the shared mesh. The
    // identity matrix below means the skinned vertices are taken as already in world space.
    const MeshStreams streams{skinned->skinnedVertices(), skinned->skinnedNormals(), mesh.uv(), mesh.colors32()};
    device.DrawStreams(streams, mesh.GetIndices(item.subMesh), ToPrimitiveKind(mesh.GetTopology(item.subMesh)),
                       Matrix4x4::identity, material, pass, r.propertyBlock());
    return;
  }
  // Collect admitted only renderers with a filter and a mesh; both are looked up again here
  // unchecked, so neither may be removed between Collect and Draw.
  const Ref<MeshFilter> meshFilter = r.gameObject()->GetComponent<MeshFilter>();
  device.DrawMesh(*meshFilter->sharedMesh(), item.subMesh, r.transform()->localToWorldMatrix(), material, pass,
                  r.propertyBlock());
}

namespace {

// The points of an arc of radius |from| around centre, from the offset from to the offset to,
// turning through the offset bulge's side; count points strictly between the two ends.
template <class Emit>
void ArcPoints(Vector3 centre, Vector3 from, Vector3 to, Vector3 bulge, int count, Emit emit) {
  // The radius comes from the first offset alone; the second gives only a direction.
  const float radius = from.magnitude();
  const Vector3 a = from.normalized();
  const Vector3 b = to.normalized();
  // Rounding can push the dot product of unit vectors just past 1, where acos would return NaN.
  const float cosine = std::clamp(Vector3::Dot(a, b), -1.0f, 1.0f);
  const float angle = std::acos(cosine);
  // Nearly equal directions need no points between them, and leaving here avoids dividing by a
  // sine near zero below.
  if (angle < 1e-4f) return;
  // Around a half turn the two ends span no plane: the arc passes through the bulge.
  const bool halfTurn = angle > Mathf::PI - 1e-3f;
  const Vector3 across = bulge.normalized();
  for (int k = 1; k <= count; ++k) {
    // The ends are excluded: a count of 3 gives 0.25, 0.5 and 0.75.
    const float f = static_cast<float>(k) / static_cast<float>(count + 1);
    Vector3 direction;
    if (halfTurn) {
      const float phi = Mathf::PI * f;
      direction = a * std::cos(phi) + across * std::sin(phi);
    } else {
      // Spherical interpolation keeps the angular steps even. For a quarter turn at f = 0.5 both
      // weights are sin 45° / sin 90°, about 0.707, which is again a unit vector.
      direction = (a * std::sin((1.0f - f) * angle) + b * std::sin(f * angle)) * (1.0f / std::sin(angle));
    }
    emit(centre + direction.normalized() * radius);
  }
}

}  // namespace

// Builds the line in world space as one triangle strip, then appends fans for caps and corners to
// the same buffers and draws everything in a single call.
void RendererDrawList::DrawLine(LineRenderer& line, const Material& material, int pass, const Camera& camera) {
  const auto points = line.positions();
  const size_t n = points.size();
  linePoints_.resize(n);
  const Matrix4x4 toWorld = line.useWorldSpace() ? Matrix4x4::identity : line.transform()->localToWorldMatrix();
  for (size_t i = 0; i < n; ++i) linePoints_[i] = toWorld.MultiplyPoint3x4(points[i]);
  lineDistances_.resize(n);
  float total = 0.0f;
  for (size_t i = 0; i < n; ++i) {
    if (i > 0) total += (linePoints_[i] - linePoints_[i - 1]).magnitude();
    // Running length up to each point: points at 0, 1 and 4 along a straight line store 0, 1 and
    // 4, so their fractions are 0, 0.25 and 1.
    lineDistances_[i] = total;
  }
  const bool ortho = camera.orthographic();
  const Vector3 viewDir = camera.transform()->forward();
  // Orthographic view rays are parallel, so one direction serves all points; in perspective it
  // differs per point.
  const auto toEyeAt = [&](size_t i) { return ortho ? -viewDir : eye_ - linePoints_[i]; };
  // The width runs from startWidth to endWidth along the line's length, times the multiplier.
  const auto fractionAt = [&](size_t i) {
    // When all points coincide the length is zero, and the point's index replaces the distance to
    // avoid dividing by it.
    return total > 0.0f ? lineDistances_[i] / total : static_cast<float>(i) / static_cast<float>(n - 1);
  };
  const auto halfWidthAt = [&](size_t i) {
    const float t = fractionAt(i);
    // Widths 2 to 4 with multiplier 1 give 0.5 * 3 = 1.5 halfway along.
    return 0.5f * line.widthMultiplier() * (line.startWidth() + (line.endWidth() - line.startWidth()) * t);
  };
  // The side offset (half the width long) of the segment from point a to point b, seen at point at.
  const auto segmentSide = [&](size_t a, size_t b, size_t at) {
    return Vector3::Cross(linePoints_[b] - linePoints_[a], toEyeAt(at)).normalized() * halfWidthAt(at);
  };
  // Point i owns vertices 2i and 2i + 1. Resizing also drops the fan vertices a previous line
  // appended.
  stripPositions_.resize(2 * n);
  stripColors_.resize(2 * n);
  stripIndices_.clear();
  for (size_t i = 0; i < n; ++i) {
    // An inner point uses the direction between its two neighbours, so adjoining segments share
    // one edge; an end point uses its single segment.
    const Vector3 tangent = linePoints_[std::min(i + 1, n - 1)] - linePoints_[i > 0 ? i - 1 : 0];
    // Across the line and across the view ray: the strip faces the camera.
    const Vector3 side = Vector3::Cross(tangent, toEyeAt(i)).normalized() * halfWidthAt(i);
    stripPositions_[2 * i] = linePoints_[i] - side;
    stripPositions_[2 * i + 1] = linePoints_[i] + side;
    const Color32 c(Color::Lerp(line.startColor(), line.endColor(), fractionAt(i)));
    stripColors_[2 * i] = stripColors_[2 * i + 1] = c;
    if (i + 1 < n) {
      const auto a = static_cast<int32_t>(2 * i);
      // Two triangles per segment: the first has indices 0, 1, 3 and 0, 3, 2, the second 2, 3, 5
      // and 2, 5, 4.
      stripIndices_.insert(stripIndices_.end(), {a, a + 1, a + 3, a, a + 3, a + 2});
    }
  }
  // Fans around a point: its centre, then the arc's ends and the points between.
  const auto fan = [&](size_t i, Vector3 from, Vector3 to, Vector3 bulge, int count) {
    const Vector3 centre = linePoints_[i];
    const Color32 c = stripColors_[2 * i];
    const auto base = static_cast<int32_t>(stripPositions_.size());
    stripPositions_.push_back(centre);
    stripPositions_.push_back(centre + from);
    ArcPoints(centre, from, to, bulge, count, [&](Vector3 p) { stripPositions_.push_back(p); });
    stripPositions_.push_back(centre + to);
    const auto last = static_cast<int32_t>(stripPositions_.size()) - 1;
    stripColors_.resize(stripPositions_.size(), c);
    // Each triangle joins the centre to two neighbouring rim points. Two arc points give four rim
    // points and three triangles; when the arc emits none, a single triangle remains.
    for (int32_t k = base + 1; k < last; ++k) stripIndices_.insert(stripIndices_.end(), {base, k, k + 1});
  };
  // Rounded ends: half discs beyond the first and the last point.
  if (line.numCapVertices() > 0 && n >= 2) {
    // The cap's ends are opposite offsets, a half turn that could go either way round; the last
    // vector points away from the line and picks the outside.
    const Vector3 startSide = segmentSide(0, 1, 0);
    fan(0, startSide, -startSide, linePoints_[0] - linePoints_[1], line.numCapVertices());
    const Vector3 endSide = segmentSide(n - 2, n - 1, n - 1);
    fan(n - 1, endSide, -endSide, linePoints_[n - 1] - linePoints_[n - 2], line.numCapVertices());
  }
  // Rounded corners: on the outer side of each turn, from one segment's edge to the next one's.
  if (line.numCornerVertices() > 0) {
    for (size_t i = 1; i + 1 < n; ++i) {
      const Vector3 before = segmentSide(i - 1, i, i);
      const Vector3 after = segmentSide(i, i + 1, i);
      const Vector3 incoming = linePoints_[i] - linePoints_[i - 1];
      // If the next segment heads towards the before offset, that side is the inside of the turn
      // and the sign flips. With before along +y and a turn towards +y, the fan goes on the -y
      // side.
      const float outer = Vector3::Dot(linePoints_[i + 1] - linePoints_[i], before) > 0.0f ? -1.0f : 1.0f;
      fan(i, before * outer, after * outer, incoming, line.numCornerVertices());
    }
  }
  // Lines supply no normals or texture coordinates, and the points are already in world space,
  // hence the identity matrix.
  const MeshStreams streams{stripPositions_, {}, {}, stripColors_};
  GraphicsDevice::Get().DrawStreams(streams, stripIndices_, PrimitiveKind::Triangles, Matrix4x4::identity, material, pass,
                                    line.propertyBlock());
}

}  // namespace engine::internal
