// CFA codes: the text the server keeps for each CFA contact, fetched after the contact's
// information changed and kept per contact.
#pragma once

#include "port/com.h"

struct IBaseData;
struct IKeyedSinkBase;

inline constexpr CLSID CLSID_CCFAInfo = "{82CE72E4-DDAC-4F1E-A1E9-B780519DC90D}"_guid;

struct ZV_INTERFACE ICFAInfo : IUnknown {
  static constexpr IID iid = "{731AB186-6999-45BB-9C09-C0AA2AF25E5B}"_guid;
  // The stored record, holding "bsCFACode".
  virtual HRESULT GetCFAInfo(DWORD uin, IBaseData** record) = 0;
  // The sink hears (code, uin, result). S_OK without sending while the Uin is outstanding.
  virtual HRESULT UpdateCFACode(DWORD uin, IKeyedSinkBase* sink) = 0;

 protected:
  ~ICFAInfo() = default;
};
