// The tag of the receiving tool's log lines, shared by its sources.
#pragma once

namespace peerway {

inline constexpr char16_t kReceiverToolLogTag[] = u"CFileReceiverTool";

}  // namespace peerway
