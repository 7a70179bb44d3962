// Header fields of a received channel frame, as the transport kinds decode them.
#pragma once

#include "port/types.h"

struct PacketHeader {
  DWORD dwFromUin = 0;
  WORD wSeq = 0;
  WORD wCmd = 0;
  BYTE cSubCmd = 0;
};
