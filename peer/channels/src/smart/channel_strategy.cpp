/*
 * Turns the configuration array into a flat list in array order plus levels grouped by priority,
 * and answers lookups from the two. Build fills the list first and then derives the levels from
 * it, so both cover the same types even when reading stops early.
 */
#include "smart/channel_strategy.h"

#include <algorithm>

#include "interfaces/long_connection_config.h"
#include "shared/base_data.h"

namespace {

[[nodiscard]] bool ReadEntry(IBaseData* item, StrategyEntry& entry) {
  WORD type = 0;
  INT priority = 0;
  DWORD delay = 0;
  BOOL needBackup = FALSE;
  if (!item || FAILED(item->GetWord(LongCnnKey::kEntryType, &type)) ||
      FAILED(item->GetInt(LongCnnKey::kEntryPriority, &priority)) ||
      FAILED(item->GetDword(LongCnnKey::kEntryDelay, &delay)) ||
      FAILED(item->GetBool(LongCnnKey::kEntryNeedBackup, &needBackup)))
    return false;
  // Written only once all four keys were read, so a failure leaves the caller's entry untouched.
  entry = {type, priority, delay, needBackup != FALSE};
  return true;
}

}  // namespace

bool ChannelStrategy::Build(IBaseArray* entries) {
  m_entries.clear();
  m_levels.clear();
  UINT count = 0;
  if (!entries || FAILED(entries->GetCount(&count)) || count == 0) return false;
  bool complete = true;
  for (UINT i = 0; i < count && complete; ++i) {
    ComPtr<IBaseData> item;
    StrategyEntry entry;
    complete = SUCCEEDED(entries->GetData(i, item.Put())) && ReadEntry(item.get(), entry);
    if (complete && !Find(entry.type)) m_entries.push_back(entry);
  }
  for (const StrategyEntry& entry : m_entries) {
    // Finds the level of equal priority or the place to insert one, which keeps the levels
    // ascending: priorities 20, 10, 20 give levels 10 and 20, the second with two types.
    auto level = std::find_if(m_levels.begin(), m_levels.end(),
                              [&](const PriorityLevel& l) { return l.priority >= entry.priority; });
    if (level == m_levels.end() || level->priority != entry.priority)
      level = m_levels.insert(level, PriorityLevel{entry.priority, {}});
    level->types.push_back(entry.type);
  }
  return complete;
}

const StrategyEntry* ChannelStrategy::Find(DWORD type) const {
  const auto found =
      std::find_if(m_entries.begin(), m_entries.end(), [&](const StrategyEntry& e) { return e.type == type; });
  return found == m_entries.end() ? nullptr : &*found;
}

int ChannelStrategy::PriorityOf(DWORD type) const {
  // Type 0 means the type could not be told, so it is not looked up even if an entry carries it.
  const StrategyEntry* entry = type ? Find(type) : nullptr;
  return entry ? entry->priority : kLeastPreferred;
}

int ChannelStrategy::LevelOf(DWORD type) const {
  const StrategyEntry* entry = type ? Find(type) : nullptr;
  if (!entry) return kNoLevel;
  for (int level = 0; level < LevelCount(); ++level)
    if (m_levels[level].priority == entry->priority) return level;
  return kNoLevel;
}

int ChannelStrategy::LevelAfter(int priority) const {
  // The levels ascend, so the first greater one is the next: with priorities 10 and 20,
  // LevelAfter(10) is 1 and LevelAfter(20) is 2, the level count.
  for (int level = 0; level < LevelCount(); ++level)
    if (m_levels[level].priority > priority) return level;
  return LevelCount();
}
