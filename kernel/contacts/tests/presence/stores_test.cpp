// The recent contacts, the clean-up between managers, the field schema and the CFA codec.
#include <gtest/gtest.h>

#include "core/peer_lookups.h"
#include "kernel/contacts/cfa_codec.h"
#include "kernel/contacts/contact_field_schema.h"
#include "kernel/contacts/contact_order.h"
#include "presence/presence_util.h"
#include "presence_core.h"

using namespace presence_test;

namespace {

// Sink that keeps what it hears, in the order of the calls, so a test can compare both the content
// and the sequence of notifications.
class RecentEvents final : public ComObject<RecentEvents, SingleThreadCount, IRecentCommEvent> {
 public:
  HRESULT OnRecentChanged(DWORD key, BYTE kind) override {
    changed.push_back({key, kind});
    return S_OK;
  }
  HRESULT OnRecentCleared() override {
    ++cleared;
    return S_OK;
  }
  std::vector<std::pair<DWORD, BYTE>> changed;
  int cleared = 0;

 private:
  ~RecentEvents() = default;
};

// The keys of one kind in the order the manager returns them. A failed call is reported through
// EXPECT_EQ, so the test goes on and shows its later checks too.
std::vector<DWORD> Keys(IRecentCommMgr* recent, BYTE kind) {
  ComPtr<IBaseArray> keys;
  EXPECT_EQ(recent->GetRecentKeys(kind, keys.Put()), S_OK);
  return presence::DwordsOf(keys.get());
}

// Fills the list to exactly 200 entries, adds one more to force an entry out, then opens the same
// folder again to see what was stored.
TEST(RecentContacts, CappedAtTwoHundredAndKeptAcrossARestart) {
  QTemporaryDir folder;
  {
    // This core lives only inside the block, so it is gone before the second one opens the same
    // folder.
    PresenceCore core(kSelfUin, folder.path());
    ASSERT_TRUE(core.ready());
    const auto recent = core.service<IRecentCommMgr>();
    auto events = RecentEvents::Make();
    core.registerSink(uuidof<IRecentCommEvent>(), events.get());
    // Contacts get times 1001 to 1150.
    for (DWORD i = 1; i <= 150; ++i) ASSERT_EQ(recent->AddRecent(i, RecentKind::kContact, 1000 + i), S_OK);
    // Groups 501 to 550 get times 901 to 950, so each group is older than each contact, and 150 +
    // 50 fills the list.
    for (DWORD i = 1; i <= 50; ++i) ASSERT_EQ(recent->AddRecent(500 + i, RecentKind::kGroup, 900 + i), S_OK);
    ASSERT_EQ(recent->AddRecent(7, RecentKind::kContact, 5000), S_OK);  // moves to the end
    EXPECT_EQ(Keys(recent.get(), RecentKind::kContact).back(), 7u);
    // Adding a known key again makes no second entry: there are still 150 contacts and nothing had
    // to go.
    EXPECT_EQ(Keys(recent.get(), RecentKind::kContact).size(), 150u);
    // Forget the notifications of the filling, so the comparison below sees only those of the next
    // call.
    events->changed.clear();
    ASSERT_EQ(recent->AddRecent(9999, RecentKind::kDiscussion, 6000), S_OK);
    // The oldest of the kinds' oldest entries (group 501, time 901) went.
    EXPECT_EQ(events->changed, (std::vector<std::pair<DWORD, BYTE>>{{9999, 3}, {501, 2}}));
    EXPECT_EQ(Keys(recent.get(), RecentKind::kGroup).size(), 49u);
    // Starts at 1 so that the 0 checked below must have been written by the failed lookup.
    DWORD time = 1;
    EXPECT_EQ(recent->GetRecentTime(501, RecentKind::kGroup, &time), E_NOTFOUND);
    EXPECT_EQ(time, 0u);
    EXPECT_EQ(recent->RemoveRecent(12345, RecentKind::kContact), E_NOTFOUND);
  }
  PresenceCore restarted(kSelfUin, folder.path());
  ASSERT_TRUE(restarted.ready());
  const auto recent = restarted.service<IRecentCommMgr>();
  EXPECT_EQ(Keys(recent.get(), RecentKind::kDiscussion), std::vector<DWORD>{9999});
  DWORD time = 0;
  // The later time, 5000, was stored, not the 1007 of the first call.
  ASSERT_EQ(recent->GetRecentTime(7, RecentKind::kContact, &time), S_OK);
  EXPECT_EQ(time, 5000u);
  // A kind without entries is no error: Keys expects S_OK and gets an empty list.
  EXPECT_TRUE(Keys(recent.get(), 42).empty());
  ASSERT_EQ(recent->ClearRecent(), S_OK);
  EXPECT_TRUE(Keys(recent.get(), RecentKind::kContact).empty());
}

// Puts one entry of each kind in the list and then calls the clean-up object's sink methods
// directly, so no real relation, group or discussion has to exist.
TEST(CrossModule, LostBuddiesGroupsAndDiscussionsLeaveTheRecentList) {
  PresenceCore core;
  ASSERT_TRUE(core.ready());
  const auto recent = core.service<IRecentCommMgr>();
  const auto logic = core.service<ICrossModuleLogic>();
  ASSERT_TRUE(recent && logic);
  ASSERT_EQ(recent->AddRecent(11, RecentKind::kContact, 1), S_OK);
  ASSERT_EQ(recent->AddRecent(12, RecentKind::kGroup, 1), S_OK);
  ASSERT_EQ(recent->AddRecent(13, RecentKind::kDiscussion, 1), S_OK);
  ComPtr<IContactRelationEvt> relations;
  ComPtr<IGroupEventSink> groups;
  ComPtr<IDiscussEventSink> discussions;
  ASSERT_EQ(logic.As(relations), S_OK);
  ASSERT_EQ(logic.As(groups), S_OK);
  ASSERT_EQ(logic.As(discussions), S_OK);

  // The values 0, 1 leave the contact in the list; 1, 0 in the second call take it out.
  EXPECT_EQ(relations->OnRelationChanged(11, 0, 1), S_OK);
  EXPECT_EQ(Keys(recent.get(), RecentKind::kContact).size(), 1u);
  EXPECT_EQ(relations->OnRelationChanged(11, 1, 0), S_OK);
  EXPECT_TRUE(Keys(recent.get(), RecentKind::kContact).empty());
  // Group event 1 is answered with S_FALSE as not handled, event 2 with S_OK.
  EXPECT_EQ(groups->OnGroupEvent(1, 12, 0), S_FALSE);
  EXPECT_EQ(groups->OnGroupEvent(2, 12, 0), S_OK);
  EXPECT_EQ(discussions->OnDiscussEvent(104, 13, nullptr), S_OK);
  EXPECT_TRUE(Keys(recent.get(), RecentKind::kGroup).empty());
  EXPECT_TRUE(Keys(recent.get(), RecentKind::kDiscussion).empty());
}

TEST(FieldSchema, TableAndCoding) {
  EXPECT_EQ(ContactFieldSchema::GetFieldId(u"dwStkIndex"_s), 1541);
  EXPECT_TRUE(ContactFieldSchema::IsUploadForbidden(u"dwStkIndex"_s));
  // Id 262 has no type in the table; decoding it further down fails for that reason.
  EXPECT_EQ(ContactFieldSchema::GetFieldType(262), ContactFieldType::kNone);
  ComPtr<IBaseArray> ids;
  ASSERT_TRUE(ContactFieldSchema::GetAllFieldIds(ids.Put()));
  ASSERT_EQ(BaseData::CountOf(ids.get()), 25u);
  WORD id = 0;
  ASSERT_EQ(ids->GetWord(0, &id), S_OK);
  EXPECT_EQ(id, 258);
  // With 25 ids, index 24 is the last one.
  ASSERT_EQ(ids->GetWord(24, &id), S_OK);
  EXPECT_EQ(id, 777);

  const auto data = presence::NewData();
  // Four different bytes, so a wrong byte order would show.
  data->SetDword(u"dwFace", 0x01020304);
  data->SetStr(u"strName", u"");
  BYTE type = 0;
  ComPtr<IBuffer> value;
  // The last argument decides here: with true the encoder refuses dwFace, with false it accepts
  // the same value.
  EXPECT_FALSE(EncodeContactField(data.get(), u"dwFace"_s, &id, &type, value.Put(), true));
  ASSERT_TRUE(EncodeContactField(data.get(), u"dwFace"_s, &id, &type, value.Put(), false));
  CBuffer bytes;
  bytes = value.get();
  EXPECT_EQ(bytes.ToByteArray(), QByteArray("\x01\x02\x03\x04", 4));
  EXPECT_EQ(type, ContactFieldType::kDword);
  // An empty text is still encoded, as its terminator alone: one zero byte.
  ASSERT_TRUE(EncodeContactField(data.get(), u"strName"_s, &id, &type, value.Put(), true));
  bytes = value.get();
  EXPECT_EQ(bytes.ToByteArray(), QByteArray("\0", 1));

  const auto received = presence::NewData();
  // The bytes of 7 with the lowest first, so reading only the first byte gives 7 as well.
  CBuffer four("\x07\x00\x00\x00", 4);
  EXPECT_TRUE(
      DecodeContactField(received.get(), 266, ContactFieldType::kByte, four.GetBuffer()));  // size error, first byte
  EXPECT_EQ(presence::ReadByte(received.get(), u"dwCity"), 7);
  EXPECT_FALSE(DecodeContactField(received.get(), 266, 4, four.GetBuffer()));
  EXPECT_FALSE(DecodeContactField(received.get(), 262, ContactFieldType::kDword, four.GetBuffer()));
  // Too many bytes were tolerated above, but one byte cannot fill a DWORD and is refused.
  CBuffer short2("\x01", 1);
  EXPECT_FALSE(DecodeContactField(received.get(), 266, ContactFieldType::kDword, short2.GetBuffer()));
}

TEST(FieldSchema, BirthAndGenderForms) {
  // Seconds counted from 1 January 1970: one day later is 24 * 60 * 60 = 86400.
  EXPECT_EQ(BirthDateToSeconds(1970, 1, 2), 86400);
  // Earlier dates are negative, so the value has to stay signed.
  EXPECT_LT(BirthDateToSeconds(1969, 12, 31), 0);
  const auto data = presence::NewData();
  data->SetWord(u"wBirthYear", 1970);
  data->SetByte(u"cBirthMonth", 1);
  data->SetByte(u"cBirthDay", 2);
  data->SetByte(u"cGender", 0);
  ASSERT_TRUE(ContactFieldsToWire(data.get()));
  INT64 birth = 0;
  EXPECT_EQ(data->GetInt64(u"qwBirth", &birth), S_OK);
  EXPECT_EQ(birth, 86400);
  EXPECT_EQ(presence::ReadDword(data.get(), u"dwGender"), 1u);

  // A year without month and day gives no birth date: the year stays as it is and the old qwBirth
  // of 5 is removed instead of being sent.
  const auto partial = presence::NewData();
  partial->SetWord(u"wBirthYear", 1980);
  partial->SetInt64(u"qwBirth", 5);
  ASSERT_TRUE(ContactFieldsToWire(partial.get()));
  EXPECT_TRUE(presence::HasType(partial.get(), u"wBirthYear", BVT_WORD));
  EXPECT_FALSE(presence::HasType(partial.get(), u"qwBirth", BVT_INT64));

  const auto wire = presence::NewData();
  // 0 is a real date here, 1 January 1970, and not a missing one.
  wire->SetInt64(u"qwBirth", 0);
  wire->SetDword(u"dwGender", 0);
  // 70000 does not fit in 16 bits, so this also shows that the face number keeps its full width.
  wire->SetDword(u"dwFace", 70000);
  ASSERT_TRUE(ContactFieldsFromWire(wire.get()));
  EXPECT_EQ(presence::ReadWord(wire.get(), u"wBirthYear"), 1970);
  EXPECT_EQ(presence::ReadByte(wire.get(), u"cBirthMonth"), 1);
  EXPECT_EQ(presence::ReadByte(wire.get(), u"cBirthDay"), 1);
  EXPECT_EQ(presence::ReadByte(wire.get(), u"cGender"), 1);
  EXPECT_EQ(presence::ReadDword(wire.get(), u"@dwFaceId"), 70000u);
}

TEST(CfaCodec, RequestAndReplyBodies) {
  ComPtr<IProtocolParseBase> codec;
  ASSERT_EQ(CPacketFieldCoder::Create<CCFAInfoCodec>(codec.Put()), S_OK);
  const auto request = presence::NewData();
  request->SetArray(u"arrdwUinList", presence::DwordArray({1000, 2000}).get());
  request->SetDword(u"__c_dwKey", 1000);
  ComPtr<IBuffer> body;
  ASSERT_EQ(codec->Encode(request.get(), body.Put()), S_OK);
  CBuffer bytes;
  bytes = body.get();
  // 0002 is the count, 000003e8 is 1000 and 000007d0 is 2000. The "__c_dwKey" value adds nothing
  // to the body.
  EXPECT_EQ(bytes.ToByteArray().toHex(), QByteArray("0002000003e8000007d0"));

  struct Case {
    QByteArray body;
    bool hasList;
  };
  // The first body has result 5 and a text and ends there. The second has result 0, an empty text,
  // a count of 1, the number 1000 and an empty code.
  const Case cases[] = {
      {QByteArray::fromHex("00000005") + "no" + '\0', false},
      {QByteArray::fromHex("00000000") + '\0' + QByteArray::fromHex("0001000003e8") + '\0', true},
  };
  for (const Case& c : cases) {
    CBuffer in(c.body.constData(), DWORD(c.body.size()));
    ComPtr<IBaseData> reply;
    // A refusal by the server still decodes with S_OK; only the absent list tells the two apart.
    ASSERT_EQ(codec->Decode(in.GetBuffer(), reply.Put(), nullptr), S_OK);
    const auto list = presence::ReadArray(reply.get(), u"arrDataList");
    EXPECT_EQ(bool(list), c.hasList);
    if (list) {
      EXPECT_EQ(presence::ReadStr(presence::ArrayItem(list.get(), 0).get(), u"bsCFACode"), QString());
    }
  }
  // Three bytes cannot hold the four-byte result at the start, so decoding must fail.
  CBuffer cut(QByteArray::fromHex("000000").constData(), 3);
  ComPtr<IBaseData> reply;
  EXPECT_NE(codec->Decode(cut.GetBuffer(), reply.Put(), nullptr), S_OK);
}

TEST(ContactOrder, ChineseCollationEmptyNamesLastTiesByUin) {
  struct Entry {
    QString name;
    DWORD uin;
  };
  // By code point 张 (U+5F20) would come before 阿 (U+963F), so uin 3 in front proves that Chinese
  // collation is used. The equal names follow as 2, 9 and the empty ones close as 1, 5.
  std::vector<Entry> entries = {{u""_s, 5}, {u"张三"_s, 9}, {u"阿明"_s, 3}, {u"张三"_s, 2}, {u""_s, 1}};
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return ContactUtil::NameLess(a.name, a.uin, b.name, b.uin); });
  std::vector<DWORD> order;
  for (const Entry& e : entries) order.push_back(e.uin);
  EXPECT_EQ(order, (std::vector<DWORD>{3, 2, 9, 1, 5}));
}

}  // namespace
