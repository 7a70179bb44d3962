// The messages waiting in the tray, newest first with alerts ahead of everything: one item per
// sender (per subtype too for system messages), each with its blinking icon set.
#pragma once

#include <vector>

#include <QString>

#include "port/types.h"
#include "port/visibility.h"

namespace notibar {

inline constexpr char16_t kAlertSubType[] = u"atlertmsg";

struct PendingItem {
  QString mainType, subType, key;
  DWORD iconSet = 0;
  INT64 time = 0;
};

class ZV_TEST_API PendingList {
 public:
  // The listed item that stands for (main type, subtype, key); null when none.
  PendingItem* Find(const QString& mainType, const QString& subType, const QString& key);
  void PushFront(PendingItem item);
  // Alerts first, then the latest.
  void Sort();
  void Erase(const PendingItem* item);
  void clear() { m_items.clear(); }

  bool empty() const { return m_items.empty(); }
  const PendingItem& front() const { return m_items.front(); }
  const std::vector<PendingItem>& Items() const { return m_items; }

 private:
  std::vector<PendingItem> m_items;
};

}  // namespace notibar
