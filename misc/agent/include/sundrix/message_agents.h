// The message agents: components with no operations of their own that Kernel reaches through
// the event sinks they hand out as extensions (buddy, temporary-session and add-contact
// events; group and discussion events).
#pragma once

#include "port/com.h"

struct IBuddyMsgAgent : IDispatch {
  static constexpr IID iid = "{17D83123-F1B7-433B-A034-31AD8A61F45F}"_guid;

 protected:
  ~IBuddyMsgAgent() = default;
};

struct IGroupMsgAgent : IDispatch {
  static constexpr IID iid = "{5B89CFED-0B11-4373-844A-3885961F3F3B}"_guid;

 protected:
  ~IGroupMsgAgent() = default;
};
