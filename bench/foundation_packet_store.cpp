// Packet store throughput: appending records the size of a recorded object frame, and loading a
// recorded take back. Files go to a scratch folder under the system temporary folder.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "app/foundation/PacketStoreReader.h"
#include "app/foundation/PacketStoreWriter.h"

namespace {

// Raw plus solved motion of one tracked object: (672 + 989) float32 values and a little framing.
constexpr std::size_t kFrameBytes = (672 + 989) * 4 + 32;

std::string ScratchPath(const char* name) {
  const auto folder =
      std::filesystem::temp_directory_path() / ("appweave-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  return (folder / name).string();
}

void BM_WriteRecords(benchmark::State& state) {
  const std::vector<std::uint8_t> frame(kFrameBytes, 0x5a);
  const std::string path = ScratchPath("write.packets.bin");
  appweave::PacketStoreWriter writer(path);
  const auto recordsPerTake = static_cast<int>(state.range(0));
  for (auto _ : state) {
    writer.Open();
    for (int i = 0; i < recordsPerTake; ++i) writer.WriteRecord(frame);
    writer.Close();
  }
  state.SetBytesProcessed(state.iterations() * recordsPerTake *
                          static_cast<std::int64_t>(kFrameBytes + 4));
  state.SetItemsProcessed(state.iterations() * recordsPerTake);
  std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}
BENCHMARK(BM_WriteRecords)->Arg(600)->Arg(6000);

void BM_LoadStore(benchmark::State& state) {
  const std::string path = ScratchPath("load.packets.bin");
  const auto records = static_cast<int>(state.range(0));
  {
    const std::vector<std::uint8_t> frame(kFrameBytes, 0x5a);
    appweave::PacketStoreWriter writer(path);
    writer.Open();
    for (int i = 0; i < records; ++i) writer.WriteRecord(frame);
    writer.Close();
  }
  for (auto _ : state) {
    appweave::PacketStoreReader<std::size_t> reader(
        path, [](std::span<const std::uint8_t> b) { return b.size(); });
    benchmark::DoNotOptimize(reader.Count());
  }
  state.SetItemsProcessed(state.iterations() * records);
  std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}
BENCHMARK(BM_LoadStore)->Arg(6000);

}  // namespace

BENCHMARK_MAIN();
