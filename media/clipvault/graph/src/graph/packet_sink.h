// Where an encoder hands each packet it makes; the packet is the receiver's to use until it
// returns.
#pragma once

#include <functional>

struct AVPacket;

namespace clipvault {

using PacketSink = std::function<void(AVPacket* packet)>;

}  // namespace clipvault
