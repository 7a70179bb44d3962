/*
 * Describes the fields of the request and the reply, and parses the block bytes the reply carries.
 * DecodeBlockList walks through blocks made of a uin, an item count and the items, using a Reader
 * that only moves forward and fails as soon as too few bytes remain.
 */
#include "miniblog/current_mb_codec.h"

#include <QString>

#include "shared/base_data.h"

namespace miniblog {
namespace {

// Big-endian reads over a bounded body.
class Reader {
 public:
  Reader(const BYTE* bytes, std::size_t size) : m_bytes(bytes), m_size(size) {}

  bool Number(int width, UINT64& value) {
    // m_pos never passes m_size, so the subtraction cannot wrap; a failed read moves nothing.
    if (m_size - m_pos < std::size_t(width)) return false;
    value = 0;
    // The bytes 00 00 01 02 give 258.
    for (int i = 0; i < width; ++i) value = (value << 8) | m_bytes[m_pos++];
    return true;
  }
  bool Dword(DWORD& value) {
    UINT64 wide = 0;
    if (!Number(4, wide)) return false;
    value = DWORD(wide);
    return true;
  }
  bool Int64(INT64& value) {
    UINT64 wide = 0;
    if (!Number(8, wide)) return false;
    value = INT64(wide);
    return true;
  }
  // UTF-8 text ending in a zero byte.
  bool Text(QString& value) {
    for (std::size_t end = m_pos; end < m_size; ++end) {
      if (m_bytes[end] != 0) continue;
      value = QString::fromUtf8(reinterpret_cast<const char*>(m_bytes + m_pos), qsizetype(end - m_pos));
      m_pos = end + 1;
      return true;
    }
    return false;
  }

 private:
  const BYTE* m_bytes;
  std::size_t m_size;
  std::size_t m_pos = 0;
};

// The reads must keep this order, which is the order of the fields in the bytes. With a null
// `item` the bytes are still consumed, so the reader stands at the next item.
bool ReadItem(Reader& in, IBaseData* item) {
  INT64 id = 0;
  INT64 source = 0;
  QString content;
  DWORD postTime = 0;
  DWORD transmits = 0;
  DWORD type = 0;
  DWORD collected = 0;
  if (!in.Int64(id) || !in.Text(content) || !in.Dword(postTime) || !in.Int64(source) || !in.Dword(transmits) ||
      !in.Dword(type) || !in.Dword(collected))
    return false;
  if (!item) return true;
  item->SetInt64(u"u64ItemId", id);
  item->SetStr(u"strContent", BaseData::Wide(content));
  item->SetDword(u"dwPostTime", postTime);
  item->SetInt64(u"u64OurceId", source);
  item->SetDword(u"dwTransmitNum", transmits);
  item->SetDword(u"dwItemType", type);
  item->SetDword(u"dwCollectedNum", collected);
  return true;
}

}  // namespace

void CCurrentMBCodec::DescribeRequest() {
  EncodeField(u"dwPreUser", BVT_DWORD);
  EncodeBeginArray(u"arrdwUinlist", 4, FALSE);
  EncodeArrayElement(BVT_DWORD);
  EncodeEndArray();
}

void CCurrentMBCodec::DescribeReply(IBaseData*) {
  if (!DecodeReplyHead(u"dwRetCode", u"strRetMsg")) return;
  DecodeMemFixed(kBlockBytesName, -1);
}

bool DecodeBlockList(const BYTE* bytes, std::size_t size, std::vector<CurrentBlock>& blocks) {
  blocks.clear();
  Reader in(bytes, size);
  DWORD blockCount = 0;
  if (!in.Dword(blockCount)) return false;
  // The count is not used to reserve memory; one that is too large simply fails at the first
  // missing byte.
  for (DWORD b = 0; b < blockCount; ++b) {
    CurrentBlock block;
    DWORD itemCount = 0;
    // On failure the blocks completed so far stay in `blocks`, so a caller has to go by the return
    // value.
    if (!in.Dword(block.uin) || !in.Dword(itemCount)) return false;
    for (DWORD i = 0; i < itemCount; ++i) {
      ComPtr<IBaseData> item;
      // Only the first item of a block gets a record; the others are read merely to reach the next
      // block. A block of 0 items leaves firstItem unset.
      if (i == 0 && !BaseData::CreateData(item.Put())) return false;
      if (!ReadItem(in, item.get())) return false;
      if (i == 0) block.firstItem = std::move(item);
    }
    blocks.push_back(std::move(block));
  }
  return true;
}

}  // namespace miniblog
