// A connection strategy of the smart channel: which connection types it asks the channel
// manager for, in which order of preference (levels of equal priority, smaller first), how
// long after the start of connecting, and whether a type keeps backups while it carries the
// session. Built from the "..._CNN_SES_CFG_LONGCNN" entries of a configuration array.
#pragma once

#include <vector>

#include "port/types.h"
#include "port/visibility.h"

struct IBaseArray;

struct StrategyEntry {
  DWORD type = 0;
  int priority = 0;
  DWORD delay = 0;  // ms after the start of connecting; kOnDemand: only when asked
  bool needBackup = false;
};

class ZV_TEST_API ChannelStrategy {
 public:
  static constexpr DWORD kOnDemand = 0xFFFFFFFF;
  // The priority of a type the strategy does not know (and of type 0).
  static constexpr int kLeastPreferred = 0x7FFFFFFF;
  // A level index past every level.
  static constexpr int kNoLevel = -1;

  // Clears the old contents. Fails for a missing or empty array and stops at the first
  // entry lacking a key (the entries before it stay); a repeated type keeps its first entry.
  [[nodiscard]] bool Build(IBaseArray* entries);

  // In the order the array gave them.
  [[nodiscard]] const std::vector<StrategyEntry>& Entries() const { return m_entries; }
  [[nodiscard]] const StrategyEntry* Find(DWORD type) const;
  [[nodiscard]] int PriorityOf(DWORD type) const;
  // The levels in ascending priority, each the types of one priority in array order.
  [[nodiscard]] int LevelCount() const { return int(m_levels.size()); }
  [[nodiscard]] const std::vector<DWORD>& Level(int level) const { return m_levels[level].types; }
  [[nodiscard]] int LevelPriority(int level) const { return m_levels[level].priority; }
  // The level of a type; kNoLevel when the type is unknown.
  [[nodiscard]] int LevelOf(DWORD type) const;
  // The first level whose priority is greater than `priority`; LevelCount() when none.
  [[nodiscard]] int LevelAfter(int priority) const;

 private:
  struct PriorityLevel {
    int priority;
    std::vector<DWORD> types;
  };
  std::vector<StrategyEntry> m_entries;
  std::vector<PriorityLevel> m_levels;
};
