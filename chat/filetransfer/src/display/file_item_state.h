// The state of one file-transfer item; Sending and Receiving also name the side of a record.
#pragma once

namespace talkpane {

enum FileItemState : int {
  kItemIdle = 0,
  kItemRequesting = 1,
  kItemOffered = 2,
  kItemSending = 3,
  kItemReceiving = 4,
  kItemEnded = 5,
};

}  // namespace talkpane
