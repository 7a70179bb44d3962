// The two route receivers of the message agent: the message chain filter (the teaching
// platform's own notices, queueing and the tray) and the sound filter. Neither has operations
// of its own; they answer through IMsgBehaviorQuery.
#pragma once

#include "port/com.h"

struct IMsgChainFilter : IDispatch {
  static constexpr IID iid = "{FE735E02-A794-42E9-ABCB-1067317A3572}"_guid;

 protected:
  ~IMsgChainFilter() = default;
};

struct ISoundFilter : IUnknown {
  static constexpr IID iid = "{E29C213C-D808-452C-9C6F-F43672D5C2D7}"_guid;

 protected:
  ~ISoundFilter() = default;
};
