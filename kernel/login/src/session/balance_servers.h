// The IM centre's balance-server list, for Kernel's other users of the same servers.
#pragma once

#include "port/com.h"

class CBalanceSvrIPMgr;

// Answered by the IM centre: the list it draws command 1's server from. Valid while the
// centre lives.
struct ZV_INTERFACE IBalanceServerList : IUnknown {
  static constexpr IID iid = "{5E2C7A41-9B3D-4F06-A8E1-2C74D9B0F163}"_guid;
  virtual CBalanceSvrIPMgr& BalanceServers() = 0;

 protected:
  ~IBalanceServerList() = default;
};
