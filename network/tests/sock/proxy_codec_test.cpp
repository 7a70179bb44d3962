// The SOCKS5 and HTTP-tunnel texts and readers, and the NTLM hashes, without sockets.
#include <gtest/gtest.h>

#include "sock/http_proxy_codec.h"
#include "sock/ntlm.h"
#include "sock/socks5_codec.h"

using namespace Qt::StringLiterals;
using namespace netsock;

namespace {

QByteArray bytes(std::initializer_list<int> values) {
  QByteArray out;
  for (int v : values) out.append(char(v));
  return out;
}

TEST(Socks5Codec, BuildsGreetingSubNegotiationAndRequests) {
  EXPECT_EQ(socks5::Greeting(socks5::kMethodNone), bytes({5, 1, 0}));
  EXPECT_EQ(socks5::SubNegotiation("u", "pw"), bytes({1, 1, 'u', 2, 'p', 'w'}));
  EXPECT_TRUE(socks5::SubNegotiation(QByteArray(256, 'x'), "pw").isEmpty());
  EXPECT_EQ(socks5::Request(socks5::kCmdConnect, "example", 0, 8080),
            bytes({5, 1, 0, 3, 7, 'e', 'x', 'a', 'm', 'p', 'l', 'e', 0x1F, 0x90}));
  EXPECT_EQ(socks5::Request(socks5::kCmdConnect, "10.0.0.1", 0, 80), bytes({5, 1, 0, 1, 10, 0, 0, 1, 0, 80}));
  EXPECT_EQ(socks5::Request(socks5::kCmdBind, "ignored", 0, 80), bytes({5, 2, 0, 1, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(socks5::Request(socks5::kCmdUdpAssociate, "0.0.0.0", 0, 4000), bytes({5, 3, 0, 1, 0, 0, 0, 0, 0x0F, 0xA0}));
  EXPECT_TRUE(socks5::Request(socks5::kCmdConnect, QByteArray(256, 'h'), 0, 80).isEmpty());
}

TEST(Socks5Codec, ChecksTheRequestReply) {
  struct Case {
    QByteArray reply;
    QString failure;
  };
  const Case cases[] = {
      {bytes({5, 0, 0, 1, 10, 0, 0, 1, 0x1F, 0x90}), {}},
      {bytes({5, 1, 0, 1, 10, 0, 0, 1, 0x1F, 0x90}), u"ExtractRequestReply fail! REP!=0x00"_s},
      {bytes({5, 0, 0, 1, 10, 0, 0, 1, 0x1F}), u"ExtractRequestReply fail! (buf_len<1+1+1+1+4+2)"_s},
      {bytes({4, 0, 0, 1, 10, 0, 0, 1, 0x1F, 0x90}), u"ExtractRequestReply fail! VER!=0x05) "_s},
      {bytes({5, 0, 1, 1, 10, 0, 0, 1, 0x1F, 0x90}), u"ExtractRequestReply fail! RSV!=0x00"_s},
      {bytes({5, 0, 0, 3, 10, 0, 0, 1, 0x1F, 0x90}), u"ExtractRequestReply fail! ATYP!=0x00"_s},
  };
  for (const Case& c : cases) {
    socks5::BoundAddress bound;
    EXPECT_EQ(socks5::ParseReply(reinterpret_cast<const BYTE*>(c.reply.constData()), int(c.reply.size()), bound),
              c.failure)
        << c.reply.toHex().constData();
    if (c.failure.isNull()) {
      EXPECT_EQ(bound.address, u"10.0.0.1");
      EXPECT_EQ(bound.port, 8080);
    }
  }
}

TEST(Socks5Codec, ReadsRelayedDatagrams) {
  socks5::BoundAddress source;
  int payload = 0;
  const QByteArray good = bytes({0, 0, 0, 1, 127, 0, 0, 9, 0x13, 0x88, 'h', 'i'});
  ASSERT_TRUE(
      socks5::ParseUdpDatagram(reinterpret_cast<const BYTE*>(good.constData()), int(good.size()), source, payload));
  EXPECT_EQ(source.address, u"127.0.0.9");
  EXPECT_EQ(source.port, 5000);
  EXPECT_EQ(payload, 10);
  for (const QByteArray& bad :
       {bytes({0, 0, 1, 1, 127, 0, 0, 9, 0x13, 0x88, 'h'}), bytes({0, 0, 0, 3, 127, 0, 0, 9, 0x13, 0x88, 'h'}),
        bytes({0, 0, 0, 1, 127, 0, 0, 9, 0x13, 0x88})})
    EXPECT_FALSE(
        socks5::ParseUdpDatagram(reinterpret_cast<const BYTE*>(bad.constData()), int(bad.size()), source, payload));
  EXPECT_EQ(socks5::UdpHeader(u"peer.test"_s, 53),
            bytes({0, 0, 0, 3, 9, 'p', 'e', 'e', 'r', '.', 't', 'e', 's', 't', 0, 53}));
}

TEST(HttpProxyCodec, Base64FollowsTheAlphabetAndItsOptions) {
  const std::pair<QByteArray, QByteArray> cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"alice:s3cret", "YWxpY2U6czNjcmV0"}};
  for (const auto& [plain, encoded] : cases) {
    EXPECT_EQ(httpproxy::Base64Encode(plain, httpproxy::kNoLineBreaks), encoded);
    EXPECT_EQ(httpproxy::Base64Decode(encoded), plain);
  }
  EXPECT_EQ(httpproxy::Base64Encode("f", httpproxy::kNoLineBreaks | httpproxy::kNoPadding), "Zg");
  const QByteArray wrapped = httpproxy::Base64Encode(QByteArray(60, 'a'), 0);
  EXPECT_EQ(wrapped.indexOf("\r\n"), 76);
  EXPECT_EQ(httpproxy::Base64Decode(wrapped), QByteArray(60, 'a'));
  EXPECT_EQ(httpproxy::Base64Decode("Zm9v!\r\nYmE="), "fooba");
}

TEST(HttpProxyCodec, ReadsStatusHeaderEndAndChallenge) {
  EXPECT_EQ(httpproxy::ReplyCode("HTTP/1.0 200 Connection established\r\n\r\n"), 200);
  EXPECT_EQ(httpproxy::ReplyCode("HTTP/1.1 407\r\n"), 407);
  EXPECT_EQ(httpproxy::ReplyCode("HTTP/1.1 abc\r\n"), -1);
  EXPECT_EQ(httpproxy::ReplyCode("garbage"), -1);
  EXPECT_EQ(httpproxy::HeaderEnd("HTTP/1.1 200 OK\r\n\r\ndata"), 19);
  EXPECT_EQ(httpproxy::HeaderEnd("HTTP/1.1 200 OK\r\n"), -1);
  EXPECT_EQ(httpproxy::ContentLength("HTTP/1.1 407 x\r\ncontent-LENGTH:  12\r\n\r\n"), 12);
  EXPECT_EQ(httpproxy::ContentLength("HTTP/1.1 407 x\r\n\r\n"), 0);
  EXPECT_EQ(httpproxy::NtlmChallenge("HTTP/1.1 407 x\r\nProxy-Authenticate: NTLM TlRMTQ==\r\n\r\n"), "TlRMTQ==");
  EXPECT_TRUE(httpproxy::NtlmChallenge("HTTP/1.1 407 x\r\nProxy-Authenticate: NTLM TlRMTQ==").isEmpty());
  EXPECT_EQ(httpproxy::NoAuthRequest("host.test", 443),
            "CONNECT host.test:443 HTTP/1.1\r\nAccept: */*\r\nContent-Type: text/html\r\n"
            "Proxy-Connection: Keep-Alive\r\nContent-length: 0\r\n\r\n");
}

TEST(Ntlm, HashesMatchThePublishedExample) {
  // NTOWFv2 of user "User", domain "Domain", password "Password".
  EXPECT_EQ(ntlm::NtOwfV2(u"User"_s, u"Domain"_s, u"Password"_s).toHex(), "0c868a403bfd7a93a3001ef22ef02e3f");
}

TEST(Ntlm, ChallengeReaderRefusesFieldsOutsideTheMessage) {
  QByteArray message(48, '\0');
  std::memcpy(message.data(), "NTLMSSP", 8);
  message[8] = 2;
  message[40] = 8;   // target info length 8
  message[44] = 48;  // at offset 48, past the end
  ntlm::Challenge challenge;
  EXPECT_FALSE(ntlm::ParseChallenge(message, challenge));
  message.append(QByteArray(8, '\x01'));
  ASSERT_TRUE(ntlm::ParseChallenge(message, challenge));
  EXPECT_EQ(challenge.targetInfo, QByteArray(8, '\x01'));
  EXPECT_FALSE(ntlm::ParseChallenge(message.left(31), challenge));
}

}  // namespace
