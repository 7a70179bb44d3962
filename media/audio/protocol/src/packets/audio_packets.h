// The packet descriptions of the audio server's login, data, push and keep-alive packets.
// Numbers are big-endian and texts UTF-8 with a closing zero byte.
#pragma once

#include "port/visibility.h"
#include "shared/field_coder.h"

namespace audio {

// Writes room, sub-room, ticket length, ticket and application type; reads the return code.
class ZV_TEST_API CAudioLoginPacket : public CPacketFieldCoder {
 protected:
  void DescribeRequest() override;
  void DescribeReply(IBaseData* context) override;
};

// Writes one data chunk of the sender; reads the return code.
class ZV_TEST_API CAudioSendPacket : public CPacketFieldCoder {
 protected:
  void DescribeRequest() override;
  void DescribeReply(IBaseData* context) override;
};

// Reads one pushed chunk of another member: the data count comes from "Recv_Contentlen".
class ZV_TEST_API CAudioRecvPacket : public CPacketFieldCoder {
 protected:
  void DescribeReply(IBaseData* context) override;
};

// The keep-alive: an empty body, a reply that is not read.
class ZV_TEST_API CKeepAlivePacket : public CPacketFieldCoder {};

}  // namespace audio
