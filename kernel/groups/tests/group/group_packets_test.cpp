// The group field lists against bytes written by hand from the lists.
#include <gtest/gtest.h>

#include <QByteArray>

#include "kernel/groups/group_packets.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/field_coder.h"

namespace {

// The helpers that return a value use EXPECT, because the ASSERT macros of gtest return early
// without a value and compile only in void functions.
ComPtr<IBaseData> NewData() {
  ComPtr<IBaseData> data;
  EXPECT_TRUE(BaseData::CreateData(data.Put()));
  return data;
}

ComPtr<IBaseArray> Dwords(std::initializer_list<DWORD> values) {
  ComPtr<IBaseArray> array;
  EXPECT_TRUE(BaseData::CreateArray(array.Put()));
  for (DWORD v : values) (void)array->AddDword(v);
  return array;
}

// Encodes `request` with the kind's packet; the bytes, or nullopt when encoding failed.
std::optional<QByteArray> Encode(GroupPacket kind, IBaseData* request) {
  ComPtr<IProtocolParseBase> packet;
  EXPECT_EQ(GroupPackets::Create(kind, packet.Put()), S_OK);
  ComPtr<IBuffer> body;
  // A refused request gives nullopt, while a request that legitimately writes nothing gives an
  // empty array. The tests rely on telling the two apart.
  if (FAILED(packet->Encode(request, body.Put())) || !body) return std::nullopt;
  BYTE* data = nullptr;
  DWORD size = 0;
  if (FAILED(body->GetData(&data)) || FAILED(body->GetSize(&size))) return std::nullopt;
  // QByteArray copies the bytes, so the result stays valid after the local buffer is released on
  // return.
  return QByteArray(reinterpret_cast<const char*>(data), int(size));
}

// Returns null when the decoder refuses the bytes, so callers test the pointer before reading any
// field. A reply carrying a server error code is not a refusal: it decodes and comes back
// non-null.
ComPtr<IBaseData> DecodeWith(IProtocolParseBase* packet, const QByteArray& bytes) {
  ComPtr<IBuffer> body;
  EXPECT_TRUE(BaseData::CreateBuffer(body.Put()));
  EXPECT_EQ(body->SetData(reinterpret_cast<const BYTE*>(bytes.constData()), DWORD(bytes.size())), S_OK);
  ComPtr<IBaseData> reply;
  if (FAILED(packet->Decode(body.get(), reply.Put(), nullptr))) return {};
  return reply;
}

ComPtr<IBaseData> Decode(GroupPacket kind, const QByteArray& bytes) {
  ComPtr<IProtocolParseBase> packet;
  EXPECT_EQ(GroupPackets::Create(kind, packet.Put()), S_OK);
  return DecodeWith(packet.get(), bytes);
}

ComPtr<IBaseData> DecodeNotice(WORD command, const QByteArray& bytes) {
  ComPtr<IProtocolParseBase> packet;
  EXPECT_EQ(GroupPackets::CreateNoticeDecoder(command, packet.Put()), S_OK);
  return DecodeWith(packet.get(), bytes);
}

// The literals at the call sites are split one field per line and joined by the compiler, so the
// layout of a body can be read from the source.
QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }

DWORD Dword(IBaseData* data, const char16_t* key) {
  // Starts from a value no test expects, so a read that stores nothing shows up as a mismatch and
  // cannot pass for 0.
  DWORD v = 0xDEADBEEF;
  (void)data->GetDword(key, &v);
  return v;
}

// The status is dropped, so a read that stores nothing looks like empty text; use Has to check
// that a key is present.
QString Str(IBaseData* data, const char16_t* key) {
  QString text;
  (void)BaseData::GetStr(data, key, text);
  return text;
}

bool Has(IBaseData* data, const char16_t* key) {
  BYTE type = 0;
  // A key counts as present only if the type lookup succeeds and reports a nonzero type; either
  // one failing means absent.
  return SUCCEEDED(data->GetType(key, &type)) && type != 0;
}

TEST(GroupPackets, ModifyGroupInfoRequestIsWrittenInListOrder) {
  const ComPtr<IBaseData> request = NewData();
  (void)request->SetDword(u"dwGroupFace", 3);
  (void)request->SetDword(u"dwGroupOption", 0x0102);
  (void)request->SetDword(u"dwGroupFlag", 0);
  (void)request->SetDword(u"dwGroupFlagMask", 0);
  (void)request->SetDword(u"dwGroupClass", 7);
  (void)request->SetStr(u"strGroupName", u"股");
  (void)request->SetStr(u"strGroupJianjie", u"");
  (void)request->SetStr(u"strGroupGonggao", u"A");
  // Dwords go out high byte first, so 0x0102 becomes 00000102. Strings are UTF-8 with a closing
  // zero: the one-character name is e882a1 then 00, and the empty strGroupJianjie is still
  // written, as a lone 00.
  EXPECT_EQ(Encode(GroupPacket::ModifyGroupInfo, request.get()), Hex("00000003"
                                                                     "00000102"
                                                                     "00000000"
                                                                     "00000000"
                                                                     "00000007"
                                                                     "e882a100"
                                                                     "00"
                                                                     "4100"));

  // Without the notice board the request cannot be encoded.
  (void)request->Remove(u"strGroupGonggao", 0);
  EXPECT_EQ(Encode(GroupPacket::ModifyGroupInfo, request.get()), std::nullopt);
  // A word where the list wants a dword does not match either.
  (void)request->SetStr(u"strGroupGonggao", u"A");
  (void)request->Remove(u"dwGroupClass", 0);
  (void)request->SetWord(u"dwGroupClass", 7);
  // The notice board was put back first, so the type of dwGroupClass is the only remaining
  // difference from the request that encoded above. The value is still 7; the stored type alone
  // makes the encoding fail.
  EXPECT_EQ(Encode(GroupPacket::ModifyGroupInfo, request.get()), std::nullopt);
}

TEST(GroupPackets, ArrayRequestsCarryTwoByteCounts) {
  const ComPtr<IBaseData> members = NewData();
  (void)members->SetByte(u"cGroupMemOpTyp", 2);
  (void)members->SetStr(u"strGroupMemMsg", u"");
  (void)members->SetArray(u"arrayGroupMemIDList", Dwords({10001, 0x01020304}).get());
  // The count 0002 is the number of elements, not bytes, and the elements follow directly as
  // dwords: 10001 is 0x2711. The empty message before it still takes its one zero byte.
  EXPECT_EQ(Encode(GroupPacket::GroupMembers, members.get()), Hex("02"
                                                                  "00"
                                                                  "0002"
                                                                  "00002711"
                                                                  "01020304"));

  const ComPtr<IBaseData> admin = NewData();
  (void)admin->SetByte(u"cGroupAdmOpTyp", 1);
  (void)admin->SetArray(u"arrayGroupAdmIDList", Dwords({30003}).get());
  EXPECT_EQ(Encode(GroupPacket::SetGroupAdmin, admin.get()), Hex("01"
                                                                 "0001"
                                                                 "00007533"));

  const ComPtr<IBaseData> search = NewData();
  ComPtr<IBaseArray> keys;
  ASSERT_TRUE(BaseData::CreateArray(keys.Put()));
  (void)keys->AddStr(u"ab");
  (void)keys->AddStr(u"\U0001F600");  // outside the basic plane: four UTF-8 bytes
  (void)search->SetWord(u"wWantedNum", 20);
  (void)search->SetDword(u"dwGroupClass", 1);
  (void)search->SetArray(u"arrKeys", keys.get());
  // The word 20 takes two bytes (0014) where the dword after it takes four. Strings in an array
  // have no length prefix; each ends at its own zero byte, so the count 0002 is followed by 616200
  // and f09f988000.
  EXPECT_EQ(Encode(GroupPacket::SearchGroups, search.get()), Hex("0014"
                                                                 "00000001"
                                                                 "0002"
                                                                 "616200"
                                                                 "f09f988000"));

  // Requests with an empty body write nothing.
  EXPECT_EQ(Encode(GroupPacket::GetGroupInfo, NewData().get()), QByteArray());
}

TEST(GroupPackets, GetGroupInfoReplyDecodesItsMemberList) {
  // The body is 79 bytes: a result code, a message, the group fields, a cookie with a two-byte
  // length, then a two-byte member count and 16 bytes for each member. Every field is present, so
  // cutting it at any point must leave some field or element short, which the prefix loop at the
  // end depends on. Even the first five bytes, a complete success code and empty message, are
  // refused, because the group fields must follow a success.
  const QByteArray body =
      Hex("00000000"
          "00"  // success, no message
          "00003039"
          "00000001"
          "00000002"
          "00000007"
          "00000003"
          "4700"  // "G"
          "00000004"
          "00000005"
          "00"
          "00"
          "00000006"
          "0002"
          "abcd"  // cookie
          "0002"  // two members
          "00002711"
          "00000002"
          "00000000"
          "00000009"
          "00002712"
          "00000001"
          "00000001"
          "00000000");
  const ComPtr<IBaseData> reply = Decode(GroupPacket::GetGroupInfo, body);
  ASSERT_TRUE(reply);
  EXPECT_EQ(Dword(reply.get(), u"dwGroupId"), 12345u);
  EXPECT_EQ(Dword(reply.get(), u"dwGroupInfoSeq"), 7u);
  EXPECT_EQ(Str(reply.get(), u"strGroupName"), u"G");
  ComPtr<IBaseArray> members;
  ASSERT_EQ(reply->GetArray(u"arrayGroupMemList", members.Put()), S_OK);
  UINT count = 0;
  (void)members->GetCount(&count);
  // Stops the test here on a wrong count, so the reads of the first member below do not run on a
  // missing element.
  ASSERT_EQ(count, 2u);
  ComPtr<IBaseData> first;
  ASSERT_EQ(members->GetData(0, first.Put()), S_OK);
  EXPECT_EQ(Dword(first.get(), u"dwGroupMemUin"), 10001u);
  EXPECT_EQ(Dword(first.get(), u"cGroupMemFlag"), 2u);  // a dword in this list
  // The fourth dword of the first member. Reading it correctly shows that the dwords before it
  // were taken at their full width.
  EXPECT_EQ(Dword(first.get(), u"dwGroupMemRoomId"), 9u);

  // Every prefix of the body is refused: decoders never read past their input.
  for (int length = 0; length < body.size(); ++length)
    EXPECT_FALSE(Decode(GroupPacket::GetGroupInfo, body.left(length))) << length;
}

TEST(GroupPackets, FailureRepliesEndAfterTheMessageOnlyWhereTheListStops) {
  // Seven bytes: a nonzero result code and a message, with nothing after them.
  const QByteArray failure =
      Hex("00010004"
          "6e6f00");  // 0x10004, "no"
  struct Case {
    GroupPacket kind;
    bool decodes;
  };
  // Kinds marked true stop reading after the message when the code is nonzero, so the seven bytes
  // are a whole reply. For those marked false the list goes on regardless of the code, so the
  // input runs out and no reply is returned.
  const Case cases[] = {
      {GroupPacket::GetGroupInfo, true},  {GroupPacket::GetRoomList, true},      {GroupPacket::AdmAddRoom, true},
      {GroupPacket::UpDownMic, true},     {GroupPacket::ModifyGroupInfo, true},  // the result reply
      {GroupPacket::QuestionCount, true}, {GroupPacket::GetPopularGroups, true}, {GroupPacket::GetGroupInfoSeq, false},
      {GroupPacket::AdmCtrlMic, false},   {GroupPacket::DiscussCreate, false},
  };
  for (const Case& c : cases) {
    const ComPtr<IBaseData> reply = Decode(c.kind, failure);
    EXPECT_EQ(bool(reply), c.decodes) << int(c.kind);
    if (reply) {
      EXPECT_EQ(Str(reply.get(), u"strRetMsg"), u"no");
    }
  }
}

TEST(GroupPackets, GuardsReadOptionalFields) {
  // Member operation notice without the trailing group name.
  ComPtr<IBaseData> notice = DecodeNotice(0xFF07, Hex("01"
                                                      "00002711"
                                                      "02"
                                                      "00007533"));
  ASSERT_TRUE(notice);
  // The ten bytes end right after the second Uin. The missing name is not an error; its key is
  // simply left unset, and callers must check for it.
  EXPECT_FALSE(Has(notice.get(), u"strGroupNameEx"));
  notice = DecodeNotice(0xFF07, Hex("01"
                                    "00002711"
                                    "02"
                                    "00007533"
                                    "4e00"));
  ASSERT_TRUE(notice);
  EXPECT_EQ(Str(notice.get(), u"strGroupNameEx"), u"N");

  // 0xFF0D: the operation chooses the Uin that follows; 5 chooses none.
  struct Case {
    const char* hex;
    const char16_t* uinKey;
  };
  // The second byte is the operation: 1 and 4 are followed by dwAdminUin, 3 by dwJoinMemUin, and 5
  // goes straight to the text. 00000064 is 100.
  const Case cases[] = {{"01"
                         "01"
                         "00000064"
                         "7800",
                         u"dwAdminUin"},
                        {"01"
                         "04"
                         "00000064"
                         "7800",
                         u"dwAdminUin"},
                        {"01"
                         "03"
                         "00000064"
                         "7800",
                         u"dwJoinMemUin"},
                        {"01"
                         "05"
                         "7800",
                         nullptr}};
  for (const Case& c : cases) {
    const ComPtr<IBaseData> choice = DecodeNotice(0xFF0D, Hex(c.hex));
    ASSERT_TRUE(choice) << c.hex;
    // The text comes after the optional Uin, so it reads as "x" only if the decoder consumed
    // exactly the right number of bytes before it.
    EXPECT_EQ(Str(choice.get(), u"strExtMsg"), u"x");
    if (c.uinKey) {
      EXPECT_EQ(Dword(choice.get(), c.uinKey), 100u);
    }
    // The two bools add up as ints, so this also rules out both keys being set at once: the sum
    // must be 1 for a chosen Uin and 0 for operation 5.
    EXPECT_EQ(Has(choice.get(), u"dwAdminUin") + Has(choice.get(), u"dwJoinMemUin"), c.uinKey ? 1 : 0);
  }

  // A zero count leaves the guarded array off the wire.
  const ComPtr<IBaseData> counts = Decode(GroupPacket::QuestionCount, Hex("00000000"
                                                                          "00"
                                                                          "01"
                                                                          "00000000"
                                                                          "02"
                                                                          "00000001"
                                                                          "0001"
                                                                          "00000009"
                                                                          "00000003"));
  ASSERT_TRUE(counts);
  // The first total is 0 and the next byte is already the 02 of the second part, with no array
  // count between them. The second total is 1, so a count of 0001 and one element of two dwords
  // follow it.
  EXPECT_FALSE(Has(counts.get(), u"arrayUserGroupList"));
  EXPECT_TRUE(Has(counts.get(), u"arrayAdmGroupList"));

  // The popular groups' count is the only four-byte count.
  const ComPtr<IBaseData> popular = Decode(GroupPacket::GetPopularGroups, Hex("00000000"
                                                                              "00"
                                                                              "00000009"
                                                                              "00000001"
                                                                              "00003039"));
  ASSERT_TRUE(popular);
  EXPECT_TRUE(Has(popular.get(), u"arrRetW"));
  // With a two-byte count the decoder takes 0001 and the first half of 00003039 together as the
  // count 0x00010000, that is 65536 elements, and only two bytes are left, so the body is refused.
  EXPECT_FALSE(Decode(GroupPacket::GetPopularGroups, Hex("00000000"
                                                         "00"
                                                         "00000009"
                                                         "0001"
                                                         "00003039")));
}

TEST(GroupPackets, NoticeDecodersExistOnlyForNotices) {
  ComPtr<IProtocolParseBase> packet;
  // 0xFF0C lies between 0xFF0B and 0xFF0D, which both have decoders, so commands are matched one
  // by one and not by range.
  EXPECT_EQ(GroupPackets::CreateNoticeDecoder(0xFF0C, packet.Put()), E_INVALIDARG);
  EXPECT_EQ(GroupPackets::CreateNoticeDecoder(0xFF44, packet.Put()), S_OK);
  // The request side of 0xFF0B is never sent: it writes nothing.
  ASSERT_EQ(GroupPackets::CreateNoticeDecoder(0xFF0B, packet.Put()), S_OK);
  ComPtr<IBuffer> body;
  ASSERT_EQ(packet->Encode(NewData().get(), body.Put()), S_OK);
  // Starts at 1 so that a GetSize that stores nothing cannot pass for an empty body.
  DWORD size = 1;
  ASSERT_EQ(body->GetSize(&size), S_OK);
  EXPECT_EQ(size, 0u);
}

}  // namespace
