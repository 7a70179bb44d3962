// The group system message service: shows a group notice in its own dialog, and hands a
// group's lecture notice to the main window.
#pragma once

#include "port/bstr.h"
#include "port/com.h"

struct IBaseData;

struct IGroupSysMsg : IUnknown {
  static constexpr IID iid = "{30D76F86-7310-45AF-8A1B-7AE34257B798}"_guid;
  // A new modeless dialog of the notice text and its record; S_OK.
  virtual HRESULT ShowGroupSysMsgDlg(BSTR text, IBaseData* record) = 0;
  // Shows the lecture notice of the item's "iMsgData" ("dwGroupId"); returns when that window
  // closes, or at once when it was already open. S_OK.
  virtual HRESULT DeliverGroupSysMsg(IBaseData* item) = 0;

 protected:
  ~IGroupSysMsg() = default;
};
