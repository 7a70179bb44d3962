// What the contact picker and its lists ask of the rest of the program: statuses, heads and
// remarks for drawing; the user's folders, buddies and groups for filling; discussions, the
// module configuration and the main-window manager's message box for acting. The core-backed
// implementation looks each service up at every call; tests hand in their own. A missing
// service gives the answer named beside each operation.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "manager/homedeck_service.h"
#include "port/com.h"

class CWnd;
struct IBaseArray;
struct IBaseData;

namespace homedeck::picker {

struct PickerContact {
  QString name;     // "strName"
  BYTE gender = 0;  // "cGender"
};

struct PickerGroup {
  QString name;                // "strGroupName"
  BYTE memberFlag = 0;         // "btGroupMemberFlg"
  std::vector<DWORD> members;  // "dwUin" of the member records
};

class PickerServices {
 public:
  virtual ~PickerServices() = default;

  // --- Drawing ------------------------------------------------------------------------
  // The contact's status; none without the service or on failure.
  virtual std::optional<WORD> ContactStatus(DWORD uin) = 0;
  // Plain paths of the contact's head (from its record's head index) and a group's head.
  virtual QString HeadFile(DWORD uin) = 0;
  virtual QString GroupHeadFile(DWORD group) = 0;
  // "strRemark"; empty without the service or a record.
  virtual QString Remark(DWORD uin) = 0;
  virtual DWORD SelfUin() = 0;

  // --- Filling ------------------------------------------------------------------------
  // Empty without the folder service.
  virtual std::vector<DWORD> FolderIds() = 0;
  virtual QString FolderName(DWORD folder) = 0;
  // The Uins placed in the folder; empty without the service.
  virtual std::vector<DWORD> FolderContacts(DWORD folder) = 0;
  // The cached record; none without the service or a record.
  virtual std::optional<PickerContact> ContactInfo(DWORD uin) = 0;
  // The contact's display name (its Uin when nothing is known).
  virtual QString ContactName(DWORD uin) = 0;
  // The user's group numbers; empty without the group service.
  virtual std::vector<DWORD> GroupNumbers() = 0;
  // None without the service or when the user has no such group.
  virtual std::optional<PickerGroup> Group(DWORD group) = 0;
  virtual bool IsBuddy(DWORD uin) = 0;

  // --- Acting -------------------------------------------------------------------------
  // A 16-bit value of the module configuration; none when it cannot be read.
  virtual std::optional<WORD> ConfigWord(const QString& key) = 0;
  // The manager's message box, a nested loop for `parent`; S_OK when confirmed, a failure
  // without the manager and when `parent` went meanwhile.
  virtual HRESULT MessageBox(const QString& caption, const QString& text, UINT kind, CWnd* parent) = 0;
  // The discussion's member Uins ("dwMemUin"): S_OK; S_FALSE when there is no such
  // discussion; a failure without the discussion service.
  virtual HRESULT DiscussMembers(DWORD discussion, std::vector<DWORD>& members) = 0;
  // Adds the member records to the discussion (without a call-back).
  virtual void AddDiscussMembers(DWORD discussion, IBaseArray* members) = 0;
  // Hands a creation request to the application service; false without it.
  virtual bool CreateDiscuss(IBaseData* request) = 0;
};

// Over `services`, the platform core's when none is given.
std::shared_ptr<PickerServices> NewCorePickerServices(ServiceSource services = PlatformService);

}  // namespace homedeck::picker
