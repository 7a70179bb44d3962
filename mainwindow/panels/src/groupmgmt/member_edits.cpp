/*
 * Keeps two lists of Uins in which opposite edits cancel out. Remove and Add look in the opposite
 * list first, so no Uin is ever in both lists or twice in one.
 */
#include "groupmgmt/member_edits.h"

#include <algorithm>

namespace homedeck::groupmgmt {

namespace {

bool Contains(const std::vector<DWORD>& list, DWORD uin) {
  return std::find(list.begin(), list.end(), uin) != list.end();
}

void Erase(std::vector<DWORD>& list, DWORD uin) { list.erase(std::remove(list.begin(), list.end(), uin), list.end()); }

}  // namespace

void PendingMemberEdits::Remove(DWORD uin) {
  // Adding 7 and then removing it leaves no trace of 7 in either list.
  if (Contains(m_added, uin)) {
    Erase(m_added, uin);
    return;
  }
  if (!Contains(m_deleted, uin)) m_deleted.push_back(uin);
}

void PendingMemberEdits::Add(DWORD uin) {
  if (Contains(m_deleted, uin)) {
    Erase(m_deleted, uin);
    return;
  }
  if (!Contains(m_added, uin)) m_added.push_back(uin);
}

void PendingMemberEdits::Reconcile(const std::vector<DWORD>& members) {
  // With members {1, 2}, a pending addition of 2 and deletion of 5 drop out, while an addition of
  // 9 and deletion of 1 stay.
  std::erase_if(m_added, [&](DWORD uin) { return Contains(members, uin); });
  std::erase_if(m_deleted, [&](DWORD uin) { return !Contains(members, uin); });
}

void PendingMemberEdits::ForgetAdded(const std::vector<DWORD>& sent) {
  // Erases just the Uins that were sent, so other additions stay pending.
  for (const DWORD uin : sent) Erase(m_added, uin);
}

void PendingMemberEdits::ForgetDeleted(const std::vector<DWORD>& sent) {
  for (const DWORD uin : sent) Erase(m_deleted, uin);
}

bool PendingMemberEdits::IsAdded(DWORD uin) const { return Contains(m_added, uin); }

bool PendingMemberEdits::IsDeleted(DWORD uin) const { return Contains(m_deleted, uin); }

}  // namespace homedeck::groupmgmt
