// `DiagramPictures`: the joint set-up diagrams' pictures, drawn by the studio itself with the UI
// painter from the anchor tables: a body figure (head, trunk, arms and legs along their anchors)
// and an open hand (palm from the wrist to the finger bases, fingers to their tips), light lines
// on a transparent ground at the size the tables give. The result is a texture of that size that
// the diagrams place their markers over. Main thread.
#pragma once

#include "app/ui/studio/DiagramAnchorTables.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Color.h"

namespace engine {
class Texture2D;
}

namespace appweave::DiagramPictures {

inline constexpr float kLimbWidth = 14.0f;    // pixels
inline constexpr float kFingerWidth = 10.0f;  // pixels
inline constexpr float kHeadRadiusRatio = 0.55f;  // of the head-to-upper-point distance
inline const engine::Color kFigureColor{0.36f, 0.38f, 0.42f, 1.0f};

engine::Ref<engine::Texture2D> DrawBody(const DiagramAnchorTables& tables);
engine::Ref<engine::Texture2D> DrawHand(const DiagramAnchorTables& tables);
// Draws both and hands them, with the tables, to the panel's settings.
void ApplyTo(const DiagramAnchorTables& tables, MainStudioPanel::Settings& settings);

}  // namespace appweave::DiagramPictures
