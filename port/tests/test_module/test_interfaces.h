// Interfaces shared by the COM runtime tests and their test module.
#pragma once

#include "port/com.h"

struct ICounter : IUnknown {
  static constexpr IID iid = "{6B1E3C58-4D0A-4F7E-9C53-2A1D8E0F7B11}"_guid;
  virtual int Next() = 0;

 protected:
  ~ICounter() = default;
};

inline constexpr CLSID CLSID_TestCounter = "{0E8C4B7A-51D2-4C39-8F6E-93A7B2C4D5E6}"_guid;
