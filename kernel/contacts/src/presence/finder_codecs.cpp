/*
 * Describes the request and reply bodies of the people-finding packets field by field. The
 * constructor's command and sub-command pick the layout, and the same tests are made in both
 * directions, so a new variant needs a branch in each method. The calls follow the order of the
 * fields in the packet and must not be rearranged.
 */
#include "presence/finder_codecs.h"

#include "shared/base_data.h"

namespace presence {

void CFinderCodec::DescribeRequest() {
  // Command 17 is decided by the command alone; the sub-command is looked at only for other
  // commands.
  if (m_command == 17) {
    // FALSE goes with bare elements, here plain Uins, while the arrays passed TRUE describe
    // records with named members.
    EncodeBeginArray(u"arUins", 1, FALSE);
    EncodeArrayElement(BVT_DWORD);
    EncodeEndArray();
  } else if (m_subCommand == 3) {
    EncodeField(u"cSearchType", BVT_BYTE);
    EncodeField(u"wNumWanted", BVT_WORD);
    EncodeBeginArray(u"arCondition", 1, TRUE);
    EncodeArrayMember(u"wFieldId", BVT_WORD);
    EncodeArrayMember(u"cFieldType", BVT_BYTE);
    EncodeArrayMemberMem(u"bufVal", 2);
    EncodeArrayMember(u"cOPType", BVT_BYTE);
    EncodeEndArray();
  } else {
    EncodeStrZ(u"search_key", 0);
  }
}

void CFinderCodec::DescribeReply(IBaseData*) {
  // The result fields are described only if the head allows it, so after an early return they are
  // absent from the reply data.
  if (!DecodeReplyHead(u"dwRetCode", u"strRetMsg")) return;
  if (m_command == 17) {
    DecodeBeginArray(u"arResult", 1, TRUE);
    DecodeArrayMember(u"uin", BVT_DWORD);
    DecodeArrayMemberStrZ(u"user_name", 0);
    DecodeArrayMember(u"sex", BVT_BYTE);
    DecodeArrayMemberMemFixed(u"qwBirth", 8);
    DecodeArrayMember(u"area_code", BVT_DWORD);
    DecodeArrayMember(u"face", BVT_DWORD);
    DecodeArrayMember(u"dwStockYear", BVT_DWORD);
    DecodeArrayMemberMem(u"bufReserved", 1);
    DecodeEndArray();
  } else if (m_subCommand == 3) {
    DecodeBeginArray(u"arResult", 2, TRUE);
    DecodeArrayMember(u"uin", BVT_DWORD);
    DecodeArrayMember(u"status", BVT_BYTE);
    DecodeEndArray();
  } else {
    // The fields after is_find are described whatever its value, so a reader has to consult it
    // itself.
    DecodeField(u"is_find", BVT_BYTE);
    DecodeField(u"status", BVT_BYTE);
    DecodeField(u"uin", BVT_DWORD);
    DecodeStrZ(u"user_name", 0);
    DecodeField(u"sex", BVT_BYTE);
    DecodeMemFixed(u"qwBirth", 8);
    DecodeField(u"area_code", BVT_DWORD);
    DecodeField(u"face", BVT_DWORD);
    DecodeField(u"dwStockYear", BVT_DWORD);
    DecodeMemCounted(u"bufReserved", 1);
  }
}

}  // namespace presence
