// take_generator: writes a synthetic recorded take for testing and demonstrating clipwright.
//
//   take_generator --out <dir> [--frames N | --duration S] [--seed N] [--gait walk|march]
//                  [--spin] [--tqrx] [--first-fid N] [--gap N] [--slide M]
//
// Files in <dir>: ObjsFrame.packets.bin, take_summary.json and, with --tqrx, take.f32/take.fids
// (the performer's raw stream). Exit status 0 on success, 1 on a usage or write error.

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

void usage(const char* argv0) {
  std::fprintf(stderr,
               "usage: %s --out <dir> [--frames N | --duration seconds] [--seed N] "
               "[--gait walk|march] [--spin] [--tqrx] [--first-fid N] [--gap N] [--slide metres]\n",
               argv0);
}

bool parse_u64(const char* text, uint64_t max, uint64_t& out) {
  if (text == nullptr || *text < '0' || *text > '9') return false;
  errno = 0;
  char* end = nullptr;
  const unsigned long long v = std::strtoull(text, &end, 10);
  if (errno != 0 || *end != '\0' || v > max) return false;
  out = v;
  return true;
}

bool parse_double(const char* text, double& out) {
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  if (*end != '\0' || !std::isfinite(v)) return false;
  out = v;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  TakeOptions options;
  std::string out_dir;
  bool tqrx = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    uint64_t n = 0;
    double d = 0.0;
    bool ok = true;
    if (arg == "--spin") {
      options.spin = true;
      continue;
    }
    if (arg == "--tqrx") {
      tqrx = true;
      continue;
    }
    if (arg == "--out") {
      ok = value != nullptr && *value != '\0';
      if (ok) out_dir = value;
    } else if (arg == "--frames") {
      ok = parse_u64(value, std::numeric_limits<uint32_t>::max(), n);
      options.frames = static_cast<uint32_t>(n);
    } else if (arg == "--duration") {
      ok = parse_double(value, d) && d > 0.0 && d < 1e6;
      options.frames = ok ? static_cast<uint32_t>(std::lround(d * 20.0)) : 0;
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
      ok = parse_double(value, options.slide_m);
    } else if (arg == "--gait") {
      const std::string g = value ? value : "";
      ok = g == "walk" || g == "march";
      options.gait = g == "march" ? clipwright::synth::Gait::kMarch : clipwright::synth::Gait::kWalk;
    } else {
      std::fprintf(stderr, "take_generator: unknown argument '%s'\n", arg.c_str());
      usage(argv[0]);
      return 1;
    }
    if (!ok) {
      std::fprintf(stderr, "take_generator: bad value for %s\n", arg.c_str());
      usage(argv[0]);
      return 1;
    }
    ++i;
  }
  if (out_dir.empty()) {
    usage(argv[0]);
    return 1;
  }
  const std::string problem = clipwright::synth::check_options(options);
  if (!problem.empty()) {
    std::fprintf(stderr, "take_generator: %s\n", problem.c_str());
    return 1;
  }
  std::error_code ec;
  std::filesystem::create_directories(out_dir, ec);
  if (ec) {
    std::fprintf(stderr, "take_generator: cannot create %s: %s\n", out_dir.c_str(), ec.message().c_str());
    return 1;
  }
  const std::filesystem::path dir(out_dir);
  const auto take = clipwright::synth::generate_take(options);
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
  std::printf("%s\n", summary_path.c_str());
  return 0;
}
