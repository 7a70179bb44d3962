// System notices pushed by the server (system message type 0xFF0F): the manager decodes each
// notice and hands it to every sink registered at the extension point of IIMSysMsgSink.
#pragma once

#include "port/com.h"

struct IBaseData;

inline constexpr CLSID CLSID_CIMSysMsgMgr = "{649EDB6B-FA11-48D1-8C79-C2AA2B53EFD3}"_guid;

// The pushed system message type of a notice.
inline constexpr DWORD kSysNoticePushType = 0xFF0F;

// The manager's main interface; it has no operation of its own.
struct ZV_INTERFACE IIMSysMsgMgr : IUnknown {
  static constexpr IID iid = "{1CD7232C-0D99-423E-9A55-6F3555EB23F9}"_guid;

 protected:
  ~IIMSysMsgMgr() = default;
};

// Told every decoded notice: "dwMsgID", "cShowType", "cMsgType", "strTitle", "strMsg", "strUrl".
struct ZV_INTERFACE IIMSysMsgSink : IUnknown {
  static constexpr IID iid = "{76EE2B47-3F12-45FC-9D4D-C7CB913AF40A}"_guid;
  virtual HRESULT OnSysMsg(IBaseData* notice) = 0;

 protected:
  ~IIMSysMsgSink() = default;
};
