#pragma once
// The keyed hash behind the perfect-hash index. The generator and the lookup must agree bit for bit,
// so both include this one header.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace lumor::fw {

static_assert(std::endian::native == std::endian::little, "the index is built and read little-endian");

// One displacement pair of a CHD bucket.
struct Displacement {
  std::uint32_t d0 = 0;
  std::uint32_t d1 = 0;
};

// A key's three hash values: which bucket it falls in, and the two terms of its slot formula.
struct PathHash {
  std::uint32_t bucket = 0;
  std::uint32_t f1 = 0;
  std::uint32_t f2 = 0;
};

namespace path_hash_detail {

inline constexpr std::uint64_t kP0 = 0xa0761d6478bd642full;
inline constexpr std::uint64_t kP1 = 0xe7037ed1a0b428dbull;
inline constexpr std::uint64_t kP2 = 0x8ebc6af09c88c6e3ull;
inline constexpr std::uint64_t kP3 = 0x589965cc75374cc3ull;

__extension__ typedef unsigned __int128 Uint128;

// Multiply to 128 bits and fold: the mixing step.
inline std::uint64_t fold_multiply(std::uint64_t a, std::uint64_t b) {
  const Uint128 product = static_cast<Uint128>(a) * b;
  return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

inline std::uint64_t load64(const unsigned char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline std::uint64_t load32(const unsigned char* p) {
  std::uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline std::uint64_t hash64(std::string_view key, std::uint64_t hash_key) {
  const auto* p = reinterpret_cast<const unsigned char*>(key.data());
  const std::size_t size = key.size();
  std::uint64_t seed = hash_key ^ fold_multiply(hash_key ^ kP0, kP1);
  std::uint64_t a = 0;
  std::uint64_t b = 0;
  if (size <= 16) {
    if (size >= 4) {
      const std::size_t step = (size >> 3) << 2;
      a = (load32(p) << 32) | load32(p + step);
      b = (load32(p + size - 4) << 32) | load32(p + size - 4 - step);
    } else if (size > 0) {
      a = (std::uint64_t{p[0]} << 16) | (std::uint64_t{p[size >> 1]} << 8) | p[size - 1];
    }
  } else {
    std::size_t left = size;
    while (left > 16) {
      seed = fold_multiply(load64(p) ^ kP1, load64(p + 8) ^ seed);
      p += 16;
      left -= 16;
    }
    a = load64(p + left - 16);
    b = load64(p + left - 8);
  }
  const std::uint64_t mixed = fold_multiply(a ^ kP1, b ^ seed);
  return fold_multiply(mixed ^ kP0 ^ size, seed ^ kP1);
}

}  // namespace path_hash_detail

inline PathHash hash_path(std::string_view key, std::uint64_t hash_key) {
  using namespace path_hash_detail;
  const std::uint64_t h = hash64(key, hash_key);
  const std::uint64_t second = fold_multiply(h ^ kP2, kP3);
  return {static_cast<std::uint32_t>(h >> 32), static_cast<std::uint32_t>(h), static_cast<std::uint32_t>(second)};
}

// The slot a key takes once its bucket's displacement pair is fixed; 64-bit arithmetic, so no wrap-around.
inline std::size_t slot_of(const PathHash& hash, Displacement displacement, std::size_t slot_count) {
  return static_cast<std::size_t>(
      (std::uint64_t{hash.f1} + std::uint64_t{displacement.d0} * hash.f2 + displacement.d1) % slot_count);
}

}  // namespace lumor::fw
