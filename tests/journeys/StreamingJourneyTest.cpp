// Journeys of live streaming from the studio page, as a user streams the performer: a new
// description of the calibrated performer, the generated humanoid imported through the desktop's
// file dialog (zenity), the receiver's port typed into the header, Start streaming; then, stopped,
// another format picked on the stream controls, which show its fields, and streamed again. A UDP
// receiver the test opens on that port reads what arrives. Pointer and keys only.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/journeys/JourneyHarness.h"
#include "tests/journeys/UdpReceiver.h"

namespace appweave::journeys {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// How long each format streams before the receiver is read.
constexpr auto kStreamFor = 4s;
// Over kStreamFor the studio solves a frame of the performer (60 Hz) at its own frame rate; a
// loaded machine draws fewer frames, never fewer than this many.
constexpr int kLeastFrames = 20;
// The generated humanoid streams more bones than this besides its root.
constexpr int kLeastBones = 10;
// The link announces itself once a second: over kStreamFor, this many times within one each way.
constexpr int kLeastAnnounces = 2;
constexpr int kMostAnnounces = 6;
// An empty stretch of the header, right of its controls (window pixels at 1920x1080).
constexpr Point kBesideTheHeader{1600, 0};

std::int32_t LittleEndian32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(bytes[at + i]) << (8 * i);
  return static_cast<std::int32_t>(value);
}

// A skeleton packet as the receiver reads it: its size ahead of the rest, then the skeleton's
// name (a 7-bit length prefix), the frame number and the bone count. False when the datagram does
// not hold together.
bool ReadSkeletonPacket(const std::vector<std::uint8_t>& packet, std::int32_t& frame, std::int32_t& bones) {
  if (packet.size() < 13 || LittleEndian32(packet, 0) != static_cast<std::int32_t>(packet.size() - 4)) return false;
  std::size_t at = 4, length = 0;
  for (int shift = 0; at < packet.size(); shift += 7) {
    const std::uint8_t group = packet[at++];
    length |= static_cast<std::size_t>(group & 0x7F) << shift;
    if ((group & 0x80) == 0) break;
  }
  at += length;
  if (at + 8 > packet.size()) return false;
  frame = LittleEndian32(packet, at);
  bones = LittleEndian32(packet, at + 4);
  return true;
}

class StreamingJourneyTest : public Journey {
 protected:
  // Types the port over the header's port field's text, then clicks beside the header's controls:
  // the field, left, takes the port.
  void TypePort(Point field, int port) {
    Click(field);
    std::this_thread::sleep_for(500ms);  // the field takes the focus before the keys come
    Key("ctrl+a");
    Type(std::to_string(port));
    Key("Return");
    Click({kBesideTheHeader.x, field.y});
    std::this_thread::sleep_for(300ms);
  }
  std::string WorkspaceText() const { return ReadText(workspaceDir() / "workspace.json"); }
};

TEST_F(StreamingJourneyTest, TheStudioPageStreamsTheImportedAvatarInTheChosenFormatToTheTypedPort) {
  if (test_support::FindOnPath("zenity").empty()) GTEST_SKIP() << "zenity is not installed (scripts/install-deps installs it)";
  UdpReceiver receiver;
  ASSERT_NE(receiver.Port(), 0) << "no UDP socket on 127.0.0.1";
  StartDisplay(1920, 1080);
  const fs::path model = Humanoid() / "humanoid.fbx";
  StartTrackingService({"--performer", "--calibration-phase", "0.5"});
  // GTK in the dialog keeps its settings in memory: the test's HOME has no desktop session.
  studioEnvironment()["GSETTINGS_BACKEND"] = "memory";
  studioEnvironment()["NO_AT_BRIDGE"] = "1";
  StartStudio({"--scene", "studio"},
              {"library-tab-avatars", "import-avatar-button", "new-description-button", "record-button",
               "stream-port-field",
               "stream-main-button", "stream-format-button", "format-param-a", "stream-port-field"});
  ASSERT_NE(window(), 0u);

  // The humanoid, imported through the dialog: the path typed into its location field.
  const Point avatarsTab = Locate("library-tab-avatars");
  Click(avatarsTab);
  Click(Locate("import-avatar-button"));
  const unsigned long dialog = test_support::FindWindow(display(), "Import avatars", 30s);
  ASSERT_NE(dialog, 0u) << "no dialog window opened:\n" << StudioLog();
  ASSERT_TRUE(Xdotool({"windowfocus", "--sync", std::to_string(dialog)}));
  std::this_thread::sleep_for(300ms);
  Key("ctrl+l");
  Type(model.string());
  Key("Return");
  for (int i = 0; i < 300 && WorkspaceText().find(model.stem().string()) == std::string::npos; ++i) {
    std::this_thread::sleep_for(200ms);
  }
  ASSERT_NE(WorkspaceText().find(model.stem().string()), std::string::npos) << WorkspaceText() << StudioLog();
  // With no window manager the keyboard focus does not come back to the studio when the dialog
  // closes: a person's click would give it back, xdotool's does not.
  ASSERT_TRUE(Xdotool({"windowfocus", "--sync", std::to_string(window())}));
  // A new description of the performer, from the descriptions tab left of the avatars tab.
  std::this_thread::sleep_for(1s);
  Click({avatarsTab.x - 150, avatarsTab.y});
  Click(Locate("new-description-button"));
  ASSERT_TRUE(WaitForLog("was created.", 60s)) << StudioLog();
  // With a description the footer shows the recording controls, and the stream controls move
  // right: they are located from here on.
  Locate("record-button");
  std::this_thread::sleep_for(2s);  // the avatar takes the performer's pose
  Shot("avatar-imported");

  // The receiver's port, then Start streaming: the format shown, "OSC bones", goes out.
  TypePort(Locate("stream-port-field"), receiver.Port());
  const Point stream = Locate("stream-main-button");
  Click(stream);
  std::this_thread::sleep_for(kStreamFor);
  Shot("streaming-osc-bones");
  const int roots = receiver.Count("/studio/root");
  EXPECT_GE(roots, kLeastFrames) << receiver.Describe() << StudioLog();
  EXPECT_GE(receiver.Count("/studio/bone"), kLeastBones * roots) << receiver.Describe();
  // The link announces itself only where the studio holds the remote-control port, which is
  // fixed: another studio on the machine may hold it.
  const bool linked = StudioLog().find("remote-control port 39581 cannot be opened") == std::string::npos;
  if (linked) {
    EXPECT_GE(receiver.Count("/studio/link/bones/announce"), kLeastAnnounces) << receiver.Describe();
    EXPECT_LE(receiver.Count("/studio/link/bones/announce"), kMostAnnounces) << receiver.Describe();
  }

  // Stopped; the stream controls' format menu, its second entry: "Skeleton packet".
  Click(stream);
  std::this_thread::sleep_for(1s);
  const XwdImage beforeMenu = Shot("stopped");
  const Point format = Locate("stream-format-button");
  Click(format);
  std::this_thread::sleep_for(700ms);
  Shot("format-menu");
  Click({format.x, format.y + 40});
  // Its fields show: the scales' first field is where a click reaches it.
  const Point scale = Locate("format-param-a");
  std::this_thread::sleep_for(500ms);
  const XwdImage picked = Shot("skeleton-packet-picked");
  EXPECT_GT(ChangedShare(beforeMenu, picked, {scale.x - 60, scale.y - 10, 120, 20}), 0.05)
      << "the format's fields are not drawn";
  // The format comes with its own port: the receiver's is typed again, and the stream started.
  TypePort(Locate("stream-port-field"), receiver.Port());
  receiver.Clear();
  Click(stream);
  std::this_thread::sleep_for(kStreamFor);
  Shot("streaming-skeleton-packet");
  Click(stream);
  std::this_thread::sleep_for(500ms);

  const auto packets = receiver.Others();
  int whole = 0, lastFrame = -1, framesRising = 0;
  std::int32_t boneCount = 0;
  for (const auto& packet : packets) {
    std::int32_t frame = 0, count = 0;
    if (!ReadSkeletonPacket(packet, frame, count)) continue;
    ++whole;
    if (frame > lastFrame) ++framesRising;
    lastFrame = frame;
    boneCount = count;
  }
  EXPECT_GE(whole, kLeastFrames) << receiver.Describe() << StudioLog();
  EXPECT_EQ(whole, static_cast<int>(packets.size())) << "datagrams that are no skeleton packet";
  EXPECT_EQ(framesRising, whole) << "the frame numbers do not rise";
  EXPECT_GT(boneCount, kLeastBones);
  if (linked) {
    EXPECT_GE(receiver.Count("/studio/link/packet/announce"), kLeastAnnounces) << receiver.Describe();
    EXPECT_LE(receiver.Count("/studio/link/packet/announce"), kMostAnnounces) << receiver.Describe();
  }
  // The first format is no longer sent.
  EXPECT_EQ(receiver.Count("/studio/root"), 0) << receiver.Describe();
}

}  // namespace
}  // namespace appweave::journeys
