// Preloaded (LD_PRELOAD) into a windowed program by the studio page's bench: measures its frames
// from outside, as a profiler's probes would, so the studio is measured as it ships. The thread
// that presents (SDL_RenderPresent) is the frame loop's. A frame starts when the loop reads the
// window's events (SDL_PollEvent) and ends when it has presented, or when it goes to sleep
// without presenting (the loop sleeps until the next frame: the sleep is not work). One line a
// frame goes to the file STUDIO_FRAME_PROBE_LOG names:
//
//   <seconds since the first present> <work ms> <upload ms> <present ms> <presented 0|1> <allocations>
//
// upload and present being the time in SDL_UpdateTexture and SDL_RenderPresent, and allocations
// the loop thread's calls of malloc and its kin (operator new among them) in the frame. The line
// is written as the sleep starts, after the frame's figures are taken, so its writing is in none
// of them. Without STUDIO_FRAME_PROBE_LOG the library only forwards.

#include <dlfcn.h>
#include <time.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Rect;
}

namespace {

// Initial-exec: reading it never allocates (a dynamic TLS block would, inside malloc).
thread_local long long tAllocations __attribute__((tls_model("initial-exec"))) = 0;
thread_local bool tLoop __attribute__((tls_model("initial-exec"))) = false;

std::atomic<bool> gLoopKnown{false};
std::FILE* gLog = nullptr;
double gStart = 0.0;
// The frame in progress (loop thread only).
bool gInFrame = false;
double gFrameStart = 0.0;
long long gFrameAllocations = 0;
double gUpload = 0.0, gPresent = 0.0;
bool gPresented = false;

double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

void StartFrame() {
  gInFrame = true;
  gFrameStart = Now();
  gFrameAllocations = tAllocations;
  gUpload = gPresent = 0.0;
  gPresented = false;
}

// On the loop thread, once it has presented or as it goes to sleep: the frame that ends.
void EndFrame() {
  if (!tLoop || !gInFrame) return;
  gInFrame = false;
  if (gLog == nullptr) return;
  const double end = Now();
  const long long allocations = tAllocations - gFrameAllocations;
  std::fprintf(gLog, "%.4f %.3f %.3f %.3f %d %lld\n", gFrameStart - gStart, (end - gFrameStart) * 1e3, gUpload * 1e3,
               gPresent * 1e3, gPresented ? 1 : 0, allocations);
  std::fflush(gLog);
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void* malloc(std::size_t size) {
  ++tAllocations;
  return __libc_malloc(size);
}

__attribute__((visibility("default"))) void* calloc(std::size_t count, std::size_t size) {
  ++tAllocations;
  return __libc_calloc(count, size);
}

__attribute__((visibility("default"))) void* realloc(void* pointer, std::size_t size) {
  ++tAllocations;
  return __libc_realloc(pointer, size);
}

__attribute__((visibility("default"))) void* memalign(std::size_t alignment, std::size_t size) {
  ++tAllocations;
  return __libc_memalign(alignment, size);
}

__attribute__((visibility("default"))) void* aligned_alloc(std::size_t alignment, std::size_t size) {
  ++tAllocations;
  return __libc_memalign(alignment, size);
}

__attribute__((visibility("default"))) int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
  ++tAllocations;
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return 22;  // EINVAL
  void* pointer = __libc_memalign(alignment, size);
  if (pointer == nullptr && size != 0) return 12;  // ENOMEM
  *out = pointer;
  return 0;
}

__attribute__((visibility("default"))) int SDL_UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels,
                                                             int pitch) {
  static const auto next = Next<int (*)(SDL_Texture*, const SDL_Rect*, const void*, int)>("SDL_UpdateTexture");
  const double start = Now();
  const int result = next(texture, rect, pixels, pitch);
  if (tLoop) gUpload += Now() - start;
  return result;
}

__attribute__((visibility("default"))) void SDL_RenderPresent(SDL_Renderer* renderer) {
  static const auto next = Next<void (*)(SDL_Renderer*)>("SDL_RenderPresent");
  // The first thread to present is the loop's; its first frame starts here.
  bool expected = false;
  if (gLoopKnown.compare_exchange_strong(expected, true)) {
    tLoop = true;
    gStart = Now();
    if (const char* path = std::getenv("STUDIO_FRAME_PROBE_LOG"); path != nullptr && *path != '\0') {
      gLog = std::fopen(path, "w");
      if (gLog != nullptr) std::fputs("# seconds work_ms upload_ms present_ms presented allocations\n", gLog);
    }
    StartFrame();
  }
  const double start = Now();
  next(renderer);
  if (tLoop) {
    gPresent += Now() - start;
    gPresented = true;
    EndFrame();
  }
}

__attribute__((visibility("default"))) int SDL_PollEvent(void* event) {
  static const auto next = Next<int (*)(void*)>("SDL_PollEvent");
  if (tLoop && !gInFrame) StartFrame();
  return next(event);
}

__attribute__((visibility("default"))) int nanosleep(const timespec* duration, timespec* left) {
  static const auto next = Next<int (*)(const timespec*, timespec*)>("nanosleep");
  EndFrame();
  return next(duration, left);
}

__attribute__((visibility("default"))) int clock_nanosleep(clockid_t clock, int flags, const timespec* until, timespec* left) {
  static const auto next = Next<int (*)(clockid_t, int, const timespec*, timespec*)>("clock_nanosleep");
  EndFrame();
  return next(clock, flags, until, left);
}

}  // extern "C"
