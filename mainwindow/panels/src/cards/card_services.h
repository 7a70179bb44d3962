// What the hover cards ask of the rest of the program: the cached contact record, remarks,
// areas, head files, texts by key, the main-window manager's dialogs, web pages, the group
// service and the pointer. The core-backed implementation looks each service up at every call;
// tests hand in their own. A missing service gives the answer named beside each operation.
#pragma once

#include <memory>
#include <optional>

#include <QString>

#include "manager/homedeck_service.h"
#include "port/com.h"

namespace homedeck::cards {

// The fields of a contact's cached record that the card shows.
struct CardContact {
  QString name;           // "strName"
  BYTE gender = 0;        // "cGender"
  WORD headIndex = 0;     // "wHeadIndex"
  DWORD city = 0;         // "dwCity"
  DWORD stockYears = 0;   // "dwStockYears": the year trading began, 0 unknown
  DWORD investFlags = 0;  // "dwInvestExperience"
};

// The fields of a group's information record that the group card shows.
struct CardGroup {
  QString name;    // "strGroupName"
  QString notice;  // "strGroupGonggao"
};

class CardServices {
 public:
  virtual ~CardServices() = default;

  // --- Contacts ------------------------------------------------------------------------
  virtual bool HasContactInfo() = 0;
  // The cached record; none without the service or without a record.
  virtual std::optional<CardContact> ContactInfo(DWORD uin) = 0;
  // Asks the server for the contact's information; the answer raises the information event.
  virtual void RequestContactInfo(DWORD uin) = 0;
  // "strRemark"; empty without the service or a record.
  virtual QString Remark(DWORD uin) = 0;
  virtual QString AreaFullName(DWORD city) = 0;
  // Plain paths of the head pictures.
  virtual QString HeadFile(DWORD uin, WORD headIndex) = 0;
  virtual QString GroupHeadFile(DWORD group) = 0;
  virtual DWORD SelfUin() = 0;
  // Years since the year on the server's clock (raised to 1910), 0 for a year ahead.
  virtual int YearsSince(int year) = 0;
  // The text of a key; empty when the key is missing.
  virtual QString Text(const QString& key) = 0;

  // --- Groups --------------------------------------------------------------------------
  // None without the group service or when the user has no such group.
  virtual std::optional<CardGroup> Group(DWORD group) = 0;

  // --- Event points --------------------------------------------------------------------
  virtual bool RegisterExtension(REFGUID point, IUnknown* sink) = 0;
  virtual bool UnregisterExtension(REFGUID point, IUnknown* sink) = 0;

  // --- Actions -------------------------------------------------------------------------
  // The main-window manager's dialogs; nothing without the manager.
  virtual void ShowSelfInfo() = 0;
  virtual void ShowContactInfo(DWORD uin, LONG showRemark) = 0;
  virtual void ShowGroupOption(LONG page, DWORD group) = 0;
  virtual void GotoSelfPage() = 0;
  virtual void GotoUserPage(DWORD uin) = 0;
  virtual void GotoMiniBlog(DWORD uin) = 0;

  // --- Desktop -------------------------------------------------------------------------
  // The pointer's screen position.
  virtual CPoint PointerPos() = 0;
};

// Over `services`, the platform core's when none is given.
std::shared_ptr<CardServices> NewCoreCardServices(ServiceSource services = PlatformService);

}  // namespace homedeck::cards
