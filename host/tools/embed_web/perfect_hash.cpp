/*
 * Searches for a hash index that gives each of n keys its own slot out of exactly n.
 * `build_perfect_hash` rejects duplicates, then feeds one hash key after another from a fixed
 * starting state into `try_hash_key`, until one of them places every bucket. A try hashes all
 * keys, groups them into buckets and searches a displacement pair for each bucket. It shares
 * nothing with the next try except the advancing generator state.
 */
#include "tools/embed_web/perfect_hash.hpp"

#include <algorithm>
#include <numeric>
#include <optional>
#include <set>
#include <string_view>

namespace lumor::embed_web {
namespace {

std::uint64_t next_hash_key(std::uint64_t& state) {  // splitmix64
  std::uint64_t z = (state += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

// Two keys with the same terms modulo n take the same slot under every pair.
bool separable(const std::vector<std::size_t>& members, const std::vector<fw::PathHash>& hashes, std::size_t n) {
  // With n = 10, f1 values 13 and 23 and f2 values 4 and 14 both reduce to (3, 4), so the set ends
  // up smaller than the bucket. Finding this first saves a search through all n * n pairs that
  // could not succeed.
  std::set<std::pair<std::uint64_t, std::uint64_t>> terms;
  for (const std::size_t key : members) terms.insert({hashes[key].f1 % n, hashes[key].f2 % n});
  return terms.size() == members.size();
}

// One try with one hash key; nothing when some bucket cannot be placed (then a new key is drawn).
std::optional<PerfectHash> try_hash_key(const std::vector<std::string>& keys, std::uint64_t hash_key) {
  const std::size_t n = keys.size();
  // Rounds up, so a short last group still gets a bucket: 11 keys make (11 + 4) / 5 = 3 buckets.
  const std::size_t bucket_count = (n + kKeysPerBucket - 1) / kKeysPerBucket;

  std::vector<fw::PathHash> hashes(n);
  std::vector<std::vector<std::size_t>> buckets(bucket_count);
  for (std::size_t i = 0; i < n; ++i) {
    hashes[i] = fw::hash_path(keys[i], hash_key);
    buckets[hashes[i].bucket % bucket_count].push_back(i);
  }
  std::vector<std::size_t> order(bucket_count);
  std::iota(order.begin(), order.end(), 0);
  // Large buckets need several free slots at once, so they go first while the table is still
  // empty. The stable sort keeps equal sizes in index order, which leaves nothing about the result
  // to the library's choice.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return buckets[a].size() > buckets[b].size(); });

  PerfectHash result{hash_key, std::vector<fw::Displacement>(bucket_count), std::vector<std::size_t>(n)};
  std::vector<bool> taken(n, false);
  // Slots claimed by the pair under test, marked with the try's number so nothing needs clearing.
  std::vector<std::uint64_t> claimed(n, 0);
  // Raised before each use, so the first try is 1 and the initial 0 in `claimed` matches no try.
  std::uint64_t try_number = 0;
  std::vector<std::size_t> bucket_slots;

  for (const std::size_t b : order) {
    const auto& members = buckets[b];
    if (members.empty()) break;  // sorted by size: the rest are empty too
    if (!separable(members, hashes, n)) return std::nullopt;
    bool placed = false;
    for (std::uint32_t d0 = 0; d0 < n && !placed; ++d0) {
      for (std::uint32_t d1 = 0; d1 < n && !placed; ++d1) {
        ++try_number;
        bucket_slots.clear();
        bool fits = true;
        for (const std::size_t key : members) {
          const std::size_t slot = fw::slot_of(hashes[key], {d0, d1}, n);
          // The second test catches two keys of this bucket landing on one slot. Marks left by an
          // abandoned try carry an older number and are ignored.
          if (taken[slot] || claimed[slot] == try_number) {
            fits = false;
            break;
          }
          claimed[slot] = try_number;
          bucket_slots.push_back(slot);
        }
        if (!fits) continue;
        // Slots become taken only once the whole bucket fits, so a failed pair leaves nothing to
        // undo.
        result.displacements[b] = {d0, d1};
        for (std::size_t k = 0; k < members.size(); ++k) {
          taken[bucket_slots[k]] = true;
          result.slots[members[k]] = bucket_slots[k];
        }
        placed = true;
      }
    }
    if (!placed) return std::nullopt;
  }
  return result;
}

}  // namespace

fw::Result<PerfectHash> build_perfect_hash(const std::vector<std::string>& keys) {
  // The views point into `keys`, which outlives the set. Duplicates must be refused here: they
  // hash alike under every hash key, so the loop below would never end.
  std::set<std::string_view> distinct(keys.begin(), keys.end());
  if (distinct.size() != keys.size()) return fw::Error{"duplicate key in the web tree"};
  if (keys.empty()) return PerfectHash{};

  std::uint64_t state = 0x4c756d6f72ull;
  for (;;) {
    if (auto found = try_hash_key(keys, next_hash_key(state))) return std::move(*found);
  }
}

}  // namespace lumor::embed_web
