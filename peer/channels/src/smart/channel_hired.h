// Whether a channel is hired, the state in which the smart channel may carry data on it.
#pragma once

#include "interfaces/peer_channel.h"

[[nodiscard]] inline bool IsHired(ILongCnnChannel* channel) {
  int state = ChannelState::kInitial;
  return channel && SUCCEEDED(channel->GetState(&state)) && state == ChannelState::kHired;
}
