// A sign-in-sized server packet through the codec (field coder, header, XXTEA and back)
// beside the bare cipher on the same bytes, and the codec without the field coder.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include <QString>

#include "network/cs_protocol.h"
#include "port/com.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/field_coder.h"
#include "testing/side_by_side.h"

using namespace Qt::StringLiterals;

namespace {

// The sign-in request's fields, described alike both ways so that its packet decodes again.
class SignInFields : public CPacketFieldCoder {
 protected:
  void DescribeRequest() override { describe(true); }
  void DescribeReply(IBaseData*) override { describe(false); }

 private:
  // One field list serves both directions. The order and types here are the body's layout, so a
  // field added or moved for encoding moves for decoding too.
  void describe(bool encode) {
    SetUtf8(FALSE);
    text(encode, u"account");
    text(encode, u"ticket");
    scalar(encode, u"status", BVT_BYTE);
    scalar(encode, u"client_ip", BVT_DWORD);
    scalar(encode, u"client_udp_port", BVT_WORD);
  }
  void text(bool encode, LPCWSTR name) { encode ? EncodeStrZ(name, 0) : DecodeStrZ(name, 0); }
  void scalar(bool encode, LPCWSTR name, BYTE type) { encode ? EncodeField(name, type) : DecodeField(name, type); }
};

// Hands a body over as it is, for the codec without a field coder.
class RawBody final : public ComObject<RawBody, SingleThreadCount, IProtocolParseBase> {
 public:
  explicit RawBody(QByteArray body) : m_body(std::move(body)) {}
  // Ignores the request object and makes a new buffer with the stored bytes on each call, so the
  // codec gets the same body without any field work.
  HRESULT Encode(IBaseData*, IBuffer** body) override {
    if (!BaseData::CreateBuffer(body)) return E_FAIL;
    return (*body)->SetData(reinterpret_cast<const BYTE*>(m_body.constData()), DWORD(m_body.size()));
  }
  // Not reached here: the benchmark that encodes with this class passes a null decoder to
  // roundTrip.
  HRESULT Decode(IBuffer*, IBaseData**, IBaseData*) override { return E_NOTIMPL; }

 private:
  QByteArray m_body;
  ~RawBody() = default;
};

// Used twice: as 16 raw bytes for the codec's session key and as four words for the bare cipher,
// so both work with the same key.
constexpr std::uint32_t kKeyWords[4] = {0x01234567, 0x89ABCDEF, 0xFEDCBA98, 0x76543210};

// The plainest XXTEA over little-endian words, as the anchor.
void BareEncipher(std::uint32_t* v, std::uint32_t n, const std::uint32_t k[4]) {
  // The words form a ring, so the left neighbour of v[0] is v[n - 1]. n must not be 0, since it is
  // also a divisor below.
  std::uint32_t sum = 0, z = v[n - 1], y;
  // Short inputs get more rounds: 32 words give 6 + 52 / 32 = 7, and from 53 words on it stays at
  // 6.
  for (std::uint32_t rounds = 6 + 52 / n; rounds-- > 0;) {
    sum += 0x9E3779B9;
    // Two bits of sum reorder the key words in each round. The first sum, 0x9E3779B9, gives e = 2,
    // so word 0 takes k[2].
    const std::uint32_t e = (sum >> 2) & 3;
    std::uint32_t p = 0;
    for (; p < n - 1; ++p) {
      y = v[p + 1];
      z = v[p] += (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
    }
    // The last word's right neighbour is v[0], already changed in this round. p has reached n - 1,
    // so the key index still fits.
    y = v[0];
    z = v[n - 1] += (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
  }
}

// Undoes BareEncipher by walking the rounds and the words backwards, so each word is restored with
// the same neighbours that changed it.
void BareDecipher(std::uint32_t* v, std::uint32_t n, const std::uint32_t k[4]) {
  const std::uint32_t rounds = 6 + 52 / n;
  // Starts from the sum of the last enciphering round, wrapped to 32 bits: 7 rounds give
  // 0x5384540F.
  std::uint32_t sum = rounds * 0x9E3779B9, y = v[0], z;
  for (std::uint32_t r = rounds; r-- > 0;) {
    const std::uint32_t e = (sum >> 2) & 3;
    std::uint32_t p = n - 1;
    for (; p > 0; --p) {
      z = v[p - 1];
      y = v[p] -= (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
    }
    z = v[n - 1];
    y = v[0] -= (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
    sum -= 0x9E3779B9;
  }
}

// Builds the request, the keyed codec and the field coder once, so that the measured calls share
// them and pay for no setup.
struct Fixture {
  Fixture() {
    (void)BaseData::CreateData(request.Put());
    (void)request->SetStr(u"account", u"1234567890");
    (void)request->SetStr(u"ticket", BaseData::Wide(QString(96, u'T') + u"0123456789abcdef"_s));
    (void)request->SetByte(u"status", 1);
    (void)request->SetDword(u"client_ip", 0x7F000001);
    (void)request->SetWord(u"client_udp_port", 4000);
    ComPtr<IBaseData> options;
    (void)BaseData::CreateData(options.Put());
    CBuffer key(reinterpret_cast<const char*>(kKeyWords), 16);
    (void)options->SetMem(u"buf16SessionKey", key.GetBuffer());
    (void)options->SetDword(u"dwUin", 1234567890);
    codec.SetOption(options.get());
    IProtocolParseBase* raw = nullptr;
    (void)CPacketFieldCoder::Create<SignInFields>(&raw);
    coder = ComPtr<IProtocolParseBase>::Adopt(raw);
    ComPtr<IBuffer> body;
    (void)coder->Encode(request.get(), body.Put());
    BYTE* data = nullptr;
    DWORD size = 0;
    (void)body->GetData(&data);
    (void)body->GetSize(&size);
    // Coded without the codec, so these are the bytes before encryption. QByteArray copies them,
    // and they outlive the local buffer.
    plainBody = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
  }

  // Codes the request into a packet and reads the packet back.
  bool roundTrip(IProtocolParseBase* encoder, IProtocolParseBase* decoder) {
    CBuffer packet;
    // The order matters: EncodeBody leaves a pending body, EncodePacket wraps it and
    // GetPacketBuffer moves the packet out.
    if (!codec.EncodeBody(1, request.get(), encoder) || !codec.EncodePacket(1, 0x0101, 0, 7, 0) ||
        !codec.GetPacketBuffer(packet))
      return false;
    WORD cmd = 0, sub = 0, seq = 0;
    DWORD from = 0, to = 0;
    if (!codec.DecodePacket(packet.GetData(), packet.GetSize(), cmd, sub, seq, from, to)) return false;
    ComPtr<IBaseData> reply;
    // Null keys select the session key, which the request also used as it carries no key of its
    // own. A null decoder yields the body undecoded.
    return codec.DecodeBody(1, decoder, nullptr, nullptr, reply.Put()) && reply;
  }

  // The anchor: the body's whole words enciphered and deciphered in place.
  void bareCipher() {
    // The division drops up to three trailing bytes: a 130-byte body gives 32 words.
    std::vector<std::uint32_t> words(std::size_t(plainBody.size()) / 4);
    // Each run starts from a fresh copy, so this allocation and copy count towards the anchor's
    // time.
    std::memcpy(words.data(), plainBody.constData(), words.size() * 4);
    BareEncipher(words.data(), std::uint32_t(words.size()), kKeyWords);
    BareDecipher(words.data(), std::uint32_t(words.size()), kKeyWords);
    benchmark::DoNotOptimize(words.data());
  }

  CIMCSProtocol codec;
  ComPtr<IBaseData> request;
  ComPtr<IProtocolParseBase> coder;
  QByteArray plainBody;
};

void BM_SignInPacketBesideBareCipher(benchmark::State& state) {
  Fixture f;
  // One trial run before measuring, because the measured lambda does not check its result.
  if (!f.roundTrip(f.coder.get(), f.coder.get())) state.SkipWithError("round trip failed");
  bench::SideBySide(
      state, [&] { benchmark::DoNotOptimize(f.roundTrip(f.coder.get(), f.coder.get())); }, [&] { f.bareCipher(); });
  state.counters["body_bytes"] = double(f.plainBody.size());
}
BENCHMARK(BM_SignInPacketBesideBareCipher)->UseManualTime()->Repetitions(3)->ReportAggregatesOnly(true);

// Compared with the benchmark above, the difference shows what the field coder costs, as the body
// bytes are the same.
void BM_HeaderAndCipherBesideBareCipher(benchmark::State& state) {
  Fixture f;
  const auto raw = RawBody::Make(f.plainBody);
  if (!f.roundTrip(raw.get(), nullptr)) state.SkipWithError("round trip failed");
  bench::SideBySide(
      state, [&] { benchmark::DoNotOptimize(f.roundTrip(raw.get(), nullptr)); }, [&] { f.bareCipher(); });
}
BENCHMARK(BM_HeaderAndCipherBesideBareCipher)->UseManualTime()->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
