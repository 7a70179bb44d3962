// The web entry service: addresses of the platform's web pages (entry type, the user's Uin,
// further parameters and a client key made from the login's service ticket). Kernel's
// shortcuts over it: kernel/web/web_entry.h.
#pragma once

#include "port/bstr.h"
#include "port/com.h"

struct IBaseData;

inline constexpr CLSID CLSID_CIWebEntryService = "{2E8C78C9-EDF4-4BB5-83B5-470D87D03177}"_guid;

struct ZV_INTERFACE IWebEntryService : IUnknown {
  static constexpr IID iid = "{C3B67F7C-3155-4672-858F-A0455F198D56}"_guid;
  // `params` (may be null): text values in the order their names were first set;
  // "ThePartParam" goes in without a name. *url receives a new BSTR.
  virtual HRESULT GetEntryUrl(BSTR type, IBaseData* params, BSTR* url) = 0;
  // Opens the address in the default browser (http and https only).
  virtual HRESULT OpenEntry(BSTR type, IBaseData* params) = 0;

 protected:
  ~IWebEntryService() = default;
};
