// The shader the point-cloud component draws with. Its one pass (IPointCloudRenderer::kDrawPass)
// is a procedural pass: instance i reads point i of the material's point buffer, places it with
// the material's object-to-world matrix and the camera's view, and its 6 vertices make two
// triangles of a square facing the camera, kPointSizeProperty metres from the point to each side,
// in the material's "_Color". Instances beyond the buffer draw nothing. Main thread.
#pragma once

#include <string_view>

namespace appweave::PointCloudShader {

inline constexpr std::string_view kName = "Studio/PointCloud";
// Half the side of a point's square in metres; kDefaultPointSize when the material holds none.
inline constexpr std::string_view kPointSizeProperty = "_PointSize";
inline constexpr float kDefaultPointSize = 0.01f;

// Registers the shader under kName (again: replaces it).
void Register();

}  // namespace appweave::PointCloudShader
