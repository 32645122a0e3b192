// The glove maker's skeleton values: vectors, quaternions (x, y, z, w as the values store them),
// transforms and skeleton nodes, each built with its constructor.
#pragma once

#include <cstdint>

namespace glove {

struct GloveVector3 {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  GloveVector3() = default;
  GloveVector3(float xv, float yv, float zv) : x(xv), y(yv), z(zv) {}
  bool operator==(const GloveVector3&) const = default;
};

struct GloveQuaternion {
  float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
  GloveQuaternion() = default;
  GloveQuaternion(float xv, float yv, float zv, float wv) : x(xv), y(yv), z(zv), w(wv) {}
  bool operator==(const GloveQuaternion&) const = default;
};

struct GloveTransform {
  GloveVector3 Position;
  GloveQuaternion Rotation;
  GloveVector3 Scale;
  GloveTransform() = default;
  GloveTransform(GloveVector3 position, GloveQuaternion rotation, GloveVector3 scale)
      : Position(position), Rotation(rotation), Scale(scale) {}
  bool operator==(const GloveTransform&) const = default;
};

struct GloveSkeletonNode {
  std::uint32_t Id = 0;
  GloveTransform Transform;
  GloveSkeletonNode() = default;
  GloveSkeletonNode(std::uint32_t id, GloveTransform transform) : Id(id), Transform(transform) {}
  bool operator==(const GloveSkeletonNode&) const = default;
};

}  // namespace glove
