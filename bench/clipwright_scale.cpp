// The clipwright program at scale: packets mode on generated takes of 1, 10 and 20 minutes, run as
// a child process the way the application runs it. Each repetition measures, back to back:
//   - the I/O floor: reading the input store once and writing as many bytes as the run's outputs
//     (the output store, the stream dumps and the repair log), as `cat` and `dd` would, warm cache;
//     once before the run and once after it, averaged, since on a shared machine the cost of
//     writing depends on how much other processes have left to write back at the time;
//   - the run itself: wall time, and the child's peak resident memory (getrusage via wait4).
// Dirty pages are flushed (sync) before the first floor and before the run, so that neither pays
// for the other's writes.
// Counters: floor_s, ratio (wall / floor), peak_rss_MiB, rss_per_input (peak / input size),
// input_MiB, and the run's user_s and sys_s (CPU time, which varies less than the wall time on a
// shared machine). The takes and outputs live in a private temporary folder, removed at the end.
// Not run by ctest: `scripts/run-benchmarks` or `make bench`.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/clipwright_bench_folder.h"
#include "tools/take_generator/take_files.h"
#include "tools/take_generator/take_synth.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kFramesPerMinute = 20 * 60;
constexpr size_t kBlockBytes = size_t{4} << 20;

clipwright::bench_support::PrivateFolder& folder() {
  static clipwright::bench_support::PrivateFolder f("bench_clipwright_scale");
  return f;
}

// The input store of a take of the given length, generated once.
const std::string& take_of(int minutes) {
  static std::map<int, std::string> takes;
  auto it = takes.find(minutes);
  if (it != takes.end()) return it->second;
  const std::string dir = folder().file("take" + std::to_string(minutes));
  fs::create_directories(dir);
  const std::string path = dir + "/ObjsFrame.packets.bin";
  {
    clipwright::synth::TakeOptions options;
    options.frames = static_cast<uint32_t>(minutes) * kFramesPerMinute;
    options.spin = true;
    const clipwright::synth::GeneratedTake take = clipwright::synth::generate_take(options);
    const std::string error = clipwright::synth::write_packet_store(path, take.records);
    if (!error.empty()) std::fprintf(stderr, "bench: %s\n", error.c_str());
  }
  return takes.emplace(minutes, path).first->second;
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Reads the whole file once, as `cat file > /dev/null` does.
double time_read(const std::string& path) {
  std::vector<char> block(kBlockBytes);
  const auto start = Clock::now();
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return -1.0;
  while (::read(fd, block.data(), block.size()) > 0) {
  }
  ::close(fd);
  return seconds_since(start);
}

// Writes bytes to a new file in blocks, as `dd bs=4M` does, then removes it (not timed).
double time_write(const std::string& path, uint64_t bytes) {
  std::vector<char> block(kBlockBytes, 'x');
  const auto start = Clock::now();
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return -1.0;
  bool ok = true;
  while (ok && bytes > 0) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(bytes, block.size()));
    ok = ::write(fd, block.data(), n) == static_cast<ssize_t>(n);
    bytes -= n;
  }
  ok = ::close(fd) == 0 && ok;
  const double seconds = seconds_since(start);
  ::unlink(path.c_str());
  return ok ? seconds : -1.0;
}

struct RunResult {
  int status = -1;
  double seconds = 0.0;
  double user_seconds = 0.0;  // the child's CPU time in user mode
  double system_seconds = 0.0;  // and in the kernel (mostly copying file pages)
  long max_rss_kib = 0;
};

// clipwright --packets input out/post_motion.packets.bin, standard output and error discarded.
RunResult run_clipwright(const std::string& input, const std::string& out_dir) {
  const std::string output = out_dir + "/post_motion.packets.bin";
  std::vector<std::string> args = {CLIPWRIGHT_EXE, "--packets", input, output};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  RunResult result;
  const auto start = Clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  if (pid < 0) return result;
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid) return result;
  result.seconds = seconds_since(start);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.max_rss_kib = usage.ru_maxrss;
  auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec);
  };
  result.user_seconds = seconds(usage.ru_utime);
  result.system_seconds = seconds(usage.ru_stime);
  return result;
}

uint64_t folder_bytes(const std::string& dir) {
  uint64_t total = 0;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.is_regular_file()) total += entry.file_size();
  return total;
}

void clear_folder(const std::string& dir) {
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir, ec);
}

void BM_ClipwrightTake(benchmark::State& state) {
  const int minutes = static_cast<int>(state.range(0));
  if (folder().path().empty()) {
    state.SkipWithError("cannot create a private temporary folder");
    return;
  }
  const std::string& input = take_of(minutes);
  const std::string out_dir = folder().file("out" + std::to_string(minutes));
  const uint64_t input_bytes = fs::file_size(input);

  // A first run tells how many bytes the outputs take (the run log excluded: it is a log).
  clear_folder(out_dir);
  if (run_clipwright(input, out_dir).status != 0) {
    state.SkipWithError("clipwright failed on the generated take");
    return;
  }
  const uint64_t output_bytes =
      folder_bytes(out_dir) - fs::file_size(out_dir + "/post_motion.log");

  // The time of reading the input and writing output_bytes into the output folder.
  auto floor_seconds = [&] {
    const double read_s = time_read(input);
    const double write_s = time_write(out_dir + "/floor.bin", output_bytes);
    return read_s < 0.0 || write_s < 0.0 ? -1.0 : read_s + write_s;
  };
  for (auto _ : state) {
    clear_folder(out_dir);
    ::sync();
    const double before_s = floor_seconds();
    ::sync();
    const RunResult run = run_clipwright(input, out_dir);
    clear_folder(out_dir);
    const double after_s = floor_seconds();
    if (before_s < 0.0 || after_s < 0.0 || run.status != 0) {
      state.SkipWithError("a measurement failed");
      break;
    }
    const double floor_s = 0.5 * (before_s + after_s);
    state.SetIterationTime(run.seconds);
    state.counters["floor_s"] = floor_s;
    state.counters["ratio"] = run.seconds / floor_s;
    state.counters["peak_rss_MiB"] = static_cast<double>(run.max_rss_kib) / 1024.0;
    state.counters["rss_per_input"] =
        static_cast<double>(run.max_rss_kib) * 1024.0 / static_cast<double>(input_bytes);
    state.counters["input_MiB"] = static_cast<double>(input_bytes) / (1024.0 * 1024.0);
    state.counters["user_s"] = run.user_seconds;
    state.counters["sys_s"] = run.system_seconds;
  }
  clear_folder(out_dir);
}
BENCHMARK(BM_ClipwrightTake)
    ->ArgName("minutes")
    ->Arg(1)
    ->Arg(10)
    ->Arg(20)
    ->Unit(benchmark::kSecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
