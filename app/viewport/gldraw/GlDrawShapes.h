#pragma once
// The drawing kit's cached unit shapes, each in three forms: solid (the cached mesh in one
// colour, GlDrawMesh), outline (the cached outline in one colour, GlDrawLineList) and outlined
// (the solid form in a fill colour, then the outline in a line colour over it). Every shape is
// placed by a position and a rotation and sized by the scale its size arguments give:
//   quad (width, height)            -> (width, height, 1)       1 × 1 in the XY plane, centred
//   cube (size or a size per axis)  -> (size, size, size)       edge 1, centred
//   sphere (diameter[, height])     -> (d, d or height, d)      diameter 1, centred
//   cylinder, capsule (d, height)   -> (d, height × 0.5, d)     diameter 1, 2 high along Y, centred
//   cone (diameter, height)         -> (d, height, d)           base in y = 0, apex at y = 1
//   pyramid (width, height)         -> (width, height, width)   base in y = 0, apex at y = 1
//   bone (width, length)            -> (width, width, length)   from the origin along +Z to z = 1,
//                                                               at most 2/7 wide (at z = 0.2)
// Sizes are not checked: zero, negative or non-finite sizes reach the transform unchanged.
// Outside a batch each form logs once per primitive call (twice for an outlined form) and draws
// nothing. Nothing is built or allocated here.

#include "platform/engine/math/Color.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

void GlDrawQuad(engine::Vector3 position, engine::Quaternion rotation, float width, float height, engine::Color color);
void GlDrawQuadOutline(engine::Vector3 position, engine::Quaternion rotation, float width, float height, engine::Color color);
void GlDrawQuadOutlined(engine::Vector3 position, engine::Quaternion rotation, float width, float height, engine::Color fill,
                        engine::Color line);

void GlDrawCube(engine::Vector3 position, engine::Quaternion rotation, float size, engine::Color color);
void GlDrawCubeOutline(engine::Vector3 position, engine::Quaternion rotation, float size, engine::Color color);
void GlDrawCubeOutlined(engine::Vector3 position, engine::Quaternion rotation, float size, engine::Color fill,
                        engine::Color line);

void GlDrawCube(engine::Vector3 position, engine::Quaternion rotation, engine::Vector3 size, engine::Color color);
void GlDrawCubeOutline(engine::Vector3 position, engine::Quaternion rotation, engine::Vector3 size, engine::Color color);
void GlDrawCubeOutlined(engine::Vector3 position, engine::Quaternion rotation, engine::Vector3 size, engine::Color fill,
                        engine::Color line);

void GlDrawSphere(engine::Vector3 position, engine::Quaternion rotation, float diameter, engine::Color color);
void GlDrawSphereOutline(engine::Vector3 position, engine::Quaternion rotation, float diameter, engine::Color color);
void GlDrawSphereOutlined(engine::Vector3 position, engine::Quaternion rotation, float diameter, engine::Color fill,
                          engine::Color line);

void GlDrawSphere(engine::Vector3 position, engine::Quaternion rotation, float diameter, float height, engine::Color color);
void GlDrawSphereOutline(engine::Vector3 position, engine::Quaternion rotation, float diameter, float height, engine::Color color);
void GlDrawSphereOutlined(engine::Vector3 position, engine::Quaternion rotation, float diameter, float height, engine::Color fill,
                          engine::Color line);

void GlDrawCylinder(engine::Vector3 position, engine::Quaternion rotation, float diameter, float height, engine::Color color);
void GlDrawCylinderOutline(engine::Vector3 position, engine::Quaternion rotation, float diameter, float height, engine::Color color);
void GlDrawCylinderOutlined(engine::Vector3 position, engine::Quaternion rotation, float diameter, float height, engine::Color fill,
                            engine::Color line);

void GlDrawCapsule(engine::Vector3 position, engine::Quaternion rotation, float diameter, float height, engine::Color color);
void GlDrawCapsuleOutline(engine::Vector3 position, engine::Quaternion rotation, float diameter, float height, engine::Color color);
void GlDrawCapsuleOutlined(engine::Vector3 position, engine::Quaternion rotation, float diameter, float height, engine::Color fill,
                           engine::Color line);

void GlDrawCone(engine::Vector3 position, engine::Quaternion rotation, float diameter, float height, engine::Color color);
void GlDrawConeOutline(engine::Vector3 position, engine::Quaternion rotation, float diameter, float height, engine::Color color);
void GlDrawConeOutlined(engine::Vector3 position, engine::Quaternion rotation, float diameter, float height, engine::Color fill,
                        engine::Color line);

void GlDrawPyramid(engine::Vector3 position, engine::Quaternion rotation, float width, float height, engine::Color color);
void GlDrawPyramidOutline(engine::Vector3 position, engine::Quaternion rotation, float width, float height, engine::Color color);
void GlDrawPyramidOutlined(engine::Vector3 position, engine::Quaternion rotation, float width, float height, engine::Color fill,
                           engine::Color line);

void GlDrawBone(engine::Vector3 position, engine::Quaternion rotation, float width, float length, engine::Color color);
void GlDrawBoneOutline(engine::Vector3 position, engine::Quaternion rotation, float width, float length, engine::Color color);
void GlDrawBoneOutlined(engine::Vector3 position, engine::Quaternion rotation, float width, float length, engine::Color fill,
                        engine::Color line);

}  // namespace appweave
