// fake_tracking_service: a stand-in for the local tracking service. Publishes object frames
// (synthetic motion, the take generator's performer, or the records of a packet store replayed
// as they are), camera pictures and point clouds on the link's ZeroMQ ports, and serves the
// service's HTTP endpoints (the probe port and the service port), for tests and the quick start.
// Every port may be 0 (any free port); once all are bound, one line on standard output gives the
// ports in use, "ports: objs=N image=N cloud=N service=N probe=N" (0: not served).
// With --hand-port it also plays a hand-tracking device that sends the studio hand datagrams.
//
//   fake_tracking_service [--bind ADDRESS] [--objs-port N] [--image-port N] [--cloud-port N]
//                         [--rate HZ] [--objects N] [--frames N] [--image-every N]
//                         [--cloud-every N] [--replay STORE] [--loop] [--performer] [--walk]
//                         [--http-port N] [--probe-port N] [--no-http] [--service-version TEXT]
//                         [--silent] [--calibration-phase SECONDS] [--hand-port N]
//   fake_tracking_service --help
//
// Exit status 0 after the frames were sent or on SIGINT/SIGTERM (and for --help), 2 for a bad
// argument (the message names it), 1 when the store cannot be read or a port cannot be bound.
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
#include "app/tracking/PortBindFailure.h"
#include "tools/fake_tracking_service/FakeHttpService.h"
#include "tools/fake_tracking_service/HandDatagrams.h"
#include "tools/fake_tracking_service/PerformerFrames.h"
#include "tools/fake_tracking_service/ReplayStore.h"
#include "tools/fake_tracking_service/SyntheticFrames.h"

namespace {

// Set by the signal handler and read by the frame loop in main. Nothing clears it, so a signal
// that comes while the ports are still being bound makes the loop send no frame at all.
std::atomic<bool> gStop{false};

// Only sets the flag, because a signal handler may do very little; printing or closing sockets is
// left to the normal flow of main.
void OnSignal(int) { gStop.store(true); }

// Help() prints a default-constructed Options, so these initial values are also the documented
// ones. The three stream ports start as the numbers asked for and are overwritten in main with the
// ports really bound.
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
  bool Performer = false;
  bool Walk = false;
  bool Http = true;
  int HandPort = 0;  // 0: no hand datagrams
  // The Bind in here and the FrameRate in Synthesis have no arguments of their own; ParseArguments
  // fills them from Bind and Rate at its end.
  appweave::fake_service::HttpServiceOptions HttpOptions;
  appweave::fake_service::SynthesisOptions Synthesis;
};

// Goes to standard error, since a calling program may be reading standard output for the ports
// line.
void Usage() {
  std::fprintf(stderr,
               "usage: fake_tracking_service [--bind ADDRESS] [--objs-port N] [--image-port N]\n"
               "       [--cloud-port N] [--rate HZ] [--objects N] [--frames N]\n"
               "       [--image-every N] [--cloud-every N] [--replay STORE] [--loop]\n"
               "       [--performer] [--walk] [--http-port N] [--probe-port N] [--no-http]\n"
               "       [--service-version TEXT] [--silent] [--calibration-phase SECONDS]\n"
               "       [--hand-port N]\n"
               "       fake_tracking_service --help\n");
}

// The options with their defaults, taken from Options so that the text cannot drift from them.
void Help() {
  // The values after the text must keep the order and types of its conversions: %lld for Frames,
  // %g for the doubles, %s for the address and %d for the ints.
  const Options d;
  std::printf(
      "usage: fake_tracking_service [options]\n"
      "Publishes the local tracking service's three ZeroMQ streams (PUB sockets) until the frames\n"
      "are sent or it is stopped with Ctrl-C:\n"
      "  ObjsFrame         on the objs port: per frame, each tracked object's state, solved motion\n"
      "                    (989 floats), raw motion (672 floats), points and image-space contour\n"
      "                    and keypoints (synthetic), or the records of --replay as recorded\n"
      "  CameraImageFrame  on the image port: a %dx%d PNG picture that moves with the frame\n"
      "  PointCloudFrame   on the cloud port: a slowly turning ring of %d points\n"
      "\n"
      "  --bind ADDRESS     address to bind (default %s, loopback)\n"
      "  --objs-port N      ObjsFrame port, 0 for any free port (default %d)\n"
      "  --image-port N     CameraImageFrame port, 0 for any free port (default %d)\n"
      "  --cloud-port N     PointCloudFrame port, 0 for any free port (default %d)\n"
      "  --rate HZ          object frames per second, above 0 and up to 10000 (default %g)\n"
      "  --objects N        synthetic tracked objects per frame, 0 to 10000 (default %d)\n"
      "  --frames N         object frames to send, 0 for no limit (default %lld)\n"
      "  --image-every N    a camera picture every N object frames, 0 for none (default %d)\n"
      "  --cloud-every N    a point cloud every N object frames, 0 for none (default %d)\n"
      "  --replay STORE     send the records of this packet store instead of synthetic frames\n"
      "  --loop             with --replay: start over at the end instead of stopping\n"
      "  --performer        send one tracked object: the take generator's performer marching in\n"
      "                     place, a 120 s take in a loop (its state follows the calibration\n"
      "                     requests)\n"
      "  --walk             with --performer: the performer walks forward instead; a PUT of\n"
      "                     {\"inside\": false} to /fake/performer on the service port walks it\n"
      "                     out of the capture area (no tracked object), {\"inside\": true} back in\n"
      "\n"
      "HTTP (JSON bodies; routes in the README's protocol section):\n"
      "  --http-port N      service port, 0 for any free port (default %d)\n"
      "  --probe-port N     probe port, 0 for any free port (default %d)\n"
      "  --no-http          serve no HTTP at all\n"
      "  --service-version TEXT  version text the probe answers (default the studio's own)\n"
      "  --silent           do not serve the probe port (the studio's connection times out)\n"
      "  --calibration-phase SECONDS  time in each of the calibration states 2 and 4 (default %g)\n"
      "\n"
      "  --hand-port N      also be a hand-tracking device: one hand datagram (QHND version 4, two\n"
      "                     hands opening and closing) per object frame to this UDP port on the\n"
      "                     bind address (the studio listens on %d); default none\n"
      "  --help             this text\n"
      "\n"
      "Once every port is bound, one line on standard output gives the ports in use (0: not\n"
      "served), for a studio or a test to be told them:\n"
      "  ports: objs=N image=N cloud=N service=N probe=N\n",
      d.Synthesis.ImageWidth, d.Synthesis.ImageHeight, d.Synthesis.CloudPoints, d.Bind.c_str(),
      d.ObjsPort, d.ImagePort, d.CloudPort, d.Rate, d.Synthesis.Objects, d.Frames, d.ImageEvery,
      d.CloudEvery, d.HttpOptions.ServicePort, d.HttpOptions.ProbePort,
      d.HttpOptions.CalibrationPhaseSeconds, appweave::link_constants::kHandDatagramPort);
}

// Takes the whole text or nothing: "12" gives 12, while "", "12x" and "1.5" are refused, as is a
// number outside low to high. On failure out keeps its old value.
bool ParseInt(const char* text, long long low, long long high, long long& out) {
  char* end = nullptr;
  // strtoll reports overflow through errno and does not reset it on success, so an older error
  // left there would make a good number look bad.
  errno = 0;
  const long long value = std::strtoll(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || value < low || value > high) return false;
  out = value;
  return true;
}

// kRun means the options are complete; main ends with status 0 for kHelp and 2 for kBad, before
// any port is opened.
enum class Parse { kRun, kHelp, kBad };

// Fills options from the arguments; for a bad one, error names it (and its value).
Parse ParseArguments(int argc, char** argv, Options& options, std::string& error) {
  // Arguments are read left to right and the first one that decides ends the parse: "--help
  // --bogus" shows the help, "--bogus --help" is an error. A repeated argument overwrites its
  // earlier value.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") return Parse::kHelp;
    // Switches without a value. --loop has an effect only together with --replay, and --walk only
    // together with --performer; alone they are accepted and change nothing.
    if (arg == "--loop" || arg == "--performer" || arg == "--walk" || arg == "--no-http" ||
        arg == "--silent") {
      if (arg == "--loop") options.Loop = true;
      if (arg == "--performer") options.Performer = true;
      if (arg == "--walk") options.Walk = true;
      if (arg == "--no-http") options.Http = false;
      if (arg == "--silent") options.HttpOptions.Silent = true;
      continue;
    }
    // A new argument with a value must be named here as well as in the chain below; if it is
    // missing here it is reported as unknown.
    const bool takesValue = arg == "--bind" || arg == "--replay" || arg == "--rate" ||
                            arg == "--objs-port" || arg == "--image-port" ||
                            arg == "--cloud-port" || arg == "--objects" || arg == "--frames" ||
                            arg == "--image-every" || arg == "--cloud-every" ||
                            arg == "--http-port" || arg == "--probe-port" ||
                            arg == "--service-version" || arg == "--calibration-phase" ||
                            arg == "--hand-port";
    if (!takesValue) {
      error = "unknown argument '" + arg + "'";
      return Parse::kBad;
    }
    if (i + 1 >= argc) {
      error = arg + " needs a value";
      return Parse::kBad;
    }
    // Steps over the value so that the loop does not read it as an argument. Its form is not
    // checked here: "--bind --loop" takes "--loop" as the address.
    const char* text = argv[++i];
    const std::string bad = "bad value for " + arg + ": '" + text + "'";
    if (arg == "--bind") {
      options.Bind = text;
    } else if (arg == "--replay") {
      options.Replay = text;
    } else if (arg == "--service-version") {
      options.HttpOptions.Version = text;
    } else if (arg == "--calibration-phase") {
      char* end = nullptr;
      const double value = std::strtod(text, &end);
      // The range is tested as "not inside" so that NaN is refused too: strtod accepts the text
      // "nan", and both comparisons are false for it.
      if (end == text || *end != '\0' || !(value >= 0.0 && value <= 600.0)) {
        error = bad + " (expected 0 to 600 seconds)";
        return Parse::kBad;
      }
      options.HttpOptions.CalibrationPhaseSeconds = value;
    } else if (arg == "--rate") {
      char* end = nullptr;
      // A refused rate is left in options, but kBad makes main return before it is used. Zero is
      // refused because main divides by the rate.
      options.Rate = std::strtod(text, &end);
      if (end == text || *end != '\0' || !(options.Rate > 0.0 && options.Rate <= 10000.0)) {
        error = bad + " (expected above 0 and up to 10000)";
        return Parse::kBad;
      }
    } else {
      long long value = 0;
      // The upper limit follows from the name: an argument containing "port" gets 65535, --frames
      // gets 2^40 = 1099511627776 and the rest get 10000. A new whole-number argument falls under
      // the same rule.
      const bool isPort = arg.find("port") != std::string::npos;
      const long long high = isPort ? 65535 : (arg == "--frames" ? (1LL << 40) : 10000);
      if (!ParseInt(text, 0, high, value)) {
        error = bad + " (expected a whole number from 0 to " + std::to_string(high) + ")";
        return Parse::kBad;
      }
      if (arg == "--objs-port") options.ObjsPort = static_cast<int>(value);
      if (arg == "--image-port") options.ImagePort = static_cast<int>(value);
      if (arg == "--cloud-port") options.CloudPort = static_cast<int>(value);
      if (arg == "--objects") options.Synthesis.Objects = static_cast<int>(value);
      if (arg == "--frames") options.Frames = value;
      if (arg == "--image-every") options.ImageEvery = static_cast<int>(value);
      if (arg == "--cloud-every") options.CloudEvery = static_cast<int>(value);
      if (arg == "--http-port") options.HttpOptions.ServicePort = static_cast<int>(value);
      if (arg == "--probe-port") options.HttpOptions.ProbePort = static_cast<int>(value);
      if (arg == "--hand-port") options.HandPort = static_cast<int>(value);
    }
  }
  // Copied after the loop so that the HTTP service and the synthesis get the final values,
  // whatever the order of the arguments.
  options.HttpOptions.Bind = options.Bind;
  options.Synthesis.FrameRate = static_cast<float>(options.Rate);
  return Parse::kRun;
}

// Wall-clock time since the epoch, for the time stamps in the messages. The pace of the loop uses
// the steady clock instead, which does not jump when the system time is set.
std::uint64_t NowMicros() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                        std::chrono::system_clock::now().time_since_epoch())
                                        .count());
}

// Binds a publisher to the port (0: any free port, ZeroMQ's wildcard) and returns the port bound.
// Throws zmq::error_t.
int BindPublisher(zmq::socket_t& socket, const std::string& address, int port) {
  // With linger 0, messages still unsent are dropped when the socket closes, so the context's
  // destructor does not wait for a slow subscriber.
  socket.set(zmq::sockopt::linger, 0);
  socket.bind("tcp://" + address + ":" + (port == 0 ? std::string("*") : std::to_string(port)));
  const std::string endpoint = socket.get(zmq::sockopt::last_endpoint);
  return std::atoi(endpoint.substr(endpoint.rfind(':') + 1).c_str());
}

// dontwait keeps the frame loop from blocking here. A PUB socket drops messages for a subscriber
// whose queue is full, so one that connects late or falls behind misses frames.
void Publish(zmq::socket_t& socket, std::span<const std::uint8_t> bytes) {
  socket.send(zmq::buffer(bytes.data(), bytes.size()), zmq::send_flags::dontwait);
}

// For serialized protobuf messages, which come as a std::string. The send copies the bytes, so a
// temporary string is enough.
void Publish(zmq::socket_t& socket, const std::string& bytes) {
  Publish(socket, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::string argumentError;
  switch (ParseArguments(argc, argv, options, argumentError)) {
    case Parse::kHelp:
      Help();
      return 0;
    case Parse::kBad:
      std::fprintf(stderr, "fake_tracking_service: %s\n", argumentError.c_str());
      Usage();
      return 2;
    case Parse::kRun:
      break;
  }
  // The store and the performer are prepared before any port is bound, so a store that cannot be
  // read ends the program without a ports line. The pointer stays null without --replay, and the
  // loop chooses its source by that.
  std::unique_ptr<appweave::fake_service::ReplayStore> replay;
  if (!options.Replay.empty()) {
    try {
      replay = std::make_unique<appweave::fake_service::ReplayStore>(options.Replay);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "fake_tracking_service: %s\n", error.what());
      return 1;
    }
  }
  std::unique_ptr<appweave::fake_service::PerformerTake> performer;
  // If --replay is given as well, the performer is still built, but the loop sends the records,
  // because it tests replay first.
  if (options.Performer) {
    try {
      performer = std::make_unique<appweave::fake_service::PerformerTake>(!options.Walk, 120.0, options.Synthesis.ImageWidth,
                                                                          options.Synthesis.ImageHeight);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "fake_tracking_service: %s\n", error.what());
      return 1;
    }
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);

  // Declared before the sockets so that it is destroyed after them: terminating a context waits
  // until its sockets are closed.
  zmq::context_t context;
  zmq::socket_t objs(context, zmq::socket_type::pub);
  zmq::socket_t images(context, zmq::socket_type::pub);
  zmq::socket_t clouds(context, zmq::socket_type::pub);
  // Port points into options, so it carries the wanted port into the bind and the bound port out
  // of it, for the messages printed later.
  struct Stream {
    zmq::socket_t* Socket;
    int* Port;
    const char* Purpose;
  };
  for (const Stream& stream : {Stream{&objs, &options.ObjsPort, "ObjsFrame stream"},
                               Stream{&images, &options.ImagePort, "CameraImageFrame stream"},
                               Stream{&clouds, &options.CloudPort, "PointCloudFrame stream"}}) {
    // The port is assigned only when the bind succeeds, so in the handler *stream.Port is still
    // the number that was asked for. One failure ends the program; the frame loop does not run
    // with only some streams bound.
    try {
      *stream.Port = BindPublisher(*stream.Socket, options.Bind, *stream.Port);
    } catch (const zmq::error_t& error) {
      std::fprintf(stderr, "fake_tracking_service: %s\n",
                   appweave::PortBindFailureText("TCP", *stream.Port,
                                                 std::string(stream.Purpose) + " on " + options.Bind,
                                                 error.what())
                       .c_str());
      return 1;
    }
  }
  // Stays null with --no-http, so each later use has to test it first.
  std::unique_ptr<appweave::fake_service::FakeHttpService> http;
  if (options.Http) {
    http = std::make_unique<appweave::fake_service::FakeHttpService>(options.HttpOptions);
    std::string httpError;
    if (!http->Start(httpError)) {
      std::fprintf(stderr, "fake_tracking_service: %s\n", httpError.c_str());
      return 1;
    }
    // Tests that ask for free ports read them from this line.
    std::fprintf(stderr, "fake_tracking_service: http service port %d probe port %d%s\n",
                 http->ServicePort(), http->ProbePort(), options.HttpOptions.Silent ? " (silent)" : "");
  }
  std::unique_ptr<appweave::fake_service::HandDatagramSender> hands;
  // Here 0 switches the datagrams off and is no wildcard: this port is a destination to send to,
  // not one to bind.
  if (options.HandPort > 0) {
    try {
      hands = std::make_unique<appweave::fake_service::HandDatagramSender>(options.Bind, options.HandPort);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "fake_tracking_service: %s\n", error.what());
      return 1;
    }
    std::fprintf(stderr, "fake_tracking_service: hand datagrams to %s port %d\n", options.Bind.c_str(),
                 options.HandPort);
  }
  std::fprintf(stderr, "fake_tracking_service: publishing on %s ports %d %d %d at %.1f Hz\n",
               options.Bind.c_str(), options.ObjsPort, options.ImagePort, options.CloudPort,
               options.Rate);
  // The one line on standard output: the ports in use, flushed at once for a reader that waits.
  std::printf("ports: objs=%d image=%d cloud=%d service=%d probe=%d\n", options.ObjsPort,
              options.ImagePort, options.CloudPort, http ? http->ServicePort() : 0,
              http && !options.HttpOptions.Silent ? http->ProbePort() : 0);
  std::fflush(stdout);

  // Length of one frame in seconds; at the default 60 Hz about 16.67 ms.
  const auto period = std::chrono::duration<double>(1.0 / options.Rate);
  auto next = std::chrono::steady_clock::now();
  std::size_t replayIndex = 0;
  // Ends on a signal, after options.Frames frames, or at the end of a store replayed without
  // --loop. The flag is tested once per frame, so at 2 Hz up to about half a second can pass
  // before a signal takes effect.
  for (long long frame = 0; !gStop.load(); ++frame) {
    if (options.Frames > 0 && frame >= options.Frames) break;
    // Wraps to 0 after 2^32 frames, about 828 days at 60 Hz. The performer is given the full
    // 64-bit count instead.
    const auto id = static_cast<std::uint32_t>(frame);
    // Read once, so that the synthetic messages of one frame carry the same time.
    const std::uint64_t now = NowMicros();
    if (replay) {
      if (replayIndex == replay->Size()) {
        // Leaves before the hand datagram, picture and cloud below, so none of these is sent for a
        // frame that has no record.
        if (!options.Loop) break;
        replayIndex = 0;
      }
      // The record goes out unchanged and gets neither id nor now, whereas the pictures and clouds
      // sent beside it use the current ones.
      Publish(objs, replay->Record(replayIndex++));
    } else if (performer) {
      // Without the HTTP service no calibration can be requested, so the state stays fixed at 3.
      const int state = http ? http->ObjectState() : 3;
      appweave::link::ObjsFrame message = performer->Frame(static_cast<std::uint64_t>(frame), state, now);
      // A performer who stepped out of the area leaves the frames empty (the take plays on, so
      // stepping back in goes on where the take stands).
      if (http && !http->PerformerInside()) message.clear_objs();
      Publish(objs, message.SerializeAsString());
    } else {
      Publish(objs, appweave::fake_service::MakeObjsFrame(id, now, options.Synthesis)
                        .SerializeAsString());
    }
    if (hands) {
      // The time of the hand motion is counted from the frame number and so does not depend on how
      // punctual the loop is: frame 90 at 60 Hz is 1.5 s. The wall clock is passed separately,
      // converted from microseconds to seconds.
      const double seconds = static_cast<double>(frame) / options.Rate;
      hands->Send(appweave::fake_service::EncodeHandDatagram(
          appweave::fake_service::MakeHandFrame(seconds, static_cast<double>(now) * 1e-6)));
    }
    // The test for 0 must come first, since a remainder by 0 is undefined. With the default 6,
    // pictures go out at frames 0, 6, 12 and so on, ten per second at 60 Hz.
    if (options.ImageEvery > 0 && frame % options.ImageEvery == 0) {
      Publish(images, appweave::fake_service::MakeCameraImage(id, now, options.Synthesis)
                          .SerializeAsString());
    }
    if (options.CloudEvery > 0 && frame % options.CloudEvery == 0) {
      Publish(clouds, appweave::fake_service::MakePointCloud(id, now, options.Synthesis)
                          .SerializeAsString());
    }
    // Advances the planned time rather than adding to the present one, so the work done for a
    // frame does not lower the rate. After a delay the sleeps return at once until the loop has
    // caught up: 50 ms late at 60 Hz means about three frames in quick succession.
    next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
    std::this_thread::sleep_until(next);
  }
  return 0;
}
