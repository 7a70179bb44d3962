/*
 * Keeps one map from identifier to name and use count; adding searches it by name first, so names
 * that differ only in case share an entry.
 */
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

std::map<ATOM, Entry>& Table() {
  static std::map<ATOM, Entry> atoms;
  return atoms;
}

}  // namespace

// Names compare without case.
ATOM GlobalFindAtom(const QString& name) {
  for (const auto& [atom, entry] : Table())
    if (entry.name.compare(name, Qt::CaseInsensitive) == 0) return atom;
  return 0;
}

ATOM GlobalAddAtom(const QString& name) {
  if (name.isEmpty()) return 0;
  if (const ATOM existing = GlobalFindAtom(name)) {
    ++Table()[existing].uses;
    return existing;
  }
  // The lowest free identifier is taken, so a freed one is used again. The counter is wider than
  // ATOM, which would wrap from 0xFFFF to 0 and never pass kLastAtom.
  for (DWORD candidate = kFirstAtom; candidate <= kLastAtom; ++candidate) {
    if (Table().count(ATOM(candidate))) continue;
    Table()[ATOM(candidate)] = {name, 1};
    return ATOM(candidate);
  }
  return 0;
}

void GlobalDeleteAtom(ATOM atom) {
  const auto it = Table().find(atom);
  if (it != Table().end() && --it->second.uses <= 0) Table().erase(it);
}

}  // namespace sundrix
