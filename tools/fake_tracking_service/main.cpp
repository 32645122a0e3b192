// fake_tracking_service: a stand-in for the local tracking service's streams. Publishes object
// frames (synthetic motion, or the records of a packet store replayed as they are), camera
// pictures and point clouds on the link's ZeroMQ ports, for tests and the quick start.
//
//   fake_tracking_service [--bind ADDRESS] [--objs-port N] [--image-port N] [--cloud-port N]
//                         [--rate HZ] [--objects N] [--frames N] [--image-every N]
//                         [--cloud-every N] [--replay STORE] [--loop]
#include <atomic>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <zmq.hpp>

#include "app/tracking/LinkConstants.h"
#include "tools/fake_tracking_service/ReplayStore.h"
#include "tools/fake_tracking_service/SyntheticFrames.h"

namespace {

std::atomic<bool> gStop{false};

void OnSignal(int) { gStop.store(true); }

struct Options {
  std::string Bind = "127.0.0.1";  // loopback unless asked otherwise
  int ObjsPort = appweave::link_constants::kObjsFramePort;
  int ImagePort = appweave::link_constants::kCameraImagePort;
  int CloudPort = appweave::link_constants::kPointCloudPort;
  double Rate = 60.0;
  long long Frames = 0;  // 0: until interrupted
  int ImageEvery = 6;
  int CloudEvery = 6;
  std::string Replay;
  bool Loop = false;
  appweave::fake_service::SynthesisOptions Synthesis;
};

void Usage() {
  std::fprintf(stderr,
               "usage: fake_tracking_service [--bind ADDRESS] [--objs-port N] [--image-port N]\n"
               "       [--cloud-port N] [--rate HZ] [--objects N] [--frames N]\n"
               "       [--image-every N] [--cloud-every N] [--replay STORE] [--loop]\n");
}

bool ParseInt(const char* text, long long low, long long high, long long& out) {
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || value < low || value > high) return false;
  out = value;
  return true;
}

bool ParseArguments(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    long long value = 0;
    const char* text = nullptr;
    if (arg == "--loop") {
      options.Loop = true;
    } else if (arg == "--bind" && (text = next())) {
      options.Bind = text;
    } else if (arg == "--replay" && (text = next())) {
      options.Replay = text;
    } else if (arg == "--rate" && (text = next())) {
      char* end = nullptr;
      options.Rate = std::strtod(text, &end);
      if (end == text || *end != '\0' || !(options.Rate > 0.0 && options.Rate <= 10000.0)) {
        return false;
      }
    } else if ((text = (i + 1 < argc ? argv[i + 1] : nullptr)) != nullptr &&
               (arg == "--objs-port" || arg == "--image-port" || arg == "--cloud-port" ||
                arg == "--objects" || arg == "--frames" || arg == "--image-every" ||
                arg == "--cloud-every")) {
      ++i;
      const bool isPort = arg.find("port") != std::string::npos;
      const long long high = isPort ? 65535 : (arg == "--frames" ? (1LL << 40) : 10000);
      if (!ParseInt(text, isPort ? 1 : 0, high, value)) return false;
      if (arg == "--objs-port") options.ObjsPort = static_cast<int>(value);
      if (arg == "--image-port") options.ImagePort = static_cast<int>(value);
      if (arg == "--cloud-port") options.CloudPort = static_cast<int>(value);
      if (arg == "--objects") options.Synthesis.Objects = static_cast<int>(value);
      if (arg == "--frames") options.Frames = value;
      if (arg == "--image-every") options.ImageEvery = static_cast<int>(value);
      if (arg == "--cloud-every") options.CloudEvery = static_cast<int>(value);
    } else {
      return false;
    }
  }
  options.Synthesis.FrameRate = static_cast<float>(options.Rate);
  return true;
}

std::uint64_t NowMicros() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                        std::chrono::system_clock::now().time_since_epoch())
                                        .count());
}

void Publish(zmq::socket_t& socket, std::span<const std::uint8_t> bytes) {
  socket.send(zmq::buffer(bytes.data(), bytes.size()), zmq::send_flags::dontwait);
}

void Publish(zmq::socket_t& socket, const std::string& bytes) {
  Publish(socket, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseArguments(argc, argv, options)) {
    Usage();
    return 2;
  }
  std::unique_ptr<appweave::fake_service::ReplayStore> replay;
  if (!options.Replay.empty()) {
    try {
      replay = std::make_unique<appweave::fake_service::ReplayStore>(options.Replay);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "fake_tracking_service: %s\n", error.what());
      return 1;
    }
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);

  zmq::context_t context;
  zmq::socket_t objs(context, zmq::socket_type::pub);
  zmq::socket_t images(context, zmq::socket_type::pub);
  zmq::socket_t clouds(context, zmq::socket_type::pub);
  try {
    for (auto [socket, port] : {std::pair{&objs, options.ObjsPort},
                                std::pair{&images, options.ImagePort},
                                std::pair{&clouds, options.CloudPort}}) {
      socket->set(zmq::sockopt::linger, 0);
      socket->bind("tcp://" + options.Bind + ":" + std::to_string(port));
    }
  } catch (const zmq::error_t& error) {
    std::fprintf(stderr, "fake_tracking_service: cannot bind: %s\n", error.what());
    return 1;
  }
  std::fprintf(stderr, "fake_tracking_service: publishing on %s ports %d %d %d at %.1f Hz\n",
               options.Bind.c_str(), options.ObjsPort, options.ImagePort, options.CloudPort,
               options.Rate);

  const auto period = std::chrono::duration<double>(1.0 / options.Rate);
  auto next = std::chrono::steady_clock::now();
  std::size_t replayIndex = 0;
  for (long long frame = 0; !gStop.load(); ++frame) {
    if (options.Frames > 0 && frame >= options.Frames) break;
    const auto id = static_cast<std::uint32_t>(frame);
    const std::uint64_t now = NowMicros();
    if (replay) {
      if (replayIndex == replay->Size()) {
        if (!options.Loop) break;
        replayIndex = 0;
      }
      Publish(objs, replay->Record(replayIndex++));
    } else {
      Publish(objs, appweave::fake_service::MakeObjsFrame(id, now, options.Synthesis)
                        .SerializeAsString());
    }
    if (options.ImageEvery > 0 && frame % options.ImageEvery == 0) {
      Publish(images, appweave::fake_service::MakeCameraImage(id, now, options.Synthesis)
                          .SerializeAsString());
    }
    if (options.CloudEvery > 0 && frame % options.CloudEvery == 0) {
      Publish(clouds, appweave::fake_service::MakePointCloud(id, now, options.Synthesis)
                          .SerializeAsString());
    }
    next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
    std::this_thread::sleep_until(next);
  }
  return 0;
}
