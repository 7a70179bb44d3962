// Speed of the packed form and of the field coder on typical records.
#include <benchmark/benchmark.h>

#include <QString>

#include "port/com.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/field_coder.h"

using namespace Qt::StringLiterals;

namespace {

// 50 fields of mixed types and an array of 100 records of five fields each.
ComPtr<IBaseData> MixedRecord() {
  ComPtr<IBaseData> d;
  (void)BaseData::CreateData(d.put());
  for (int i = 0; i < 50; ++i) {
    const QString name = u"field%1"_s.arg(i);
    switch (i % 5) {
      case 0: (void)d->SetDword(BaseData::Wide(name), DWORD(i)); break;
      case 1: (void)d->SetStr(BaseData::Wide(name), u"a short text value"); break;
      case 2: (void)d->SetWord(BaseData::Wide(name), WORD(i)); break;
      case 3: (void)d->SetInt64(BaseData::Wide(name), INT64(i) << 40); break;
      default: (void)d->SetBool(BaseData::Wide(name), i & 1); break;
    }
  }
  ComPtr<IBaseArray> records;
  (void)d->CreateArray(u"arrayRecords", records.put());
  for (int i = 0; i < 100; ++i) {
    ComPtr<IBaseData> r;
    (void)records->CreateData(r.put());
    (void)r->SetDword(u"dwUin", DWORD(10000 + i));
    (void)r->SetStr(u"strNick", u"nickname");
    (void)r->SetByte(u"cStatus", BYTE(i % 4));
    (void)r->SetWord(u"wFace", WORD(i));
    (void)r->SetDword(u"dwFolderID", 1);
  }
  return d;
}

void BM_PackMixedRecord(benchmark::State& state) {
  ComPtr<IBaseData> d = MixedRecord();
  for (auto _ : state) {
    ComPtr<IBuffer> out;
    benchmark::DoNotOptimize(d->SaveToBuffer(out.put()));
  }
}
BENCHMARK(BM_PackMixedRecord);

void BM_UnpackMixedRecord(benchmark::State& state) {
  ComPtr<IBuffer> packed;
  (void)MixedRecord()->SaveToBuffer(packed.put());
  for (auto _ : state) {
    ComPtr<IBaseData> d;
    (void)BaseData::CreateData(d.put());
    benchmark::DoNotOptimize(d->LoadFromBuffer(packed.get()));
  }
}
BENCHMARK(BM_UnpackMixedRecord);

// A typical request and reply: a few scalars, a text and a list of contacts.
class ContactListPacket : public CPacketFieldCoder {
 protected:
  void DescribeRequest() override {
    EncodeField(u"dwLocal_timestamp", BVT_DWORD);
    EncodeField(u"wNumber", BVT_WORD);
    EncodeStrZ(u"strNote", 0);
    EncodeMemCounted(u"strCookie", 1);
    EncodeBeginArray(u"arrayUin", 2, FALSE);
    EncodeArrayElement(BVT_DWORD);
    EncodeEndArray();
  }
  void DescribeReply(IBaseData*) override {
    DecodeField(u"dwRet_code", BVT_DWORD);
    DecodeStrZ(u"strRet_message", 0);
    if (GetReplyNumber(u"dwRet_code") != 0) return;
    DecodeBeginArray(u"arrayBuddy", 2, TRUE);
    DecodeArrayMember(u"dwBuddy_Uin", BVT_DWORD);
    DecodeArrayMemberStrZ(u"strNick", 0);
    DecodeArrayMember(u"cBuddy_type", BVT_BYTE);
    DecodeEndArray();
  }
};

ComPtr<IProtocolParseBase> NewPacket() {
  IProtocolParseBase* p = nullptr;
  (void)CPacketFieldCoder::Create<ContactListPacket>(&p);
  return ComPtr<IProtocolParseBase>::adopt(p);
}

void BM_FieldCoderEncode(benchmark::State& state) {
  ComPtr<IProtocolParseBase> packet = NewPacket();
  ComPtr<IBaseData> request;
  (void)BaseData::CreateData(request.put());
  (void)request->SetDword(u"dwLocal_timestamp", 1);
  (void)request->SetWord(u"wNumber", 2);
  (void)request->SetStr(u"strNote", u"请求 note");
  CBuffer cookie("cookie", 6);
  (void)request->SetMem(u"strCookie", cookie.GetBuffer());
  ComPtr<IBaseArray> uins;
  (void)request->CreateArray(u"arrayUin", uins.put());
  for (DWORD i = 0; i < 20; ++i) (void)uins->AddDword(10000 + i);
  for (auto _ : state) {
    ComPtr<IBuffer> body;
    benchmark::DoNotOptimize(packet->Encode(request.get(), body.put()));
  }
}
BENCHMARK(BM_FieldCoderEncode);

void BM_FieldCoderDecode(benchmark::State& state) {
  ComPtr<IProtocolParseBase> packet = NewPacket();
  QByteArray body("\x00\x00\x00\x00" "ok\x00" "\x00\x14", 9);
  for (int i = 0; i < 20; ++i) body += QByteArray("\x00\x00\x27\x10" "nick\x00" "\x01", 10);
  CBuffer buffer(body.constData(), DWORD(body.size()));
  for (auto _ : state) {
    ComPtr<IBaseData> reply;
    benchmark::DoNotOptimize(packet->Decode(buffer.GetBuffer(), reply.put(), nullptr));
  }
}
BENCHMARK(BM_FieldCoderDecode);

}  // namespace
