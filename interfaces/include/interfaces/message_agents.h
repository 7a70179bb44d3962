// The message agents and the route receivers of Sundrix.
#pragma once

#include "port/com.h"

// The message agents: components with no operations of their own that Kernel reaches through
// the event sinks they hand out as extensions (buddy, temporary-session and add-contact
// events; group and discussion events).
struct ZV_INTERFACE IBuddyMsgAgent : IDispatch {
  static constexpr IID iid = "{17D83123-F1B7-433B-A034-31AD8A61F45F}"_guid;

 protected:
  ~IBuddyMsgAgent() = default;
};

struct ZV_INTERFACE IGroupMsgAgent : IDispatch {
  static constexpr IID iid = "{5B89CFED-0B11-4373-844A-3885961F3F3B}"_guid;

 protected:
  ~IGroupMsgAgent() = default;
};

// The two route receivers of the message agent: the message chain filter (the teaching
// platform's own notices, queueing and the tray) and the sound filter. Neither has operations
// of its own; they answer through IMsgBehaviorQuery.
struct ZV_INTERFACE IMsgChainFilter : IDispatch {
  static constexpr IID iid = "{FE735E02-A794-42E9-ABCB-1067317A3572}"_guid;

 protected:
  ~IMsgChainFilter() = default;
};

struct ZV_INTERFACE ISoundFilter : IUnknown {
  static constexpr IID iid = "{E29C213C-D808-452C-9C6F-F43672D5C2D7}"_guid;

 protected:
  ~ISoundFilter() = default;
};
