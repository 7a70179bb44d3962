// Helpers of the protocol tests: packet coders whose body is one raw field, request
// objects and byte conversions.
#pragma once

#include <QByteArray>

#include "port/com.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/field_coder.h"

namespace proto_test {

// Request body: the request's "bufBody" as it is; reply: the whole body as "bufBody".
class RawCoder : public CPacketFieldCoder {
 protected:
  void DescribeRequest() override { EncodeMemRaw(u"bufBody"); }
  void DescribeReply(IBaseData*) override { DecodeMemFixed(u"bufBody", -1); }
};

// A coder that refuses every reply.
class FailingCoder : public CPacketFieldCoder {
 protected:
  void DescribeReply(IBaseData*) override { DecodeMemFixed(u"bufMissing", 1000); }
};

template <typename Coder = RawCoder>
ComPtr<IProtocolParseBase> MakeCoder() {
  IProtocolParseBase* coder = nullptr;
  if (FAILED(CPacketFieldCoder::Create<Coder>(&coder))) return {};
  return ComPtr<IProtocolParseBase>::Adopt(coder);
}

inline ComPtr<IBaseData> MakeData() {
  ComPtr<IBaseData> data;
  if (!BaseData::CreateData(data.Put())) return {};
  return data;
}

inline void SetMem(IBaseData* data, LPCWSTR name, const QByteArray& bytes) {
  CBuffer buffer(bytes.constData(), DWORD(bytes.size()));
  data->SetMem(name, buffer.GetBuffer());
}

inline QByteArray GetMem(IBaseData* data, LPCWSTR name) {
  CBuffer buffer;
  if (!BaseData::GetMem(data, name, buffer)) return {};
  return buffer.ToByteArray();
}

// A request carrying the command keys and, when given, a raw body.
inline ComPtr<IBaseData> MakeRequest(WORD cmd, WORD subCmd, const QByteArray& body = {}) {
  ComPtr<IBaseData> request = MakeData();
  request->SetWord(u"wCsCmdNo:", cmd);
  request->SetWord(u"wSubCmdNo:", subCmd);
  SetMem(request.get(), u"bufBody", body);
  return request;
}

inline QByteArray Bytes(std::initializer_list<int> values) {
  QByteArray bytes;
  for (int v : values) bytes.append(char(v));
  return bytes;
}

inline QByteArray Key(char seed) {
  QByteArray key;
  for (int i = 0; i < 16; ++i) key.append(char(seed + i));
  return key;
}

}  // namespace proto_test
