// Abuse reports: the report dialog the chat windows open, and a user's report about another
// user, sent to the server (command 24, sub-command 1); the caller hears whether the server
// accepted it.
#pragma once

#include "port/com.h"

struct IBaseData;
struct ISinkHelper;

inline constexpr CLSID CLSID_CSpitefulReportMgr = "{4A1D47EC-0EA3-45FF-AEF8-AB794A1F2C7C}"_guid;

struct ZV_INTERFACE ISpitefulReportMgr : IUnknown {
  static constexpr IID iid = "{30FF7889-8803-4200-B5E1-2BD82D3A6F24}"_guid;
  // `report`: "uin" (dword, the reported user), "cType" (byte; kinds 3 and 4 concern the
  // group "dwGroupID"), "content" (text). `uin` only guards against reporting oneself
  // (E_INVALIDARG). S_OK when sent, S_FALSE when the sink joined a report in flight, E_FAIL
  // when it could not be sent. The sink hears -2 (accepted), -3 with "strRetMsg" (refused)
  // or -5 (time-out).
  [[nodiscard]] virtual HRESULT Report(DWORD uin, IBaseData* report, ISinkHelper* sink) = 0;

 protected:
  ~ISpitefulReportMgr() = default;
};

// Report kinds of ISpitefulReport::Report.
inline constexpr BYTE kReportBuddy = 1;
inline constexpr BYTE kReportTempUser = 2;
inline constexpr BYTE kReportGroup = 3;
inline constexpr BYTE kReportDiscussion = 4;

inline constexpr CLSID CLSID_CSpitefulReport = "{AE8CA9EA-7F57-416F-8151-FDAB48938E96}"_guid;

// The abuse report dialog for a user (kinds 1 and 2: `id` the user), a group or a discussion
// (3 and 4: `id` the group or discussion); `parent` stays disabled while the dialog is open.
struct ZV_INTERFACE ISpitefulReport : IUnknown {
  static constexpr IID iid = "{0F8CF1E3-4FEC-4B3C-A419-15586A185FF6}"_guid;
  virtual HRESULT Report(BYTE kind, DWORD id, HWND parent) = 0;  // 3

 protected:
  ~ISpitefulReport() = default;
};
