/*
 * Turns the size arguments of each public function into a scale for a cached unit shape and hands
 * it to one of three helpers: Solid, Outline or Outlined. The helpers look up the mesh or the
 * point list in the shared GlDrawState and pass it to the drawing primitives with the caller's
 * position and rotation. The batch must have been initialised first, since the lookups only read
 * the state. The three forms of a shape must use the same scale, or its lines would no longer fit
 * its surface.
 */
#include "app/viewport/gldraw/GlDrawShapes.h"

#include "app/viewport/gldraw/GlDrawPrimitives.h"
#include "app/viewport/gldraw/GlDrawState.h"

namespace appweave {

namespace {

using engine::Color;
using engine::Quaternion;
using engine::Vector3;

// One value selects both the mesh and the outline. A new member needs a case in MeshOf and in
// OutlineOf; without one it would be drawn as the bone.
enum class Shape { Quad, Cube, Sphere, Cylinder, Capsule, Cone, Pyramid, Bone };

// The slots are read at the call: the batch's initialisation has filled them.
const engine::Ref<engine::Mesh>& MeshOf(Shape shape) {
  const GlDrawState& s = GlDrawState::Instance();
  switch (shape) {
    case Shape::Quad: return s.QuadMesh;
    case Shape::Cube: return s.CubeMesh;
    case Shape::Sphere: return s.SphereMesh;
    case Shape::Cylinder: return s.CylinderMesh;
    case Shape::Capsule: return s.CapsuleMesh;
    case Shape::Cone: return s.ConeMesh;
    case Shape::Pyramid: return s.PyramidMesh;
    // Bone leaves the switch for the return below, so every path returns a reference. With no
    // default label, compilers can still warn about a member that has no case.
    case Shape::Bone: break;
  }
  return s.BoneMesh;
}

// Mirrors MeshOf for the line forms. The result refers to the list held in the shared state, so no
// points are copied for a draw.
const std::vector<Vector3>& OutlineOf(Shape shape) {
  const GlDrawState& s = GlDrawState::Instance();
  switch (shape) {
    case Shape::Quad: return s.QuadOutline;
    case Shape::Cube: return s.CubeOutline;
    case Shape::Sphere: return s.SphereOutline;
    case Shape::Cylinder: return s.CylinderOutline;
    case Shape::Capsule: return s.CapsuleOutline;
    case Shape::Cone: return s.ConeOutline;
    case Shape::Pyramid: return s.PyramidOutline;
    case Shape::Bone: break;
  }
  return s.BoneOutline;
}

// The scale multiplies the unit mesh, so callers have to allow for that mesh's own extents, as the
// cylinder and capsule do with their halved height.
void Solid(Shape shape, Vector3 position, Quaternion rotation, Vector3 scale, Color color) {
  GlDrawMesh(MeshOf(shape), position, rotation, scale, color);
}

void Outline(Shape shape, Vector3 position, Quaternion rotation, Vector3 scale, Color color) {
  GlDrawLineList(OutlineOf(shape), position, rotation, scale, color);
}

// Both calls get the same transform, so the edges lie exactly on the surface. The order matters:
// with the fill last, it could cover the lines just drawn.
void Outlined(Shape shape, Vector3 position, Quaternion rotation, Vector3 scale, Color fill, Color line) {
  Solid(shape, position, rotation, scale, fill);
  Outline(shape, position, rotation, scale, line);
}

}  // namespace

void GlDrawQuad(Vector3 position, Quaternion rotation, float width, float height, Color color) {
  // The quad has no depth, so z stays at 1 instead of 0; a zero there would make the transform
  // impossible to invert and reduce a normal along Z to nothing.
  Solid(Shape::Quad, position, rotation, Vector3(width, height, 1.0f), color);
}
void GlDrawQuadOutline(Vector3 position, Quaternion rotation, float width, float height, Color color) {
  Outline(Shape::Quad, position, rotation, Vector3(width, height, 1.0f), color);
}
void GlDrawQuadOutlined(Vector3 position, Quaternion rotation, float width, float height, Color fill, Color line) {
  Outlined(Shape::Quad, position, rotation, Vector3(width, height, 1.0f), fill, line);
}

void GlDrawCube(Vector3 position, Quaternion rotation, float size, Color color) {
  // One factor for all axes keeps the cube regular: size 2 gives the scale (2, 2, 2).
  Solid(Shape::Cube, position, rotation, Vector3::one * size, color);
}
void GlDrawCubeOutline(Vector3 position, Quaternion rotation, float size, Color color) {
  Outline(Shape::Cube, position, rotation, Vector3::one * size, color);
}
void GlDrawCubeOutlined(Vector3 position, Quaternion rotation, float size, Color fill, Color line) {
  Outlined(Shape::Cube, position, rotation, Vector3::one * size, fill, line);
}

void GlDrawCube(Vector3 position, Quaternion rotation, Vector3 size, Color color) {
  // The type of the size argument picks the overload. Here it is already a scale per axis, because
  // the unit cube has edge 1, and it passes through unchanged.
  Solid(Shape::Cube, position, rotation, size, color);
}
void GlDrawCubeOutline(Vector3 position, Quaternion rotation, Vector3 size, Color color) {
  Outline(Shape::Cube, position, rotation, size, color);
}
void GlDrawCubeOutlined(Vector3 position, Quaternion rotation, Vector3 size, Color fill, Color line) {
  Outlined(Shape::Cube, position, rotation, size, fill, line);
}

void GlDrawSphere(Vector3 position, Quaternion rotation, float diameter, Color color) {
  // The unit sphere has diameter 1, so the argument is a full diameter and not a radius.
  Solid(Shape::Sphere, position, rotation, Vector3::one * diameter, color);
}
void GlDrawSphereOutline(Vector3 position, Quaternion rotation, float diameter, Color color) {
  Outline(Shape::Sphere, position, rotation, Vector3::one * diameter, color);
}
void GlDrawSphereOutlined(Vector3 position, Quaternion rotation, float diameter, Color fill, Color line) {
  Outlined(Shape::Sphere, position, rotation, Vector3::one * diameter, fill, line);
}

void GlDrawSphere(Vector3 position, Quaternion rotation, float diameter, float height, Color color) {
  // Only the local Y axis takes the height, before the rotation is applied: diameter 1 and height
  // 3 give an ellipsoid three times as tall as wide. Equal values give the same result as the
  // overload above.
  Solid(Shape::Sphere, position, rotation, Vector3(diameter, height, diameter), color);
}
void GlDrawSphereOutline(Vector3 position, Quaternion rotation, float diameter, float height, Color color) {
  Outline(Shape::Sphere, position, rotation, Vector3(diameter, height, diameter), color);
}
void GlDrawSphereOutlined(Vector3 position, Quaternion rotation, float diameter, float height, Color fill, Color line) {
  Outlined(Shape::Sphere, position, rotation, Vector3(diameter, height, diameter), fill, line);
}

void GlDrawCylinder(Vector3 position, Quaternion rotation, float diameter, float height, Color color) {
  // The mesh is 2 high, so the height is halved: a height of 3 gives the scale 1.5, and 1.5 × 2 is
  // 3 again.
  Solid(Shape::Cylinder, position, rotation, Vector3(diameter, height * 0.5f, diameter), color);
}
void GlDrawCylinderOutline(Vector3 position, Quaternion rotation, float diameter, float height, Color color) {
  // The cached outline is 2 high as well and needs the same halving.
  Outline(Shape::Cylinder, position, rotation, Vector3(diameter, height * 0.5f, diameter), color);
}
void GlDrawCylinderOutlined(Vector3 position, Quaternion rotation, float diameter, float height, Color fill, Color line) {
  Outlined(Shape::Cylinder, position, rotation, Vector3(diameter, height * 0.5f, diameter), fill, line);
}

void GlDrawCapsule(Vector3 position, Quaternion rotation, float diameter, float height, Color color) {
  // The height spans the whole capsule, ends included. The scale is uniform only when the height
  // is twice the diameter; otherwise the rounded ends are stretched or flattened with the rest, as
  // with diameter 1 and height 4, which scale by (1, 2, 1).
  Solid(Shape::Capsule, position, rotation, Vector3(diameter, height * 0.5f, diameter), color);
}
void GlDrawCapsuleOutline(Vector3 position, Quaternion rotation, float diameter, float height, Color color) {
  Outline(Shape::Capsule, position, rotation, Vector3(diameter, height * 0.5f, diameter), color);
}
void GlDrawCapsuleOutlined(Vector3 position, Quaternion rotation, float diameter, float height, Color fill, Color line) {
  Outlined(Shape::Capsule, position, rotation, Vector3(diameter, height * 0.5f, diameter), fill, line);
}

void GlDrawCone(Vector3 position, Quaternion rotation, float diameter, float height, Color color) {
  // The unit cone is 1 high, so the height is not halved. The position is the centre of the base,
  // and the rotation turns the cone about that point.
  Solid(Shape::Cone, position, rotation, Vector3(diameter, height, diameter), color);
}
void GlDrawConeOutline(Vector3 position, Quaternion rotation, float diameter, float height, Color color) {
  Outline(Shape::Cone, position, rotation, Vector3(diameter, height, diameter), color);
}
void GlDrawConeOutlined(Vector3 position, Quaternion rotation, float diameter, float height, Color fill, Color line) {
  Outlined(Shape::Cone, position, rotation, Vector3(diameter, height, diameter), fill, line);
}

void GlDrawPyramid(Vector3 position, Quaternion rotation, float width, float height, Color color) {
  // The width sizes both X and Z. As with the cone, the position lies in the base: unrotated at y
  // = 5 with height 2, the pyramid reaches from 5 to 7.
  Solid(Shape::Pyramid, position, rotation, Vector3(width, height, width), color);
}
void GlDrawPyramidOutline(Vector3 position, Quaternion rotation, float width, float height, Color color) {
  Outline(Shape::Pyramid, position, rotation, Vector3(width, height, width), color);
}
void GlDrawPyramidOutlined(Vector3 position, Quaternion rotation, float width, float height, Color fill, Color line) {
  Outlined(Shape::Pyramid, position, rotation, Vector3(width, height, width), fill, line);
}

void GlDrawBone(Vector3 position, Quaternion rotation, float width, float length, Color color) {
  // The length runs along Z, not Y as with the other tall shapes, and the position is the starting
  // end. The width is a scale, not the visible width: width 0.7 and length 2 give a bone at most
  // 0.2 wide, at z = 0.4.
  Solid(Shape::Bone, position, rotation, Vector3(width, width, length), color);
}
void GlDrawBoneOutline(Vector3 position, Quaternion rotation, float width, float length, Color color) {
  Outline(Shape::Bone, position, rotation, Vector3(width, width, length), color);
}
void GlDrawBoneOutlined(Vector3 position, Quaternion rotation, float width, float length, Color fill, Color line) {
  Outlined(Shape::Bone, position, rotation, Vector3(width, width, length), fill, line);
}

}  // namespace appweave
