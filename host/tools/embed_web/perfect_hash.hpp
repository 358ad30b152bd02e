#pragma once
// Builds the CHD index: keys fall into buckets of about five, and each bucket, largest first, gets the
// first displacement pair that puts all its keys into free slots. One slot per key, none left over.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/assets/path_hash.hpp"
#include "framework/result.hpp"

namespace lumor::embed_web {

struct PerfectHash {
  std::uint64_t hash_key = 0;
  std::vector<fw::Displacement> displacements;
  std::vector<std::size_t> slots;  // slots[i]: the slot of keys[i]
};

inline constexpr std::size_t kKeysPerBucket = 5;

// Deterministic: the same keys give the same index on every build. Fails only for duplicate keys.
fw::Result<PerfectHash> build_perfect_hash(const std::vector<std::string>& keys);

}  // namespace lumor::embed_web
