// Reply bodies from arbitrary bytes through a description that uses every field kind.
#include "port/com.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/field_coder.h"

namespace {

// Runs each fuzz input as a reply body through one shared packet, whose description reads a return
// code and message, then lets that code end the reading or steer the fields and arrays after it.
class EveryKindPacket : public CPacketFieldCoder {
 protected:
  void DescribeReply(IBaseData*) override {
    DecodeField(u"dwRetCode", BVT_DWORD);
    DecodeStrZ(u"strRetMsg", 0);
    // The input picks the path: code 1 or 4 stops here, 2 reads on with TRUE as the first
    // byte-order argument, and 3 reads on with FALSE.
    if (GetReplyNumber(u"dwRetCode") % 3 == 1) return;
    SetByteOrder(GetReplyNumber(u"dwRetCode") % 2 == 0, TRUE);
    DecodeField(u"bFlag", BVT_BOOL);
    DecodeField(u"cSmall", BVT_CHAR);
    DecodeField(u"shNumber", BVT_SHORT);
    DecodeField(u"i64Time", BVT_INT64);
    DecodeMemCounted(u"bufKey", 2);
    DecodeMemZ(u"bufTail", 0xFF);
    DecodeBeginArray(u"arrayItems", 2, TRUE);
    DecodeArrayMember(u"dwId", BVT_DWORD);
    DecodeArrayMemberStrZ(u"strName", 0);
    DecodeArrayMemberMem(u"bufData", 1);
    DecodeArrayMemberMemFixed(u"bufTag", 2);
    DecodeEndArray();
    SetUtf8(FALSE);
    DecodeBeginArray(u"arrayWords", 1, FALSE);
    DecodeArrayElement(BVT_WORD);
    DecodeEndArray();
    DecodeStrFixed(u"strRest", -1);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Built on the first call and reused for later inputs; its reference is never released.
  static IProtocolParseBase* packet = [] {
    IProtocolParseBase* p = nullptr;
    (void)CPacketFieldCoder::Create<EveryKindPacket>(&p);
    return p;
  }();
  CBuffer body(data, DWORD(size));
  ComPtr<IBaseData> reply;
  (void)packet->Decode(body.GetBuffer(), reply.Put(), nullptr);
  return 0;
}
