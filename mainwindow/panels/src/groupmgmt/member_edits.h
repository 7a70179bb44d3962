// The member changes the user made on the member page and has not had confirmed yet: the
// Uins to add and the Uins to delete. Saving sends exactly these, so a member who joined
// after the page loaded is never deleted, and a reload keeps what is still pending.
#pragma once

#include <vector>

#include "port/types.h"
#include "port/visibility.h"

namespace homedeck::groupmgmt {

class ZV_TEST_API PendingMemberEdits {
 public:
  // The user removed the Uin from the page: an addition not sent yet is dropped, a member is
  // marked for deletion.
  void Remove(DWORD uin);
  // The user put the Uin on the page: a pending deletion is dropped, anyone else is marked
  // for addition.
  void Add(DWORD uin);
  // After the group's members were read again: additions that are members now and deletions
  // of people who are gone need nothing more.
  void Reconcile(const std::vector<DWORD>& members);
  // A confirmed request: its Uins need nothing more.
  void ForgetAdded(const std::vector<DWORD>& sent);
  void ForgetDeleted(const std::vector<DWORD>& sent);

  bool IsAdded(DWORD uin) const;
  bool IsDeleted(DWORD uin) const;
  bool Empty() const { return m_added.empty() && m_deleted.empty(); }
  // In the order the user made them.
  const std::vector<DWORD>& Added() const { return m_added; }
  const std::vector<DWORD>& Deleted() const { return m_deleted; }

 private:
  std::vector<DWORD> m_added;
  std::vector<DWORD> m_deleted;
};

}  // namespace homedeck::groupmgmt
