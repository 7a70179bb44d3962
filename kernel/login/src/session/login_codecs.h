// Bodies of the login commands (1 select server, 2 pre-login, 3 login, 5 keep-alive) and of
// the kick-off push, and the body keys that commands 2 and 3 are enciphered with.
#pragma once

#include <QString>

#include "port/com.h"
#include "port/visibility.h"
#include "shared/field_coder.h"

class CBuffer;

// Replies begin with "dwRetCode" and "strRetMsg" and stop there unless the code is 0.
class CLoginReplyCoder : public CPacketFieldCoder {
 protected:
  // True when the rest of the reply follows.
  bool DecodeReturn();
};

class ZV_TEST_API CCSSelectServerCodec final : public CLoginReplyCoder {
 protected:
  void DescribeReply(IBaseData* context) override;
};

class ZV_TEST_API CCSPreLoginCodec final : public CLoginReplyCoder {
 protected:
  void DescribeRequest() override;
  void DescribeReply(IBaseData* context) override;
};

class ZV_TEST_API CCSLoginCodec final : public CLoginReplyCoder {
 protected:
  void DescribeRequest() override;
  void DescribeReply(IBaseData* context) override;
};

// Empty both ways.
class CCSKeepAliveCodec final : public CPacketFieldCoder {};

// Decode only: "PromptInfo".
class ZV_TEST_API CCSKickOffPushCodec final : public CPacketFieldCoder {
 protected:
  void DescribeReply(IBaseData* context) override;
};

namespace LoginKeys {
// The key text the platform's servers hold: the setting "LOGIN_KEY_TEXT" of the "platform"
// configuration, else the built-in text.
QByteArray KeyText();
// Fills `key` with a fresh 16-byte body key and returns the offsets word from which the
// server rebuilds it with its copy of the key table; the word travels in the header's
// target field, the key never does.
ZV_TEST_API DWORD DrawBodyKey(CBuffer& key);
}  // namespace LoginKeys

// The web-link signature: MD5 of the type-1 service ticket followed by the UTF-8 text, as 32
// lower-case hexadecimal characters; empty without a text or a ticket.
QString MakeTicketSign(const QString& text);
