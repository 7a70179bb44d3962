// What the buddy and recent panels ask of the rest of the program: Kernel's contacts, folders,
// recent list, groups and discussions, the chat sessions, the main-window manager and settings,
// the user dialogs and the web pages. The core-backed implementation looks each service up at
// every call and holds nothing; tests hand in their own. A missing service gives the answer
// named beside each operation, so the step that needed it does nothing.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "interfaces/chat_session.h"
#include "manager/homedeck_service.h"
#include "port/bstr.h"
#include "port/com.h"
#include "port/visibility.h"

class CDialog;
struct IBaseArray;
struct IBaseData;
struct IKeyedSinkBase;
struct ISinkHelper;

namespace homedeck::panels {

// Recent-list kinds.
inline constexpr BYTE kRecentPerson = 1;
inline constexpr BYTE kRecentGroup = 2;
inline constexpr BYTE kRecentDiscuss = 3;

struct ContactRecord {
  QString name;
  WORD headIndex = 0;
  DWORD faceId = 0;
};

struct GroupFacts {
  QString name;
  BYTE receiveType = 0;  // "cReceiveMsgType"
  bool admin = false;
  bool owner = false;
};

struct SoundSettings {
  bool closeAll = false;
  bool buddyLogin = true;
  QString buddyLoginFile;
};

class PanelServices {
 public:
  virtual ~PanelServices() = default;

  // --- Platform core ---------------------------------------------------------------------
  // Adds / removes `sink` at the event point `point`.
  virtual bool RegisterExtension(REFGUID point, IBaseData* config, IUnknown* sink) = 0;
  virtual bool UnregisterExtension(REFGUID point, IUnknown* sink) = 0;
  virtual DWORD SelfUin() = 0;
  // The contact's display name, else its Uin as text.
  virtual QString ContactName(DWORD uin) = 0;
  // Contact notices the user took from the tray: each opens its dialog.
  virtual HRESULT ShowContactNotices(BSTR mainType, BSTR subType, IBaseArray* items) = 0;

  // --- Contacts, folders and relations --------------------------------------------------
  // The folder ids; none without the folder service.
  virtual std::optional<std::vector<DWORD>> FolderIds() = 0;
  virtual bool HasFolderService() = 0;
  // "strFolderName"; none for an unknown folder or without the service.
  virtual std::optional<QString> FolderName(DWORD folder) = 0;
  // The Uins placed in the folder; none for an unknown folder or without the service.
  virtual std::optional<std::vector<DWORD>> FolderContacts(DWORD folder) = 0;
  // The contact's folder ("dwFolderID", `fallback` when the record has none); none when the
  // contact is not placed. E_FAIL in *result without the presentation service.
  virtual std::optional<DWORD> ContactFolder(DWORD uin, DWORD fallback, HRESULT* result = nullptr) = 0;
  // The cached information record; E_FAIL without the service, E_NOTFOUND without a record.
  [[nodiscard]] virtual HRESULT ContactInfo(DWORD uin, ContactRecord& record) = 0;
  // 255 when nothing is known; 0 offline.
  virtual WORD ContactStatus(DWORD uin) = 0;
  virtual bool IsBuddy(DWORD uin) = 0;
  // The buddies' Uins; none without the relation service.
  virtual std::optional<std::vector<DWORD>> Buddies() = 0;
  virtual QString LongNickname(DWORD uin) = 0;

  // --- Requests of the contact page (results reach the sinks) -----------------------------
  [[nodiscard]] virtual HRESULT DeleteBuddy(DWORD uin, IKeyedSinkBase* sink) = 0;
  [[nodiscard]] virtual HRESULT AddFolder(const QString& name, ISinkHelper* sink) = 0;
  [[nodiscard]] virtual HRESULT RenameFolder(DWORD folder, const QString& name, ISinkHelper* sink) = 0;
  [[nodiscard]] virtual HRESULT DeleteFolder(DWORD folder, ISinkHelper* sink) = 0;
  [[nodiscard]] virtual HRESULT MoveContact(DWORD uin, DWORD folder, ISinkHelper* sink) = 0;
  // Searches the user by the text; the reply reaches the sink. A failure when it cannot start.
  [[nodiscard]] virtual HRESULT FindContact(const QString& text, IKeyedSinkBase* sink) = 0;

  // --- Miniblog ---------------------------------------------------------------------------
  virtual std::optional<INT64> UnreadMiniBlog(DWORD uin) = 0;
  virtual QString MiniBlogText(INT64 item) = 0;
  virtual void MarkMiniBlogRead(INT64 item) = 0;

  // --- Main-window settings ---------------------------------------------------------------
  virtual std::optional<DWORD> HeadMode() = 0;
  virtual void SetHeadMode(DWORD mode) = 0;
  virtual bool HasSettings() = 0;
  virtual bool IsPutOut(DWORD uin) = 0;
  virtual std::vector<DWORD> PutOutList() = 0;
  virtual void SetPutOutList(const std::vector<DWORD>& uins) = 0;
  // None without the settings service.
  virtual std::optional<SoundSettings> Sounds() = 0;
  virtual void PlaySound(const QString& file) = 0;

  // --- Chat settings: the temporary black list of the signed-in user ---------------------
  virtual bool HasChatSettings() = 0;
  // The index of the Uin's entry; none when it is not listed.
  virtual std::optional<LONG> FindInTempBlackList(DWORD uin) = 0;
  // The list's entries ("dwTempID"), in order.
  virtual std::vector<DWORD> TempBlackList() = 0;
  virtual void SetTempBlackList(const std::vector<DWORD>& uins) = 0;

  // --- Chat sessions -----------------------------------------------------------------------
  // Opens or raises the chat window; `context` may be null. False without the service.
  virtual bool OpenSession(DWORD key, LONG type, IBaseData* context) = 0;
  virtual bool HasSession(DWORD key, LONG type) = 0;
  virtual void CloseSession(DWORD key, LONG type) = 0;

  // --- Recent list -------------------------------------------------------------------------
  virtual bool HasRecentService() = 0;
  // The kind's keys, oldest first; empty without the service.
  virtual std::vector<DWORD> RecentKeys(BYTE kind) = 0;
  virtual DWORD RecentTime(DWORD key, BYTE kind) = 0;
  [[nodiscard]] virtual HRESULT DeleteRecent(DWORD key, BYTE kind) = 0;
  // E_NOINTERFACE without the service.
  [[nodiscard]] virtual HRESULT ClearRecent() = 0;
  // The sum of the item counts of the message chains of the main type and key.
  virtual DWORD UnreadCount(const QString& mainType, DWORD key) = 0;

  // --- Groups and discussions -------------------------------------------------------------
  virtual std::optional<GroupFacts> Group(DWORD group) = 0;
  // 5 when the groups differ or nothing is known.
  virtual BYTE CommonPriorRecvMsgType() = 0;
  [[nodiscard]] virtual HRESULT SetGroupRecvMode(DWORD group, BYTE type) = 0;
  [[nodiscard]] virtual HRESULT QuitGroup(DWORD group) = 0;
  // The group management dialog on page 0 (information) or 1 (members).
  virtual void ShowGroupOption(LONG page, DWORD group) = 0;
  virtual bool HasDiscuss(DWORD discussion) = 0;
  virtual QString DiscussName(DWORD discussion) = 0;
  virtual DWORD DiscussRecvMsgType(DWORD discussion) = 0;
  [[nodiscard]] virtual HRESULT SetDiscussRecvMode(DWORD discussion, BYTE type) = 0;
  // Tells "讨论组不存在！" when the discussion is gone.
  [[nodiscard]] virtual HRESULT QuitDiscuss(DWORD discussion) = 0;
  // Hands a discussion-creation request to the miscellaneous application.
  virtual void CreateDiscuss(IBaseData* request) = 0;

  // --- Main-window manager, user dialogs and web pages -------------------------------------
  virtual void ShowMsgRecord(const QString& category, DWORD key) = 0;
  virtual void ShowContactInfo(DWORD uin, LONG mode) = 0;
  virtual void ShowSelfInfo() = 0;
  virtual void ShowRemark(DWORD uin) = 0;
  virtual void RefreshOwnInfo() = 0;
  // The skinned box of the manager: S_OK when confirmed.
  [[nodiscard]] virtual HRESULT MessageBox(const QString& caption, const QString& text, UINT kind) = 0;
  virtual void ShowFindDlg(LONG page) = 0;
  virtual void AddContact(IBaseData* person) = 0;
  virtual void GotoSelfPage() = 0;
  virtual void GotoUserPage(DWORD uin) = 0;
  virtual void GotoMiniBlog(DWORD uin) = 0;
  virtual void GotoGroupDisband(DWORD group) = 0;

  // --- Texts and modal runs ------------------------------------------------------------------
  // The text of a resource key; empty when missing.
  virtual QString Text(const QString& key) = 0;
  virtual INT_PTR RunModal(CDialog& dialog) = 0;
};

// Over `services`, the platform core's when none is given.
std::shared_ptr<PanelServices> NewCorePanelServices(ServiceSource services = PlatformService);

}  // namespace homedeck::panels
