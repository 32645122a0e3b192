#pragma once
// The drawing kit's batch and material settings. Everything the kit draws goes into the frame a
// camera is rendering, between GlDrawBegin and GlDrawEnd, called inside that camera's render
// callback: the batch binds the camera rendering now (else the main camera) and its pose, so
// that camera-facing and screen-space drawing can use them. Coordinates are world coordinates;
// the kit pushes no matrices.
//
// Drawing operations switch the open immediate-mode primitive with GlDrawSetMode: consecutive
// operations of one kind share one GL.Begin/GL.End pair (and one pass of the line material);
// a mesh draw, a material change or GlDrawEnd closes it. Every drawing operation first asks
// GlDrawNotInBatch and draws nothing (one information message a call) outside a batch.
//
// Initialisation (the first GlDrawBegin or material setting) builds the two materials and the
// cached geometry (GlDrawState.h); it is done again when the engine has destroyed the scratch
// mesh. A batch with no camera at all is not opened (logged). Main thread only.

#include "app/viewport/gldraw/GlDrawMode.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/render/Camera.h"

namespace appweave {

// Opens a batch bound to GlDrawCurrentCamera; inside an open batch it logs and changes nothing.
void GlDrawBegin();
// Closes the open primitive and the batch; without one it logs and changes nothing.
void GlDrawEnd();
// Depth writing and testing of both materials: on writes depth and tests less-or-equal, off
// neither writes nor tests (always passes). Before the first call the kit writes depth and
// always passes.
void GlDrawSetDepthTest(bool on);
// The solid shader's shading strength (0 flat; the kit starts at 0.25), unclamped.
void GlDrawSetSolidParamA(float value);
// Where the solid shader's light comes from (1 the camera, 0 the fixed key light), clamped to
// 0..1.
void GlDrawSetSolidParamB(float value);

// ---- for the drawing operations ----
void GlDrawInitialize();
// True (and one information message) when no batch is open.
bool GlDrawNotInBatch();
// Makes mode the open primitive: nothing when it already is; otherwise GL.End, then for a
// primitive the line material's pass 0 and GL.Begin. With the line material gone nothing opens.
void GlDrawSetMode(GlDrawMode mode);
// The camera rendering now, else the main camera (either may be missing).
engine::Ref<engine::Camera> GlDrawCurrentCamera();

}  // namespace appweave
