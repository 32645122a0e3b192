#pragma once
// The two constant blocks of GlEmbeddedData, made by the compiler from a generator of ours (they
// encode nothing; nothing reads them): byte i of a block is the low byte of the generator's
// (i + 1)-th state, the generator being 32-bit xorshift (x ^= x << 13; x ^= x >> 17; x ^= x << 5)
// started from the block's seed. Documented in the README ("Immediate drawing kit").

#include <array>
#include <cstddef>
#include <cstdint>

namespace appweave::GlEmbeddedBlocks {

inline constexpr std::size_t kTableASize = 19243;
inline constexpr std::size_t kTableBSize = 12731;
inline constexpr std::uint32_t kTableASeed = 0x9E3779B9u;
inline constexpr std::uint32_t kTableBSeed = 0x85EBCA6Bu;

template <std::size_t N>
constexpr std::array<std::uint8_t, N> Generate(std::uint32_t seed) {
  std::array<std::uint8_t, N> block{};
  std::uint32_t x = seed;
  for (std::size_t i = 0; i < N; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    block[i] = static_cast<std::uint8_t>(x & 0xFFu);
  }
  return block;
}

inline constexpr std::array<std::uint8_t, kTableASize> kTableA = Generate<kTableASize>(kTableASeed);
inline constexpr std::array<std::uint8_t, kTableBSize> kTableB = Generate<kTableBSize>(kTableBSeed);

}  // namespace appweave::GlEmbeddedBlocks
