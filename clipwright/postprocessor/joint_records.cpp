/*
 * Flattens a pose into plain floats that can be filtered one by one, and builds the pose back from
 * them. Joint 0 travels in its own array with the contacts and the other joints fill the table, so
 * both directions shift the row index by one. Rotations travel as two matrix columns, which stay
 * the same when a quaternion is negated.
 */
#include "clipwright/postprocessor/joint_records.h"

namespace clipwright {
namespace {

void write_record(const PoseFrame& pose, std::int32_t j, float* r) {
  const Vec3 p = pose.positions[j];
  const Vec3 v = pose.velocities[j];
  const RotationColumns c = quat_to_columns(pose.rotations[j]);
  const Vec3 w = pose.angular_velocities[j];
  const float values[kJointRecordSize] = {p.x,   p.y,   p.z,   v.x,   v.y, v.z, c.a.x, c.a.y,
                                          c.a.z, c.b.x, c.b.y, c.b.z, w.x, w.y, w.z};
  for (int i = 0; i < kJointRecordSize; ++i) r[i] = values[i];
}

void read_record(const float* r, std::int32_t j, PoseFrame& pose) {
  pose.positions[j] = {r[0], r[1], r[2]};
  pose.velocities[j] = {r[3], r[4], r[5]};
  // Since q and -q share the same columns, a round trip keeps the rotation but can flip the
  // quaternion's sign.
  pose.rotations[j] = quat_from_columns({r[6], r[7], r[8]}, {r[9], r[10], r[11]});
  pose.angular_velocities[j] = {r[12], r[13], r[14]};
}

}  // namespace

void pose_to_records(const PoseFrame& pose, PoseTable<float>& table,
                     float (&root)[kRootRecordSize]) {
  const std::int32_t count = pose.positions.count();
  // A pose holding only joint 0 empties the table, and records_to_pose reads zero rows back as one
  // joint.
  table.resize(count - 1, kJointRecordSize);
  for (std::int32_t j = 1; j < count; ++j) write_record(pose, j, table.row(j - 1).data());
  write_record(pose, 0, root);
  root[15] = pose.contacts.count() > 0 ? pose.contacts[0] : 0.0f;
  root[16] = pose.contacts.count() > 1 ? pose.contacts[1] : 0.0f;
}

void records_to_pose(const PoseTable<float>& table, const float (&root)[kRootRecordSize],
                     PoseFrame& pose) {
  const std::int32_t count = table.rows() + 1;
  pose.positions.resize(count);
  pose.velocities.resize(count);
  pose.rotations.resize(count);
  pose.angular_velocities.resize(count);
  pose.contacts.resize(2);
  read_record(root, 0, pose);
  for (std::int32_t j = 1; j < count; ++j) read_record(table.row(j - 1).data(), j, pose);
  pose.contacts[0] = root[15];
  pose.contacts[1] = root[16];
}

}  // namespace clipwright
