/*
 * Keeps a duplicate-free list of idle objects it does not own and calls them in the order they
 * were added.
 */
#include "idle_objects.h"

#include <algorithm>

#include "port/hresult.h"

namespace launcher {

LONG IdleObjectList::Add(IdleObject* object) {
  if (!object) return E_INVALIDARG;
  if (std::find(m_objects.begin(), m_objects.end(), object) != m_objects.end()) return 1;
  m_objects.push_back(object);
  return 0;
}

LONG IdleObjectList::Remove(IdleObject* object) {
  const auto it = std::find(m_objects.begin(), m_objects.end(), object);
  if (it == m_objects.end()) return 1;
  m_objects.erase(it);
  return 0;
}

void IdleObjectList::Dispatch() {
  // Looping over a copy lets OnIdle add or remove objects; one added now waits for the next round.
  const std::vector<IdleObject*> round = m_objects;
  for (IdleObject* object : round)
    if (std::find(m_objects.begin(), m_objects.end(), object) != m_objects.end()) object->OnIdle();
}

}  // namespace launcher
