// What the contact-information and my-profile dialogs ask of the rest of the program: Kernel's
// contact information, long nicknames, remarks, relations and people search, the area table,
// resource texts, the main-window manager and the web pages. The core-backed implementation
// looks each service up at every call and holds nothing; tests hand in their own. A missing
// service gives the answer named beside each operation, so the step that needed it does
// nothing.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "manager/homedeck_service.h"
#include "port/com.h"
#include "port/visibility.h"

class CWnd;
struct IBaseData;
struct IKeyedSinkBase;
struct ISinkHelper;

namespace homedeck::info {

class ZV_TEST_API InfoServices {
 public:
  virtual ~InfoServices();

  // --- Contact information -----------------------------------------------------------------
  virtual bool HasContactInfoCore() = 0;
  // A copy of the cached record; a failure and no object without a record or the service.
  [[nodiscard]] virtual HRESULT ContactInfo(DWORD uin, LONG kind, IBaseData** record) = 0;
  // Asks the server for the Uin's information; the sink hears (code, uin, result).
  [[nodiscard]] virtual HRESULT RequestContactInfo(DWORD uin, IKeyedSinkBase* sink) = 0;
  // Sends the own fields that differ from the cached own record: 1 when nothing differs or
  // an upload is running (the sink joins it), 0 when the request went out, a failure code.
  [[nodiscard]] virtual HRESULT UploadSelfInfo(IBaseData* info, ISinkHelper* sink) = 0;

  // --- Long nicknames ----------------------------------------------------------------------
  // The cached long nickname; empty when none or without the service.
  virtual QString LongNick(DWORD uin) = 0;
  [[nodiscard]] virtual HRESULT FetchLongNick(DWORD uin, IKeyedSinkBase* sink) = 0;
  // 1 when an upload is running (the sink joins it), 0 when sent, a failure code.
  [[nodiscard]] virtual HRESULT UploadLongNick(const QString& text, ISinkHelper* sink) = 0;

  // --- Remarks, relations and search ---------------------------------------------------------
  // "strRemark" of the Uin (empty when none); none without the remark service.
  virtual std::optional<QString> Remark(DWORD uin) = 0;
  // None without the relation service.
  virtual std::optional<DWORD> RelationType(DWORD uin) = 0;
  virtual bool IsBuddy(DWORD uin) = 0;
  // Searches users by the text; the sink hears (code, key, result).
  [[nodiscard]] virtual HRESULT FindContact(const QString& text, IKeyedSinkBase* sink) = 0;

  // --- The user and display helpers ----------------------------------------------------------
  virtual DWORD SelfUin() = 0;
  // The signed-in account name; empty on failure.
  virtual QString Account() = 0;
  virtual QString ContactName(DWORD uin) = 0;
  // The plain file path of the Uin's head picture.
  virtual QString HeadFile(DWORD uin, WORD headIndex) = 0;
  virtual QString AreaName(DWORD code) = 0;
  virtual QString AreaFullName(DWORD code) = 0;
  // The sub-area codes (0: the provinces); none when the code has none.
  virtual std::optional<std::vector<DWORD>> SubAreas(DWORD code) = 0;
  // The text of a resource key; empty when the key is unknown.
  virtual QString Text(const QString& key) = 0;
  // Seconds since 1970 on the server-adjusted clock.
  virtual INT64 ServerTime() = 0;

  // --- Contact information events (IContactIMInfoEvt) ----------------------------------------
  virtual bool RegisterInfoSink(IUnknown* sink) = 0;
  virtual void UnregisterInfoSink(IUnknown* sink) = 0;

  // --- Main-window manager, dialogs and web pages --------------------------------------------
  virtual bool HasManager() = 0;
  // The skinned box with caption "提示": kind 1 OK, 2 yes and no, a nested loop for `parent`.
  // S_OK when confirmed; E_FAIL otherwise, without the manager and when `parent` went meanwhile.
  [[nodiscard]] virtual HRESULT MessageBox(const QString& text, UINT kind, CWnd* parent) = 0;
  virtual void ForgetContactInfo(DWORD uin) = 0;
  virtual void ForgetOwnProfile() = 0;
  // The modal remark editor of the Uin.
  virtual void EditRemark(DWORD uin, CWnd* parent) = 0;
  virtual void GotoSelfPage() = 0;
  virtual void GotoHeadPage() = 0;
};

// Over `services`, the platform core's when none is given.
ZV_TEST_API std::shared_ptr<InfoServices> NewCoreInfoServices(ServiceSource services = PlatformService);

}  // namespace homedeck::info
