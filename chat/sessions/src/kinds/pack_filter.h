// The buddy and temporary sessions' check of a pack before it goes out: a message with
// pictures for an offline contact is rewritten to its parts that can still be delivered.
#pragma once

#include "port/com.h"
#include "port/visibility.h"

struct IIMMsgPack;

namespace talkpane {

struct PackFilterResult {
  BOOL send = FALSE;               // FALSE cancels the send
  bool rewroteForOffline = false;  // the pack held pictures and was rebuilt for an offline contact
};

// Walks the parts: text and faces are kept for an offline contact, pictures only when their file
// (a plain or an aliased path) exists, any other part cancels. The pack is rewritten only when
// it held a picture and the contact is offline, so a picture whose file is gone does not go
// out; a rewrite that leaves nothing cancels.
ZV_TEST_API PackFilterResult FilterPackForContact(IIMMsgPack* pack, bool contactOnline);

}  // namespace talkpane
