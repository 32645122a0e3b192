// take_generator: writes a synthetic recorded take for testing and demonstrating clipwright.
//
//   take_generator --out <dir> [--frames N | --duration S] [--seed N] [--gait walk|march]
//                  [--spin] [--tqrx] [--first-fid N] [--gap N] [--slide M]
//   take_generator --help
//
// Files in <dir>: ObjsFrame.packets.bin, take_summary.json and, with --tqrx, take.f32/take.fids
// (the performer's raw stream). Exit status 0 on success (and for --help), 1 on a usage or write
// error; an error names the argument that was wrong.

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>

#include "tools/take_generator/take_files.h"
#include "tools/take_generator/take_synth.h"

namespace {

using clipwright::synth::TakeOptions;

// Converts between seconds and frame ids, both for --duration and for the limits shown in
// messages.
constexpr double kFramesPerSecond = 20.0;

// Goes to stderr, unlike the help text, so that stdout carries no error output.
void usage(const char* argv0) {
  std::fprintf(stderr,
               "usage: %s --out <dir> [--frames N | --duration seconds] [--seed N] "
               "[--gait walk|march] [--spin] [--tqrx] [--first-fid N] [--gap N] [--slide metres]\n"
               "       %s --help\n",
               argv0, argv0);
}

// The options with their defaults, taken from TakeOptions so that the text cannot drift from them.
void help(const char* argv0) {
  const TakeOptions d;
  std::printf(
      "usage: %s --out <dir> [options]\n"
      "Writes a synthetic recorded take of one performer for clipwright: <dir>/ObjsFrame.packets.bin\n"
      "(three sub-frame messages per frame id, 20 frame ids per second) and <dir>/take_summary.json\n"
      "(what was planted: the frame-id gap, the lost hand, the spin, the contacts, the rows recorded\n"
      "before the calibration finished).\n"
      "\n"
      "  --out DIR           folder to write into, created when missing (required)\n"
      "  --frames N          frame ids to record (default %u; %u to %u)\n"
      "  --duration SECONDS  the take's length in seconds instead of --frames (default %g; %g to %g)\n"
      "  --seed N            seed of the noise (default %llu)\n"
      "  --gait walk|march   the performer's gait (default %s)\n"
      "  --spin              plant a whole-turn spin of the right forearm (default off)\n"
      "  --tqrx              also write the performer's raw stream as <dir>/take.f32 and take.fids\n"
      "  --first-fid N       frame id of the first message (default %u)\n"
      "  --gap N             frame-id jump planted at 45%% of the take; 3 or less plants none\n"
      "                      (default %u)\n"
      "  --slide METRES      how far a planted foot slips during one contact (default %g; below 0.2)\n"
      "  --help              this text\n",
      argv0, d.frames, clipwright::synth::kMinFrames, clipwright::synth::kMaxFrames,
      d.frames / kFramesPerSecond, clipwright::synth::kMinFrames / kFramesPerSecond,
      clipwright::synth::kMaxFrames / kFramesPerSecond, static_cast<unsigned long long>(d.seed),
      d.gait == clipwright::synth::Gait::kMarch ? "march" : "walk", d.first_fid, d.gap_fids,
      d.slide_m);
}

// Accepts plain decimal digits up to max. The first character must be a digit because strtoull
// itself would skip spaces and accept a minus sign, turning "-1" into a huge number. On failure
// out is left untouched.
bool parse_u64(const char* text, uint64_t max, uint64_t& out) {
  if (text == nullptr || *text < '0' || *text > '9') return false;
  // strtoull reports overflow through errno but does not clear it on success, so an old error
  // would otherwise look like a new one.
  errno = 0;
  char* end = nullptr;
  const unsigned long long v = std::strtoull(text, &end, 10);
  // The end test refuses trailing text such as "12x".
  if (errno != 0 || *end != '\0' || v > max) return false;
  out = v;
  return true;
}

// Accepts whatever strtod reads in full, including exponents such as "1e-2". On failure out keeps
// its value.
bool parse_double(const char* text, double& out) {
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  // Text with no number in it leaves end at the start, which is not the terminator, and so is
  // refused. The finite test refuses "nan", "inf" and values too large for a double.
  if (*end != '\0' || !std::isfinite(v)) return false;
  out = v;
  return true;
}

}  // namespace

// Works in stages: read the arguments, check the length, let check_options judge the combination,
// create the folder, generate the take in memory, then write the files. Every refusal returns 1
// before the folder is created, so a bad command line leaves the disk alone.
int main(int argc, char** argv) {
  TakeOptions options;
  std::string out_dir;
  bool tqrx = false;
  // The argument that set the length last, and as the user wrote it, for the messages.
  std::string length_arg;
  std::string length_value;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Looked up before it is known whether the argument takes a value. The flags below continue
    // without using it, and only options that do take one reach the extra step at the loop's end.
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    uint64_t n = 0;
    double d = 0.0;
    bool ok = true;
    if (arg == "--help" || arg == "-h") {
      help(argv[0]);
      return 0;
    }
    if (arg == "--spin") {
      options.spin = true;
      continue;
    }
    if (arg == "--tqrx") {
      tqrx = true;
      continue;
    }
    if (arg == "--out") {
      // An empty folder name is refused here as a bad value, instead of being reported later as a
      // missing --out.
      ok = value != nullptr && *value != '\0';
      if (ok) out_dir = value;
    } else if (arg == "--frames") {
      ok = parse_u64(value, std::numeric_limits<uint32_t>::max(), n);
      options.frames = static_cast<uint32_t>(n);
    } else if (arg == "--duration") {
      // The upper bound keeps the conversion in range: below 1e6 seconds gives at most 20,000,000
      // frames, which fits in 32 bits.
      ok = parse_double(value, d) && d > 0.0 && d < 1e6;
      // Rounds to the nearest frame, so 2.52 seconds is 50.4 and becomes 50 frames.
      options.frames = ok ? static_cast<uint32_t>(std::lround(d * kFramesPerSecond)) : 0;
    } else if (arg == "--seed") {
      ok = parse_u64(value, std::numeric_limits<uint64_t>::max(), n);
      options.seed = n;
    } else if (arg == "--first-fid") {
      ok = parse_u64(value, std::numeric_limits<uint32_t>::max(), n);
      options.first_fid = static_cast<uint32_t>(n);
    } else if (arg == "--gap") {
      ok = parse_u64(value, 1000000, n);
      options.gap_fids = static_cast<uint32_t>(n);
    } else if (arg == "--slide") {
      // Any finite number passes here, a negative one included; the range is left to
      // check_options.
      ok = parse_double(value, options.slide_m);
    } else if (arg == "--gait") {
      // A std::string must not be built from a null pointer, so a missing value becomes empty
      // text, fails the test below and is reported as missing.
      const std::string g = value ? value : "";
      ok = g == "walk" || g == "march";
      options.gait = g == "march" ? clipwright::synth::Gait::kMarch : clipwright::synth::Gait::kWalk;
    } else {
      std::fprintf(stderr, "take_generator: unknown argument '%s'\n", arg.c_str());
      usage(argv[0]);
      return 1;
    }
    if (!ok) {
      // The two cases are kept apart because a null value cannot be printed with %s.
      if (value == nullptr)
        std::fprintf(stderr, "take_generator: %s needs a value\n", arg.c_str());
      else
        std::fprintf(stderr, "take_generator: bad value for %s: '%s'\n", arg.c_str(), value);
      usage(argv[0]);
      return 1;
    }
    // When both options are given the later one wins, for the frame count and for the message
    // alike. The value cannot be null here, since a failed parse has already returned.
    if (arg == "--frames" || arg == "--duration") {
      length_arg = arg;
      length_value = value;
    }
    // Steps over the value just used, so it is not read as an argument itself.
    ++i;
  }
  // Tested after the loop, so --out may stand anywhere among the arguments.
  if (out_dir.empty()) {
    std::fprintf(stderr, "take_generator: --out <dir> is required\n");
    usage(argv[0]);
    return 1;
  }
  // The length is checked in the unit the user gave it in.
  if (options.frames < clipwright::synth::kMinFrames ||
      options.frames > clipwright::synth::kMaxFrames) {
    if (length_arg == "--duration")
      std::fprintf(stderr, "take_generator: --duration %s: a take lasts %g to %g seconds\n",
                   length_value.c_str(), clipwright::synth::kMinFrames / kFramesPerSecond,
                   clipwright::synth::kMaxFrames / kFramesPerSecond);
    else
      std::fprintf(stderr, "take_generator: --frames %s: a take has %u to %u frames\n",
                   length_value.c_str(), clipwright::synth::kMinFrames,
                   clipwright::synth::kMaxFrames);
    return 1;
  }
  // An empty string means the options are accepted. Otherwise the text is searched for "slide" to
  // choose which option to name, so the wording used by check_options matters here.
  const std::string problem = clipwright::synth::check_options(options);
  if (!problem.empty()) {
    // What is left to refuse after the length: the frame ids (--first-fid with the length and the
    // gap) and the slide.
    const char* culprit = problem.find("slide") != std::string::npos ? "--slide" : "--first-fid";
    std::fprintf(stderr, "take_generator: %s: %s\n", culprit, problem.c_str());
    return 1;
  }
  std::error_code ec;
  // This overload reports through ec instead of throwing; a folder that already exists is not an
  // error.
  std::filesystem::create_directories(out_dir, ec);
  if (ec) {
    std::fprintf(stderr, "take_generator: cannot create %s: %s\n", out_dir.c_str(), ec.message().c_str());
    return 1;
  }
  const std::filesystem::path dir(out_dir);
  const auto take = clipwright::synth::generate_take(options);
  // Each writer returns an empty string on success, and each later write runs only while err is
  // still empty. The summary comes last, so a new one is written only after the data files it
  // describes.
  std::string err = clipwright::synth::write_packet_store((dir / "ObjsFrame.packets.bin").string(), take.records);
  if (err.empty() && tqrx) {
    err = clipwright::synth::write_tqrx_pair((dir / "take").string(), 672, take.raw_floats, take.raw_fids);
  }
  const std::string summary_path = (dir / "take_summary.json").string();
  if (err.empty()) err = clipwright::synth::write_text_file(summary_path, clipwright::synth::summary_json(take.summary));
  if (!err.empty()) {
    std::fprintf(stderr, "take_generator: %s\n", err.c_str());
    return 1;
  }
  // The summary's path is the sole stdout output of a successful run, so a script can capture it
  // directly.
  std::printf("%s\n", summary_path.c_str());
  return 0;
}
