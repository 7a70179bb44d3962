// What the group management dialog and its pages ask of the rest of the program: Kernel's
// group objects and group record, contact information and names, picture files, texts by
// key, the main-window manager (message boxes, the contact picker, forgetting the dialog),
// the chat sessions and the group-head page. The core-backed implementation looks each
// service up at every call; tests hand in their own. A missing service gives the answer
// named beside each operation, so the step that needed it does nothing.
#pragma once

#include <memory>
#include <optional>

#include <QString>

#include "manager/homedeck_service.h"
#include "port/com.h"
#include "port/visibility.h"

class CWnd;
struct IBaseData;
struct IGroup;
struct ISinkHelper;

namespace homedeck::groupmgmt {

class ZV_TEST_API GroupMgmtServices {
 public:
  virtual ~GroupMgmtServices();

  // --- Groups ----------------------------------------------------------------------------
  // The group object of a group of the user; null when unknown or without the manager.
  virtual ComPtr<IGroup> Group(DWORD group) = 0;
  // Asks the server for the group's record; the sink hears (code, record).
  [[nodiscard]] virtual HRESULT RequestGroupRecord(DWORD group, ISinkHelper* sink) = 0;
  // The group's name for captions (the number as text when unknown).
  virtual QString GroupName(DWORD group) = 0;
  // IGroupEventSink registration with the core object.
  virtual bool RegisterGroupSink(IUnknown* sink) = 0;
  virtual void UnregisterGroupSink(IUnknown* sink) = 0;

  // --- Contacts ----------------------------------------------------------------------------
  virtual DWORD SelfUin() = 0;
  virtual bool HasContactInfo() = 0;
  // A copy of the cached record; null without a record or the service.
  virtual ComPtr<IBaseData> ContactInfo(DWORD uin, LONG kind) = 0;
  virtual QString ContactName(DWORD uin) = 0;
  // None without the relation service.
  virtual std::optional<DWORD> RelationType(DWORD uin) = 0;
  // Opens or raises the chat of (key, type); nothing without the chat sessions.
  virtual void OpenChat(DWORD key, LONG type, IBaseData* context) = 0;

  // --- Pictures and texts --------------------------------------------------------------------
  // The plain file path of the Uin's head picture.
  virtual QString HeadFile(DWORD uin, WORD headIndex) = 0;
  // The group's head picture; for group 0 the default group head.
  virtual QString GroupHeadFile(DWORD group) = 0;
  // A file of the skin folder, named relative to it.
  virtual QString SkinFile(const QString& relative) = 0;
  // The text of a resource key; empty when unknown.
  virtual QString Text(const QString& key) = 0;

  // --- Main-window manager and web pages ---------------------------------------------------
  // The skinned box with caption "提示": kind 1 OK, 2 yes and no, a nested loop for `parent`.
  // S_OK when confirmed; E_FAIL otherwise, without the manager and when `parent` went meanwhile.
  [[nodiscard]] virtual HRESULT MessageBox(const QString& text, UINT kind, CWnd* parent) = 0;
  // Runs the contact picker for the group; the chosen Uins reach `opener` as message 2029.
  virtual void PickContacts(DWORD group, CWnd* opener) = 0;
  virtual void ForgetGroupOption(DWORD group) = 0;
  virtual void GotoGroupHeadEdit(DWORD group) = 0;
};

// Over `services`, the platform core's when none is given.
std::shared_ptr<GroupMgmtServices> NewCoreGroupMgmtServices(ServiceSource services = PlatformService);

}  // namespace homedeck::groupmgmt
