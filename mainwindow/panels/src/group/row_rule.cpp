/*
 * Maps a receive setting, a waiting count and the chat's state to a row look, without keeping any
 * state. A setting that no branch names gives the default look: no count, blinking left as it is.
 */
#include "group/row_rule.h"

namespace homedeck::group {

namespace {

using Blink = RowLook::Blink;

// Accept with blinking: waiting messages blink the row while the chat is closed.
RowLook Blinking(DWORD waiting, bool chatOpen) {
  if (waiting == 0) return {false, Blink::Stop};
  return {false, chatOpen ? Blink::Unchanged : Blink::Start};
}

}  // namespace

RowLook GroupRowLook(BYTE common, BYTE own, DWORD waiting, bool chatOpen) {
  const bool ownRule = common == 5;
  // With common 5, own 4 and 3 waiting, the row shows "name(3)".
  if (common == 7 || (ownRule && own == 4)) return {waiting > 0, Blink::Stop};
  if (common == 6 || (ownRule && own == 0)) return Blinking(waiting, chatOpen);
  if (common == 9 || (ownRule && own == 3)) return {false, Blink::Stop};
  return {};
}

RowLook DiscussRowLook(DWORD setting, DWORD waiting, bool chatOpen) {
  if (setting == 2 || setting == 3) return {waiting > 0, Blink::Stop};
  if (setting == 0) return Blinking(waiting, chatOpen);
  return {};
}

}  // namespace homedeck::group
