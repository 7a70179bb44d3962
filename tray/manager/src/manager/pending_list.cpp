/*
 * Keeps the pending items in one vector, where Find identifies an item, Sort sets the order and
 * the front is the next to open. Pointers from Find last until the next PushFront, Sort or Erase.
 */
#include "manager/pending_list.h"

#include <algorithm>

namespace notibar {

PendingItem* PendingList::Find(const QString& mainType, const QString& subType, const QString& key) {
  for (PendingItem& item : m_items) {
    if (item.mainType != mainType || item.key != key) continue;
    // Subtypes separate system messages only: two subtypes from one buddy share an item, while two
    // system subtypes get one each.
    if (item.mainType == u"system" && item.subType != subType) continue;
    return &item;
  }
  return nullptr;
}

void PendingList::PushFront(PendingItem item) { m_items.insert(m_items.begin(), std::move(item)); }

void PendingList::Sort() {
  // An alert of time 50 goes ahead of messages of times 200 and 100, in that order. On equal times
  // the stable sort keeps the item pushed last in front.
  std::stable_sort(m_items.begin(), m_items.end(), [](const PendingItem& a, const PendingItem& b) {
    const bool alertA = a.subType == kAlertSubType, alertB = b.subType == kAlertSubType;
    if (alertA != alertB) return alertA;
    return a.time > b.time;
  });
}

void PendingList::Erase(const PendingItem* item) {
  // Compares addresses, not contents, so `item` must point into this list; a copy would erase
  // nothing.
  m_items.erase(std::remove_if(m_items.begin(), m_items.end(), [item](const PendingItem& i) { return &i == item; }),
                m_items.end());
}

}  // namespace notibar
