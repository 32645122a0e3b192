/*
 * Copies solver rows into pose arrays and back, taking each float's place from RowLayout. Reading
 * sizes the arrays itself, while writing expects them to hold the layout's joint count already.
 * Rotations change form on the way, from two matrix columns to a quaternion when read and back to
 * columns when written.
 */
#include "clipwright/postprocessor/row_format.h"

namespace clipwright {

void read_input_row(RowLayout layout, const float* row, PoseFrame& pose,
                    PoseArray<Vec3>& bone_offsets, float& offset_weight) {
  const std::int32_t n = layout.joints;
  pose.positions.resize(n);
  pose.velocities.resize(n);
  pose.rotations.resize(n);
  pose.angular_velocities.resize(n);
  pose.contacts.resize(2);
  // The root has no bone offset, so entry j - 1 belongs to joint j and the joint count must be at
  // least 1.
  bone_offsets.resize(n - 1);
  for (std::int32_t j = 0; j < n; ++j) {
    const float* p = row + layout.position(j);
    pose.positions[j] = {p[0], p[1], p[2]};
    const float* r = row + layout.rotation(j);
    // The second column is made perpendicular to the first here, so input columns that are not
    // orthogonal come back changed when written out.
    pose.rotations[j] = quat_from_columns({r[0], r[1], r[2]}, {r[3], r[4], r[5]});
    const float* v = row + layout.velocity(j);
    pose.velocities[j] = {v[0], v[1], v[2]};
    const float* w = row + layout.angular_velocity(j);
    pose.angular_velocities[j] = {w[0], w[1], w[2]};
  }
  pose.contacts[0] = row[layout.contact(0)];
  pose.contacts[1] = row[layout.contact(1)];
  for (std::int32_t j = 1; j < n; ++j) {
    const float* o = row + layout.bone_offset(j);
    bone_offsets[j - 1] = {o[0], o[1], o[2]};
  }
  offset_weight = row[layout.weight()];
}

void write_output_row(RowLayout layout, const PoseFrame& f, const PoseArray<Vec3>& bone_offsets,
                      float* row) {
  const std::int32_t n = layout.joints;
  for (std::int32_t j = 0; j < n; ++j) {
    float* p = row + layout.position(j);
    p[0] = f.positions[j].x;
    p[1] = f.positions[j].y;
    p[2] = f.positions[j].z;
    const RotationColumns c = quat_to_columns(f.rotations[j]);
    float* r = row + layout.rotation(j);
    r[0] = c.a.x;
    r[1] = c.a.y;
    r[2] = c.a.z;
    r[3] = c.b.x;
    r[4] = c.b.y;
    r[5] = c.b.z;
    float* v = row + layout.velocity(j);
    v[0] = f.velocities[j].x;
    v[1] = f.velocities[j].y;
    v[2] = f.velocities[j].z;
    float* w = row + layout.angular_velocity(j);
    w[0] = f.angular_velocities[j].x;
    w[1] = f.angular_velocities[j].y;
    w[2] = f.angular_velocities[j].z;
  }
  row[layout.contact(0)] = f.contacts[0];
  row[layout.contact(1)] = f.contacts[1];
  // With 22 joints the offsets fill floats 332 to 394, which ends the 395-float output row;
  // writing the weight at index 395 would run past it.
  for (std::int32_t j = 1; j < n; ++j) {
    float* o = row + layout.bone_offset(j);
    o[0] = bone_offsets[j - 1].x;
    o[1] = bone_offsets[j - 1].y;
    o[2] = bone_offsets[j - 1].z;
  }
}

}  // namespace clipwright
