#include "misc/global_atoms.h"

#include <map>

namespace sundrix {

namespace {

constexpr ATOM kFirstAtom = 0xC000;
constexpr ATOM kLastAtom = 0xFFFF;

struct Entry {
  QString name;
  int uses = 0;
};

std::map<ATOM, Entry>& table() {
  static std::map<ATOM, Entry> atoms;
  return atoms;
}

}  // namespace

// Names compare without case.
ATOM GlobalFindAtom(const QString& name) {
  for (const auto& [atom, entry] : table())
    if (entry.name.compare(name, Qt::CaseInsensitive) == 0) return atom;
  return 0;
}

ATOM GlobalAddAtom(const QString& name) {
  if (name.isEmpty()) return 0;
  if (const ATOM existing = GlobalFindAtom(name)) {
    ++table()[existing].uses;
    return existing;
  }
  for (DWORD candidate = kFirstAtom; candidate <= kLastAtom; ++candidate) {
    if (table().count(ATOM(candidate))) continue;
    table()[ATOM(candidate)] = {name, 1};
    return ATOM(candidate);
  }
  return 0;
}

void GlobalDeleteAtom(ATOM atom) {
  const auto it = table().find(atom);
  if (it != table().end() && --it->second.uses <= 0) table().erase(it);
}

}  // namespace sundrix
