// The bone and joint drawing the two skeleton overlays share: one mesh drawn at once into the
// current render target with pass 0 of the overlay material, its colour property set first. A
// bone stretches the mesh along its local z from one point to another (a mesh centred on the
// origin with a z extent of one unit spans the two exactly); a joint scales it uniformly. The
// property identifiers are those of ViewportRenderValues, shared by both drawers so that one
// overlay shader serves them. Main thread only.
#pragma once

#include "platform/engine/math/Color.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/Mesh.h"

namespace appweave::SkeletonOverlayDrawing {

// Shader::PropertyToID of the colour, mask texture and global texture properties.
int ColorId();
int MaskTextureId();
int GlobalTextureId();

// Widths and sizes below this are drawn at this (metres).
inline constexpr float kMinThickness = 0.0001f;

// The mesh from a to b, width across (metres); nothing when the two points coincide.
void DrawBone(engine::Material& material, const engine::Mesh& mesh, engine::Vector3 a, engine::Vector3 b, float width,
              engine::Color colour);
// The mesh at p turned by q, scaled by size (metres).
void DrawJoint(engine::Material& material, const engine::Mesh& mesh, engine::Vector3 p, engine::Quaternion q,
               float size, engine::Color colour);

}  // namespace appweave::SkeletonOverlayDrawing
