/*
 * Reads a packet's sub-command only after its command number has shown it to be an own-stock
 * packet.
 */
#include "reply_fields.h"

#include "folder_packets.h"
#include "shared/base_data.h"

namespace stock {

bool OwnStockSubCommand(IBaseData* packet, WORD& subCommand) {
  WORD command = 0;
  return packet && SUCCEEDED(packet->GetWord(u"wCsCmdNo:", &command)) && command == kSelfStockCommand &&
         SUCCEEDED(packet->GetWord(u"wSubCmdNo:", &subCommand));
}

}  // namespace stock
