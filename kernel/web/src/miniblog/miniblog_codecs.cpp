/*
 * Lays out the miniblog packet bodies as a sequence of field calls, chosen by the command given to
 * the constructor. The calls follow the order of the fields in the packet, so moving one changes
 * the format. The names are those under which the manager sets request fields and reads reply
 * fields, and must match on both sides.
 */
#include "miniblog/miniblog_codecs.h"

#include "info/info_common.h"
#include "shared/base_data.h"

using namespace Qt::StringLiterals;

namespace miniblog {
void CMiniBlogCodec::DescribeRequest() {
  switch (m_command) {
    case kPostCommand:
    case kForwardCommand:
      // The request also holds an "MBId", which is left out here: it is the manager's local key
      // for the waiting call-backs.
      EncodeStrZ(u"MBContent", 0);
      EncodeField(u"MBType", BVT_DWORD);
      if (m_command == kForwardCommand) EncodeField(u"MBParentId", BVT_INT64);
      EncodeBeginArray(u"arrArg", 4, FALSE);
      EncodeArrayElement(BVT_DWORD);
      EncodeEndArray();
      break;
    case kDeleteCommand:
      EncodeField(u"MBId", BVT_INT64);
      break;
    case kMyFollowPageCommand:
    case kFollowMePageCommand:
      EncodeField(u"CS_PageSize", BVT_DWORD);
      EncodeField(u"CS_PageNum", BVT_DWORD);
      EncodeField(u"OrderType", BVT_DWORD);
      break;
    case kFollowCommand:
    case kUnfollowCommand:
    case kFellowUpdateCommand:
      EncodeBeginArray(u"arrArg", 4, FALSE);
      EncodeArrayElement(BVT_DWORD);
      EncodeEndArray();
      break;
    case kMyMBPageCommand:
    case kFellowMBPageCommand:
      EncodeField(u"CS_PageSize", BVT_DWORD);
      EncodeField(u"CS_PageNum", BVT_DWORD);
      // Same place and type for both commands; just the local name differs, and RequestPage sets
      // the matching one.
      EncodeField(m_command == kMyMBPageCommand ? u"MyMBType" : u"MBType", BVT_DWORD);
      break;
    case kReportCommand:
      // The interval request has no fields of its own, so its body stays empty.
      if (m_subCommand == kLastItemSubCommand) {
        EncodeField(u"MBId", BVT_INT64);
        EncodeField(u"MBPostTime", BVT_DWORD);
      }
      break;
    default:
      break;
  }
}

void CMiniBlogCodec::DescribeReply(IBaseData*) {
  // When the head cannot be read, or the function reports false for it, no command-specific field
  // is described.
  if (!DecodeReplyHead(u"dwRetCode", u"strRetMsg")) return;
  switch (m_command) {
    case kPostCommand:
    case kForwardCommand:
      DecodeField(u"MBId", BVT_INT64);
      break;
    case kMyMBPageCommand:
    case kFellowMBPageCommand:
      DecodeField(u"TotalNum", BVT_DWORD);
      DecodeBeginArray(u"arrRet", 4, TRUE);
      DecodeArrayMember(u"MBId", BVT_INT64);
      // Own items come without a Uin; the manager fills in the user's own.
      if (m_command == kFellowMBPageCommand) DecodeArrayMember(u"FellowUin", BVT_DWORD);
      DecodeArrayMemberStrZ(u"MBContent", 0);
      DecodeArrayMember(u"MBPostTime", BVT_DWORD);
      DecodeArrayMember(u"MBParentId", BVT_INT64);
      DecodeArrayMember(u"MBTransmitNum", BVT_DWORD);
      DecodeArrayMember(u"MBType", BVT_DWORD);
      DecodeEndArray();
      break;
    case kMyFollowPageCommand:
    case kFollowMePageCommand:
    case kFellowUpdateCommand:
      // An update of single fellows has no total but shares the record layout, so one reader
      // serves the three commands.
      if (m_command != kFellowUpdateCommand) DecodeField(u"TotalNum", BVT_DWORD);
      DecodeBeginArray(u"arrRet", 4, TRUE);
      DecodeArrayMember(u"FellowUin", BVT_DWORD);
      DecodeArrayMemberStrZ(u"FellowName", 0);
      DecodeArrayMember(u"FollowedNum", BVT_DWORD);
      DecodeArrayMember(u"PostNum", BVT_DWORD);
      DecodeEndArray();
      break;
    case kReportCommand:
      // The id and time stand before the interval in this reply alone; the last-item reply has
      // just the interval.
      if (m_subCommand == kIntervalSubCommand) {
        DecodeField(u"MBId", BVT_INT64);
        DecodeField(u"MBPostTime", BVT_DWORD);
      }
      DecodeField(u"nextInterval", BVT_DWORD);
      break;
    default:
      break;
  }
}

void CMiniBlogPushCodec::DescribeRequest() { contacts::InfoLog::Assert(u"怎么跑这来了？！"_s); }

void CMiniBlogPushCodec::DescribeReply(IBaseData*) {
  if (m_command == kNewItemPush) {
    DecodeField(u"MBId", BVT_INT64);
    DecodeStrZ(u"MBContent", 0);
    DecodeField(u"MBParentId", BVT_INT64);
  } else {
    DecodeField(u"FellowChangeType", BVT_BYTE);
  }
}

}  // namespace miniblog
