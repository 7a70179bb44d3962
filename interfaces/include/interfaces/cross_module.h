// The component that keeps the recent list and the search caches in step with other
// managers' events.
#pragma once

#include "port/com.h"

inline constexpr CLSID CLSID_CCrossModuleLogic = "{B9074EB6-3A79-425B-AE6E-D9D0DA0D34F6}"_guid;

struct ZV_INTERFACE ICrossModuleLogic : IDispatch {
  static constexpr IID iid = "{E6528192-126A-40B2-B0C9-EC1987DB9FDD}"_guid;
  virtual HRESULT Reserved() = 0;

 protected:
  ~ICrossModuleLogic() = default;
};
