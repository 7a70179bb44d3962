#include "data/name_atom_table.h"

#include <array>
#include <cstring>
#include <memory>
#include <shared_mutex>
#include <unordered_map>

namespace BaseData::detail {
namespace {

struct PrehashedName {
  std::u16string_view text;
  std::size_t hash;
  bool operator==(const PrehashedName& other) const { return text == other.text; }
};
struct TakeHash {
  std::size_t operator()(const PrehashedName& name) const noexcept { return name.hash; }
};

// Entries are keyed by a view into their own text, which never moves: each entry is a
// separate allocation, and none is ever removed.
class CNameAtomTable {
 public:
  const NameEntry* Find(std::u16string_view name, std::size_t hash) {
    std::shared_lock lock(m_mutex);
    const auto it = m_entries.find(PrehashedName{name, hash});
    return it == m_entries.end() ? nullptr : it->second.get();
  }

  // Null when the table is full.
  const NameEntry* Add(std::u16string_view name, std::size_t hash) {
    std::unique_lock lock(m_mutex);
    if (const auto it = m_entries.find(PrehashedName{name, hash}); it != m_entries.end()) return it->second.get();
    if (m_entries.size() >= kMaxInternedNames) return nullptr;
    auto entry = std::make_unique<NameEntry>(NameEntry{std::u16string(name), hash});
    const NameEntry* added = entry.get();
    m_entries.emplace(PrehashedName{added->text, hash}, std::move(entry));
    return added;
  }

  std::size_t size() {
    std::shared_lock lock(m_mutex);
    return m_entries.size();
  }

 private:
  std::shared_mutex m_mutex;
  std::unordered_map<PrehashedName, std::unique_ptr<NameEntry>, TakeHash> m_entries;
};

CNameAtomTable& Table() {
  // Never destroyed, so objects that outlive static destruction still hold valid names.
  static CNameAtomTable* instance = new CNameAtomTable;
  return *instance;
}

// The names this thread interned last, one a slot by hash: objects of one kind repeat the
// same names, and a name found here needs neither the table's lock nor its look-up.
constexpr std::size_t kRecentNames = 1024;
thread_local std::array<const NameEntry*, kRecentNames> t_recent{};

}  // namespace

// Field names are short: eight bytes at a time with a multiply-mix, then a final avalanche so
// that the low bits the indexes use depend on every byte.
std::size_t HashName(std::u16string_view name) noexcept {
  constexpr std::uint64_t kMul = 0xFF51AFD7ED558CCDull;
  const auto* p = reinterpret_cast<const unsigned char*>(name.data());
  std::size_t left = name.size() * sizeof(char16_t);
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ left;
  for (; left >= 8; p += 8, left -= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    h = (h ^ word) * kMul;
    h ^= h >> 32;
  }
  if (left > 0) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, left);
    h = (h ^ word) * kMul;
  }
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 33;
  return std::size_t(h);
}

NameAtom NameAtom::Intern(std::u16string_view name, std::size_t hash) {
  const NameEntry*& slot = t_recent[(hash ^ (hash >> 17)) % kRecentNames];
  if (slot && slot->hash == hash && slot->text == name) return NameAtom(slot, false);
  const NameEntry* entry = Table().Find(name, hash);
  if (!entry) entry = Table().Add(name, hash);
  if (!entry) return NameAtom(new NameEntry{std::u16string(name), hash}, true);
  slot = entry;
  return NameAtom(entry, false);
}

std::size_t InternedNameCount() { return Table().size(); }

}  // namespace BaseData::detail
