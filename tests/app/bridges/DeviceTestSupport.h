// Device records for the bridges' tests: sample messages of every kind, hex bytes, and a
// temporary workspace made current for the test's life.
#pragma once

#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/bridges/GloveFrameMessage.h"
#include "app/bridges/HandFrameMessage.h"
#include "app/core/AppState.h"
#include "app/core/Workspace.h"
#include "app/foundation/PacketStoreWriter.h"
#include "platform/rokoko/RkvFrame.h"

namespace appweave::test_support {

// Takes ints so that byte values and character literals can be listed together; each is cut to its
// low eight bits.
inline std::vector<std::uint8_t> Hex(std::initializer_list<int> bytes) {
  std::vector<std::uint8_t> out;
  for (int b : bytes) out.push_back(static_cast<std::uint8_t>(b));
  return out;
}

// A frame using every part of the format: an actor with body and weights, a rig with joints and
// values, a null rig, an item and a null item.
inline std::shared_ptr<rokoko::RkvFrame> RichRkvFrame(float time = 1.5f) {
  auto frame = std::make_shared<rokoko::RkvFrame>();
  // The JSON test matches the text made from these values, and the codec test reads back the
  // weight at 51, the null rig at 1 and the null item at 0. Change them together.
  frame->FirstValue = 60.0f;
  frame->SecondValue = -2.0f;
  frame->Scene.Time = time;
  rokoko::RkvActor actor;
  actor.Name = "actor";
  actor.Ids = std::vector<std::int32_t>{7, -3};
  actor.Flag1 = true;
  actor.Flag5 = true;
  actor.FirstValue = 1.25f;
  actor.SecondValue = 2.5f;
  actor.Body = std::make_shared<rokoko::RkvBody>();
  for (std::size_t i = 0; i < rokoko::RkvBody::kPoseCount; ++i) {
    // The x of each pose is its index, so a pose that lands in the wrong slot is noticed.
    actor.Body->Poses[i] = {{float(i), 1.0f, 2.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
  }
  actor.Weights = std::make_shared<rokoko::RkvWeights>();
  actor.Weights->Values[51] = 0.75f;
  frame->Scene.Actors = std::vector<rokoko::RkvActor>{actor};
  auto rig = std::make_shared<rokoko::RkvRig>();
  rig->Name = "rig";
  rig->Joints = std::vector<rokoko::RkvJoint>{{std::string("j"), 4, {1, 2, 3}, {0, 0, 1, 0}}, {}};
  rig->Values = std::make_shared<rokoko::RkvNamedValues>();
  // Two names against one value: the arrays carry their own counts and need not match in length.
  rig->Values->Names = std::vector<std::optional<std::string>>{std::string("a"), std::nullopt};
  rig->Values->Values = std::vector<float>{0.5f};
  frame->Scene.Rigs = std::vector<std::shared_ptr<rokoko::RkvRig>>{rig, nullptr};
  auto item = std::make_shared<rokoko::RkvItem>();
  // Empty, not null: the format keeps the two apart, and so must a round trip.
  item->Ids = std::vector<std::int32_t>{};
  item->Id = 9;
  frame->Scene.Items = std::vector<std::shared_ptr<rokoko::RkvItem>>{nullptr, item};
  return frame;
}

// Skeleton 5 has one node, and skeleton 6 is left without nodes. The glove bridge test binds to id
// 5. The default stamp has all 64 bits set, so a path that narrows it changes the value.
inline GloveFrameMessage SampleGloveMessage(std::uint64_t stamp = 0xFFFFFFFFFFFFFFFFull) {
  GloveFrameMessage message;
  message.Stamp = stamp;
  glove::GloveSkeleton skeleton;
  skeleton.Id = 5;
  skeleton.Nodes = std::vector<glove::GloveSkeletonNode>{
      glove::GloveSkeletonNode(1, glove::GloveTransform({1, 2, 3}, {0, 0, 0, 1}, {1, 1, 1}))};
  glove::GloveSkeleton empty;
  empty.Id = 6;
  message.Skeletons = std::vector<glove::GloveSkeleton>{skeleton, empty};
  return message;
}

// Both hands tracked with 16 joints each, turned by angle about z (radians).
inline HandFrameMessage SampleHandMessage(double time, float angle = 0.0f) {
  HandFrameMessage message;
  message.Time = time;
  message.Value = 180.0f;
  // Both hands are filled by the same loop, so they differ in nothing and a new field needs
  // setting once.
  for (HandRecord* hand : {&message.FirstHand, &message.SecondHand}) {
    hand->Tracked = true;
    hand->WristValid = true;
    // A turn about z uses half the angle: 0 gives the identity, and 1.0 gives z of about 0.479 and
    // w of about 0.878.
    hand->WristRotation = {0.0f, 0.0f, std::sin(angle / 2), std::cos(angle / 2)};
    hand->JointRotations = std::vector<engine::Quaternion>(16, engine::Quaternion{0.0f, 0.0f, 0.0f, 1.0f});
    hand->JointValid = std::vector<bool>(16, true);
  }
  return message;
}

// Stores the payloads as given, without decoding them, so a test can plant malformed records. An
// empty list still makes a readable store with no records. The writer is closed before returning,
// so the file can be opened at once.
inline void WriteStoreFile(const std::string& path, const std::vector<std::vector<std::uint8_t>>& records) {
  PacketStoreWriter writer(path);
  writer.Open();
  for (const auto& record : records) writer.WriteRecord(record);
  writer.Close();
}

// A workspace in a fresh temporary folder, current while this lives; the temporary cache points
// into it too.
class ScopedWorkspace {
 public:
  ScopedWorkspace() {
    std::string pattern = (std::filesystem::temp_directory_path() / "device-test-XXXXXX").string();
    // mkdtemp replaces the trailing X characters in place, so it needs a writable buffer; this is
    // why the pattern is a local string.
    root_ = ::mkdtemp(pattern.data());
    ::setenv("STUDIO_TEMPORARY_CACHE_PATH", (root_ + "/cache").c_str(), 1);
    workspace_ = std::make_shared<Workspace>();
    workspace_->Root = root_;
    // The current workspace is saved before it is replaced, so the destructor can put it back;
    // nested scopes then unwind in reverse order.
    previous_ = AppState::CurrentWorkspace;
    AppState::CurrentWorkspace = workspace_;
  }
  ~ScopedWorkspace() {
    AppState::CurrentWorkspace = previous_;
    ::unsetenv("STUDIO_TEMPORARY_CACHE_PATH");
    // With an error code, a failed removal is ignored instead of throwing out of a destructor.
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  // A copy would delete the folder while the other object still uses it, and would restore the
  // previous workspace twice.
  ScopedWorkspace(const ScopedWorkspace&) = delete;
  ScopedWorkspace& operator=(const ScopedWorkspace&) = delete;

  const std::string& Root() const { return root_; }
  Workspace& Get() const { return *workspace_; }
  // Joins the parts without checking them, so the relative path should not begin with a slash.
  std::string PathOf(const std::string& relative) const { return root_ + "/" + relative; }

 private:
  std::string root_;
  std::shared_ptr<Workspace> workspace_;
  std::shared_ptr<Workspace> previous_;
};

}  // namespace appweave::test_support
