// The display's own pace, for the studio page's bench to stand beside: a bare SDL2 window that
// uploads a whole frame-sized streaming texture and presents it every frame, paced to 60 frames a
// second by sleeping as the studio's player loop does (Xvfb has no vertical blank). Each frame
// shows other pixels (the upload starts a row further into a taller pattern), so nothing the
// display layer could skip. Reports, after a second of warm-up, the frame work (events, upload,
// copy and present) median and 99th percentile, the frames presented a second and the process's
// CPU in cores, as one line of key=value pairs:
//
//   bare_present [--screen WxH] [--seconds S]
//
// on the display DISPLAY names (the bench's runner starts an Xvfb for it).

#include <SDL.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(at, values.size() - 1)];
}

bool ParseSize(const char* text, int& width, int& height) {
  return std::sscanf(text, "%dx%d", &width, &height) == 2 && width > 0 && height > 0 && width <= 8192 &&
         height <= 8192;
}

}  // namespace

int main(int argc, char** argv) {
  int width = 1920, height = 1080;
  double seconds = 10.0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--screen" && i + 1 < argc && ParseSize(argv[i + 1], width, height)) {
      ++i;
    } else if (arg == "--seconds" && i + 1 < argc) {
      seconds = std::strtod(argv[++i], nullptr);
      if (!(seconds > 0.0 && seconds <= 3600.0)) {
        std::fprintf(stderr, "bare_present: --seconds takes 0 to 3600\n");
        return 2;
      }
    } else {
      std::fprintf(stderr, "usage: bare_present [--screen WxH] [--seconds S]\n");
      return 2;
    }
  }
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "bare_present: %s\n", SDL_GetError());
    return 1;
  }
  // The same window and renderer as the studio's (see DisplayWindow).
  SDL_Window* window = SDL_CreateWindow("bare present", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width,
                                        height, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  SDL_Renderer* renderer = window != nullptr ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
  if (window != nullptr && renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  SDL_Texture* texture = renderer != nullptr ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32,
                                                                 SDL_TEXTUREACCESS_STREAMING, width, height)
                                             : nullptr;
  if (texture == nullptr) {
    std::fprintf(stderr, "bare_present: %s\n", SDL_GetError());
    return 1;
  }
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
  SDL_ShowWindow(window);
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer, &info);

  // A pattern 256 rows taller than the frame: frame n uploads from row n % 256.
  constexpr int kExtraRows = 256;
  std::vector<std::uint32_t> pattern(static_cast<std::size_t>(width) * static_cast<std::size_t>(height + kExtraRows));
  for (int y = 0; y < height + kExtraRows; ++y) {
    for (int x = 0; x < width; ++x) {
      pattern[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
          0xFF000000u | (static_cast<std::uint32_t>(x & 0xFF) << 16) | (static_cast<std::uint32_t>(y & 0xFF) << 8) | 0x5Au;
    }
  }

  constexpr double kWarmUpSeconds = 1.0;
  const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60.0));
  std::vector<double> work;
  work.reserve(static_cast<std::size_t>(seconds * 70.0) + 16);
  const auto start = Clock::now();
  auto next = start;
  Clock::time_point measureStart{};
  double cpuStart = 0.0;
  bool measuring = false, quit = false;
  for (long long frame = 0; !quit; ++frame) {
    const auto frameStart = Clock::now();
    if (!measuring && frameStart - start >= std::chrono::duration<double>(kWarmUpSeconds)) {
      measuring = true;
      measureStart = frameStart;
      cpuStart = CpuSeconds();
    }
    if (measuring && frameStart - measureStart >= std::chrono::duration<double>(seconds)) break;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
      if (event.type == SDL_QUIT) quit = true;
    }
    const std::uint32_t* rows = pattern.data() + static_cast<std::size_t>(frame % kExtraRows) * static_cast<std::size_t>(width);
    SDL_UpdateTexture(texture, nullptr, rows, width * 4);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    const auto frameEnd = Clock::now();
    if (measuring) work.push_back(std::chrono::duration<double, std::milli>(frameEnd - frameStart).count());
    next += period;
    const auto now = Clock::now();
    if (next < now) next = now;
    std::this_thread::sleep_until(next);
  }
  const double elapsed = std::chrono::duration<double>(Clock::now() - measureStart).count();
  const double cpu = CpuSeconds() - cpuStart;
  std::printf("bare %dx%d renderer=%s frames=%zu seconds=%.2f presented_per_s=%.1f work_median_ms=%.2f "
              "work_p99_ms=%.2f cpu_cores=%.2f\n",
              width, height, info.name != nullptr ? info.name : "?", work.size(), elapsed,
              static_cast<double>(work.size()) / elapsed, Percentile(work, 0.5), Percentile(work, 0.99),
              cpu / elapsed);
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
