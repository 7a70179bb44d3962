// Speed of the packed form and of the field coder on typical records; a 50-field object
// beside the equivalent protobuf message; XML conversion and object memory as they grow.
#include <benchmark/benchmark.h>

#include <string>

#include <QString>

#include "mixed_record.pb.h"
#include "port/com.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/field_coder.h"
#include "shared/xml_util.h"
#include "testing/side_by_side.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kFields = 50;
constexpr char16_t kText[] = u"a short text value";

// 50 fields of mixed types, in turn a dword, a text, a word, a 64-bit number and a bool.
ComPtr<IBaseData> FiftyFields() {
  ComPtr<IBaseData> d;
  (void)BaseData::CreateData(d.Put());
  for (int i = 0; i < kFields; ++i) {
    const QString name = u"field%1"_s.arg(i);
    switch (i % 5) {
      case 0:
        (void)d->SetDword(BaseData::Wide(name), DWORD(i));
        break;
      case 1:
        (void)d->SetStr(BaseData::Wide(name), kText);
        break;
      case 2:
        (void)d->SetWord(BaseData::Wide(name), WORD(i));
        break;
      case 3:
        (void)d->SetInt64(BaseData::Wide(name), INT64(i) << 40);
        break;
      default:
        (void)d->SetBool(BaseData::Wide(name), i & 1);
        break;
    }
  }
  return d;
}

// The same values in the protobuf message of those fields.
zvbench::MixedRecord FiftyFieldMessage() {
  zvbench::MixedRecord m;
  const auto* descriptor = m.GetDescriptor();
  const auto* reflection = m.GetReflection();
  const std::string text = QString::fromUtf16(kText).toStdString();
  for (int i = 0; i < kFields; ++i) {
    const auto* field = descriptor->FindFieldByNumber(i + 1);
    switch (i % 5) {
      case 0:
        reflection->SetUInt32(&m, field, uint32_t(i));
        break;
      case 1:
        reflection->SetString(&m, field, text);
        break;
      case 2:
        reflection->SetUInt32(&m, field, uint32_t(i));
        break;
      case 3:
        reflection->SetInt64(&m, field, int64_t(i) << 40);
        break;
      default:
        reflection->SetBool(&m, field, i & 1);
        break;
    }
  }
  return m;
}

// Pack and unpack of the 50-field object beside serialising and parsing the message.
void BM_FiftyFieldsBesideProtobuf(benchmark::State& state) {
  const ComPtr<IBaseData> object = FiftyFields();
  const zvbench::MixedRecord message = FiftyFieldMessage();
  bench::SideBySide(
      state,
      [&] {
        ComPtr<IBuffer> packed;
        (void)object->SaveToBuffer(packed.Put());
        ComPtr<IBaseData> read;
        (void)BaseData::CreateData(read.Put());
        benchmark::DoNotOptimize(read->LoadFromBuffer(packed.get()));
      },
      [&] {
        std::string bytes;
        (void)message.SerializeToString(&bytes);
        zvbench::MixedRecord read;
        benchmark::DoNotOptimize(read.ParseFromString(bytes));
      });
  // The packed form carries every field's name; the message only a field number.
  ComPtr<IBuffer> packed;
  DWORD packedBytes = 0;
  if (SUCCEEDED(object->SaveToBuffer(packed.Put())) && packed) (void)packed->GetSize(&packedBytes);
  state.counters["form_bytes"] = double(packedBytes);
  state.counters["anchor_bytes"] = double(message.ByteSizeLong());
}
BENCHMARK(BM_FiftyFieldsBesideProtobuf)->UseManualTime()->Repetitions(3)->ReportAggregatesOnly(true);

// Heap bytes an object holds with one field and with 50; the message's beside the latter.
void BM_ObjectMemory(benchmark::State& state) {
  const int fields = int(state.range(0));
  constexpr int kObjects = 1000;
  for ([[maybe_unused]] auto _ : state) {
    std::vector<ComPtr<IBaseData>> objects(kObjects);
    const std::size_t before = bench::HeapBytes();
    for (auto& d : objects) {
      (void)BaseData::CreateData(d.Put());
      for (int i = 0; i < fields; ++i) (void)d->SetDword(BaseData::Wide(u"field%1"_s.arg(i)), DWORD(i));
    }
    state.counters["bytes_per_object"] = double(bench::HeapBytes() - before) / kObjects;
  }
}
BENCHMARK(BM_ObjectMemory)->Arg(1)->Arg(50)->Iterations(1);

// An XML element with n children of distinct names into a data object: the time per child
// stays flat when look-ups and stores do not walk the fields.
void BM_XmlDistinctNames(benchmark::State& state) {
  const int children = int(state.range(0));
  QByteArray xml = "<gifts-config>";
  for (int i = 0; i < children; ++i) xml += "<n" + QByteArray::number(i) + " a=\"1\"/>";
  xml += "</gifts-config>";
  XmlUtil::XmlDocument document;
  if (!XmlUtil::ParseDocument(xml, &document)) state.SkipWithError("not parsed");
  bench::Alone(
      state,
      [&] {
        ComPtr<IBaseData> d;
        (void)BaseData::CreateData(d.Put());
        benchmark::DoNotOptimize(BaseData::XmlNodeToData(document.root, d.get()));
      },
      children);
}
BENCHMARK(BM_XmlDistinctNames)->Arg(1000)->Arg(10000)->Arg(65535)->UseManualTime()->Iterations(3);

// 50 fields of mixed types and an array of 100 records of five fields each.
ComPtr<IBaseData> MixedRecord() {
  ComPtr<IBaseData> d = FiftyFields();
  ComPtr<IBaseArray> records;
  (void)d->CreateArray(u"arrayRecords", records.Put());
  for (int i = 0; i < 100; ++i) {
    ComPtr<IBaseData> r;
    (void)records->CreateData(r.Put());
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
  for ([[maybe_unused]] auto _ : state) {
    ComPtr<IBuffer> out;
    benchmark::DoNotOptimize(d->SaveToBuffer(out.Put()));
  }
}
BENCHMARK(BM_PackMixedRecord);

void BM_UnpackMixedRecord(benchmark::State& state) {
  ComPtr<IBuffer> packed;
  (void)MixedRecord()->SaveToBuffer(packed.Put());
  for ([[maybe_unused]] auto _ : state) {
    ComPtr<IBaseData> d;
    (void)BaseData::CreateData(d.Put());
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
  return ComPtr<IProtocolParseBase>::Adopt(p);
}

void BM_FieldCoderEncode(benchmark::State& state) {
  ComPtr<IProtocolParseBase> packet = NewPacket();
  ComPtr<IBaseData> request;
  (void)BaseData::CreateData(request.Put());
  (void)request->SetDword(u"dwLocal_timestamp", 1);
  (void)request->SetWord(u"wNumber", 2);
  (void)request->SetStr(u"strNote", u"请求 note");
  CBuffer cookie("cookie", 6);
  (void)request->SetMem(u"strCookie", cookie.GetBuffer());
  ComPtr<IBaseArray> uins;
  (void)request->CreateArray(u"arrayUin", uins.Put());
  for (DWORD i = 0; i < 20; ++i) (void)uins->AddDword(10000 + i);
  for ([[maybe_unused]] auto _ : state) {
    ComPtr<IBuffer> body;
    benchmark::DoNotOptimize(packet->Encode(request.get(), body.Put()));
  }
}
BENCHMARK(BM_FieldCoderEncode);

void BM_FieldCoderDecode(benchmark::State& state) {
  ComPtr<IProtocolParseBase> packet = NewPacket();
  QByteArray body(
      "\x00\x00\x00\x00"
      "ok\x00"
      "\x00\x14",
      9);
  for (int i = 0; i < 20; ++i)
    body += QByteArray(
        "\x00\x00\x27\x10"
        "nick\x00"
        "\x01",
        10);
  CBuffer buffer(body.constData(), DWORD(body.size()));
  for ([[maybe_unused]] auto _ : state) {
    ComPtr<IBaseData> reply;
    benchmark::DoNotOptimize(packet->Decode(buffer.GetBuffer(), reply.Put(), nullptr));
  }
}
BENCHMARK(BM_FieldCoderDecode);

}  // namespace
