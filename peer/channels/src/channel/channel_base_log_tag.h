// The tag of the channel base's log lines, shared by its sources.
#pragma once

inline constexpr char16_t kChannelBaseLogTag[] = u"CLongCnnChannelBase";
