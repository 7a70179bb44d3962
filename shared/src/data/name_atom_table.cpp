#include "data/name_atom_table.h"

#include <shared_mutex>
#include <unordered_set>

namespace BaseData::detail {
namespace {

struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::u16string_view s) const noexcept { return std::hash<std::u16string_view>{}(s); }
};

// Names are never removed: fields point into the table for as long as the module lives,
// and unordered_set nodes keep their addresses when the table grows.
class CNameAtomTable {
 public:
  NameAtom Intern(std::u16string_view name) {
    {
      std::shared_lock lock(m_mutex);
      if (auto it = m_names.find(name); it != m_names.end()) return &*it;
    }
    std::unique_lock lock(m_mutex);
    return &*m_names.emplace(name).first;
  }

 private:
  std::shared_mutex m_mutex;
  std::unordered_set<std::u16string, NameHash, std::equal_to<>> m_names;
};

CNameAtomTable& table() {
  // Never destroyed, so objects that outlive static destruction still hold valid names.
  static CNameAtomTable* instance = new CNameAtomTable;
  return *instance;
}

}  // namespace

NameAtom InternName(std::u16string_view name) { return table().Intern(name); }

}  // namespace BaseData::detail
