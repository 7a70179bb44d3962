// The add-contact service through which every module starts adding a contact, and the small
// message window of the add-contact family.
#pragma once

#include <memory>

#include "addbuddy/add_buddy_env.h"
#include "frame/sundrix_object.h"
#include "interfaces/platform_core.h"
#include "interfaces/user_dialogs.h"
#include "port/visibility.h"

namespace sundrix::dialogs {

class CAddBuddy;
class CAddToGroup;

inline constexpr CLSID CLSID_CAddBuddyMgr = "{8774998A-36FC-4F08-8F74-DC858209F3CC}"_guid;

class ZV_TEST_API CAddBuddyMgr : public SundrixObject<CAddBuddyMgr, IAddBuddyMgr, IdleIMObject> {
 public:
  CAddBuddyMgr();

  // IIMObject: the core makes the service as one.

  // Tests put fakes in front of the core before the first call.
  void SetEnvironment(AddBuddyEnvironment environment);
  // The add-contact dialog; its window exists only while shown.
  CAddBuddy& AddDialog();
  // The folder dialog; its window exists only while shown.
  CAddToGroup& FolderDialog();

  HRESULT AddContact(IBaseData* contact) override;
  HRESULT ShowAddDlg(BSTR prompt, DWORD uin) override;
  HRESULT ShowAddByOtherDlg(IBaseData* request, BOOL needsAnswer) override;
  HRESULT ShowMsgDlg(BSTR text) override;

 protected:
  ~CAddBuddyMgr() override;

 private:
  NewFolderRunner MakeFolderRunner() const;

  AddBuddyEnvironment m_env;
  std::unique_ptr<CAddBuddy> m_addDialog;
  std::unique_ptr<CAddToGroup> m_folderDialog;
};

}  // namespace sundrix::dialogs
