// Command 21, sub-command 0: the server list of one server type. Both forms carry the type and
// the own network type and answer an array of server records; the address goes as stored,
// first octet first. The forms differ only by their field names.
#pragma once

#include "port/visibility.h"
#include "shared/field_coder.h"

namespace kernel {

inline constexpr WORD kServerListCommand = 21;

// The field names of one form: the request's two, then the reply's array and its record's.
struct ServerListFields {
  const char16_t* serverType;
  const char16_t* netType;
  const char16_t* list;
  const char16_t* recordNetType;
  const char16_t* address;
  const char16_t* port;
};

inline constexpr ServerListFields kServerListFields{u"ServerType", u"ServerNetWorkType", u"arrResult",
                                                    u"cNetType",   u"dwServerIP",        u"wServerPort"};
inline constexpr ServerListFields kMiscServerListFields{u"cType",    u"cNetWorkType", u"arrServerInfo",
                                                        u"NET_TYPE", u"SERVER_IP",    u"SERVER_PORT"};

template <const ServerListFields& Fields>
class ZV_TEST_API CServerListCodecOf final : public CPacketFieldCoder {
 protected:
  void DescribeRequest() override;
  void DescribeReply(IBaseData* context) override;
};

using CServerListCodec = CServerListCodecOf<kServerListFields>;
using CMiscServerListCodec = CServerListCodecOf<kMiscServerListFields>;

}  // namespace kernel
