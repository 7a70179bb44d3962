// The module's table of field names. Every name a data object holds is interned here, so
// objects share one copy of each name and comparing two interned names compares pointers.
// Interned names stay for the life of the module, so the table takes at most kMaxInternedNames:
// past that, a new name (which only outside data, such as downloaded XML or stored forms, can
// bring in such numbers) is kept by its field alone and goes with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace BaseData::detail {

struct NameEntry {
  std::u16string text;
  std::size_t hash = 0;
};

std::size_t HashName(std::u16string_view name) noexcept;

inline constexpr std::size_t kMaxInternedNames = 16384;

// A field's name: an interned entry, or an entry of its own when the table is full.
class NameAtom {
 public:
  NameAtom() = default;
  NameAtom(const NameAtom& other)
      : m_entry(other.m_owned ? new NameEntry(*other.m_entry) : other.m_entry), m_owned(other.m_owned) {}
  NameAtom(NameAtom&& other) noexcept
      : m_entry(std::exchange(other.m_entry, nullptr)), m_owned(std::exchange(other.m_owned, false)) {}
  NameAtom& operator=(NameAtom other) noexcept {
    std::swap(m_entry, other.m_entry);
    std::swap(m_owned, other.m_owned);
    return *this;
  }
  ~NameAtom() {
    if (m_owned) delete m_entry;
  }

  // Interns a name (thread-safe); `hash` is HashName(name).
  static NameAtom Intern(std::u16string_view name, std::size_t hash);
  static NameAtom Intern(std::u16string_view name) { return Intern(name, HashName(name)); }

  const std::u16string& Text() const { return m_entry->text; }
  std::size_t hash() const { return m_entry->hash; }
  bool operator==(const NameAtom& other) const {
    if (m_entry == other.m_entry) return true;
    // Interned entries are unique; only a name of its own can equal another entry.
    return (m_owned || other.m_owned) && hash() == other.hash() && Text() == other.Text();
  }

 private:
  explicit NameAtom(const NameEntry* entry, bool owned) : m_entry(entry), m_owned(owned) {}

  const NameEntry* m_entry = nullptr;
  bool m_owned = false;
};

// How many names the table holds.
std::size_t InternedNameCount();

}  // namespace BaseData::detail
