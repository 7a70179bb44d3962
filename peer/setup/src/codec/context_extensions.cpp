/*
 * Packs the numbered extension buffers of a data object into one run of records, and unpacks such
 * a run into a new object. Both directions derive the key from the tag through the same function,
 * so a value comes back under the key it left.
 */
#include "codec/context_extensions.h"

#include "shared/base_data.h"
#include "shared/buffer.h"

namespace peerway {
namespace {

constexpr int kTagCount = 255;
constexpr DWORD kRecordHead = 3;
// A longer record is no extension of ours: the reading stops there.
constexpr DWORD kMaxRecordLength = 1024;

}  // namespace

QString ContextExtensionKey(int tag) {
  return QStringLiteral("buf%1_LONGCNN_PROTOCOL_EXT").arg(tag, 2, 10, QChar(u'0'));
}

bool BuildContextExtensions(IBaseData* extensions, CBuffer& records) {
  if (!extensions) return true;
  for (int tag = 0; tag < kTagCount; ++tag) {
    CBuffer value;
    if (!BaseData::GetMem(extensions, BaseData::Wide(ContextExtensionKey(tag)), value) || value.IsEmpty()) continue;
    const DWORD size = value.GetSize();
    // Records of lower tags are already appended when this returns false, so the buffer then holds
    // a partial run.
    if (size > 0xFFFF) return false;
    // A 300-byte value under tag 2 gets the head 02 01 2C.
    const BYTE head[kRecordHead] = {BYTE(tag), BYTE(size >> 8), BYTE(size)};
    if (!records.Append(head, kRecordHead) || !records.Append(value.GetData(), size)) return false;
  }
  return true;
}

HRESULT ReadContextExtensions(const BYTE* records, DWORD length, IBaseData** extensions) {
  if (!extensions) return E_INVALIDARG;
  *extensions = nullptr;
  ComPtr<IBaseData> result;
  if (!BaseData::CreateData(result.Put())) return E_OUTOFMEMORY;
  DWORD at = 0;
  // `at` never passes `length`, so the unsigned subtraction cannot wrap. Null records give an
  // empty object.
  while (records && length - at >= kRecordHead) {
    const int tag = records[at];
    const DWORD size = DWORD(records[at + 1]) << 8 | records[at + 2];
    if (size > kMaxRecordLength || length - at - kRecordHead < size) break;
    CBuffer value(records + at + kRecordHead, size);
    if (FAILED(result->SetMem(BaseData::Wide(ContextExtensionKey(tag)), value.GetBuffer()))) return E_OUTOFMEMORY;
    at += kRecordHead + size;
  }
  *extensions = result.Detach();
  return S_OK;
}

}  // namespace peerway
