// The contact-information manager against the fake service: basic information, the paged
// all-buddy download with its time stamp, the rich-information fetch relayed by cookies,
// the upload of the own fields, refusals and time-outs.
#include <gtest/gtest.h>

#include "info_fixture.h"
#include "interfaces/storage_registry.h"
#include "kernel/contacts/contact_field_schema.h"
#include "testing/event_loop.h"
#include "testing/login/service_replies.h"

using namespace info_test;
namespace fake = testing_login;

namespace {

// Plays the contact-information manager against a fake service. A test calls the manager, takes
// the request that went out with m_service.next, often compares its body byte by byte, answers it,
// and lets waitFor run the event loop until the caller's sink holds an outcome. Effects are then
// read back from the manager's cache, the stored time stamp and the events the fixture records. A
// request has to be taken with next before it can be answered, and the sender must be started
// again after timeOutAll before more requests are made.
QByteArray BigEndian(DWORD v, int bytes) {
  QByteArray out;
  for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8) out.append(char((v >> shift) & 0xFF));
  return out;
}

class ContactInfoTest : public InfoTest {
 protected:
  void SetUp() override {
    InfoTest::SetUp();
    m_info = m_core->service<IContactInfoCore>();
    ASSERT_TRUE(m_info);
  }
  // The status is dropped on purpose: if nothing is returned the pointer stays null, and Str, Word
  // and Dword turn a null record into their "missing" values, so the comparison fails instead of
  // the test crashing.
  ComPtr<IBaseData> cached(DWORD uin) {
    ComPtr<IBaseData> data;
    (void)m_info->GetContactInfo(uin, 1, data.Put());
    return data;
  }
  // Gives 0 both for a value that was never written and for a registry that cannot be read. The
  // later checks for 600 and 700 prove that the path and names are right, which gives the checks
  // for 0 their meaning.
  DWORD storedTimeStamp() {
    ComPtr<IIMRegistryKey> key;
    DWORD stamp = 0;
    if (FAILED(m_core->service<IIMRegistry>()->RegisterDomain(BStr(u"AllBuddyInfo").get(), REG_FILE_TYPE_DB,
                                                              REG_SCOPE_CURRENTUSER, key.Put())) ||
        FAILED(key->GetDWord(BStr(u"Local_TimeStamp").get(), &stamp)))
      return 0;
    return stamp;
  }

  ComPtr<IContactInfoCore> m_info;
};

TEST_F(ContactInfoTest, BasicInformationOfStrangersIsMergedAndAnnounced) {
  fake::InfoWorld().buddies = {20001};
  // 99 is a value no request here hands out, so the check below shows that a refused call leaves
  // the output alone.
  DWORD cookie = 99;
  // Only buddies and the user himself: nothing to ask.
  EXPECT_EQ(m_info->RequestBasicInfo(Uins({20001, kSelf}).get(), nullptr, &cookie), E_INVALIDARG);
  EXPECT_EQ(cookie, 99u);
  const auto first = KeyedSink::Make();
  const auto second = KeyedSink::Make();
  // The list holds a buddy (20001) and 30002 twice. The body expected below is a count of 2, then
  // 0x7531 (30001) and 0x7532 (30002): the buddy is left out, the duplicate is sent once and the
  // order is ascending.
  ASSERT_EQ(m_info->RequestBasicInfo(Uins({30002, 20001, 30001, 30002}).get(), first.get(), &cookie), S_OK);
  EXPECT_EQ(cookie, 0u);
  ASSERT_EQ(m_info->RequestBasicInfo(Uins({30001}).get(), second.get(), &cookie), S_OK);
  // The refused call used up no number: the accepted ones get 0 and 1, and the sinks later receive
  // these same numbers as their key.
  EXPECT_EQ(cookie, 1u);
  // Both requests are taken before either is answered, so two are under way at once and each
  // answer must find its own sink.
  const auto* one = m_service.next(17, 0);
  const auto* two = m_service.next(17, 0);
  ASSERT_TRUE(one && two);
  EXPECT_EQ(one->body, QByteArray::fromHex("0002"
                                           "00007531"
                                           "00007532"));
  // 70000 does not fit the 16-bit wHeadIndex and marks a custom head, so 0 is stored for 30001,
  // while the 5 of 30002 is kept as it is.
  m_service.answer(*one,
                   fake::BasicInfoReply(0, {}, {{30001, 70000, 0, u"老王"_s, 1, 9}, {30002, 5, 2, u"Li"_s, 0, 3}}));
  // A non-zero result code inside a well-formed reply ends as Failed, unlike the FailureReply of
  // the later tests, which ends as ServerError.
  m_service.answer(*two, fake::BasicInfoReply(7, u"no"_s, {}));
  ASSERT_TRUE(waitFor(first) && waitFor(second));
  EXPECT_EQ(first->outcomes[0].code, CallbackResult::Success);
  EXPECT_EQ(first->outcomes[0].key, 0u);
  EXPECT_EQ(second->outcomes[0].code, CallbackResult::Failed);
  EXPECT_EQ(second->outcomes[0].key, 1u);
  const auto wang = cached(30001);
  EXPECT_EQ(Str(wang.get(), u"strName"), u"老王"_s);
  EXPECT_EQ(Word(wang.get(), u"wHeadIndex"), 0);  // a custom head
  BYTE gender = 0;
  EXPECT_EQ(wang->GetByte(u"cGender", &gender), S_OK);
  EXPECT_EQ(gender, 1);  // 0 on the wire
  EXPECT_EQ(Word(cached(30002).get(), u"wHeadIndex"), 5);
  // Only the presence of the event is checked, since merging 30002 may announce events as well.
  EXPECT_NE(std::find(m_events->events.begin(), m_events->events.end(), std::pair<LONG, DWORD>{1, 30001}),
            m_events->events.end());
  // A copy: changing it leaves the cache alone.
  wang->SetStr(u"strName", u"x");
  EXPECT_EQ(Str(cached(30001).get(), u"strName"), u"老王"_s);
}

TEST_F(ContactInfoTest, CancellingBasicInformationDropsOnlyTheCallersOwnSink) {
  const auto leaving = KeyedSink::Make();
  const auto staying = KeyedSink::Make();
  DWORD cookie = 0;
  ASSERT_EQ(m_info->RequestBasicInfo(Uins({30001}).get(), leaving.get(), &cookie), S_OK);
  ASSERT_EQ(m_info->RequestBasicInfo(Uins({30002}).get(), staying.get(), &cookie), S_OK);
  ASSERT_EQ(m_info->CancelBasicInfoRequests(leaving.get()), S_OK);
  // Checked before any answer is sent: cancelling does not itself call the sink that leaves, nor
  // the one that stays.
  EXPECT_TRUE(leaving->outcomes.empty());
  EXPECT_TRUE(staying->outcomes.empty());
  const auto* one = m_service.next(17, 0);
  const auto* two = m_service.next(17, 0);
  ASSERT_TRUE(one && two);
  m_service.answer(*one, fake::BasicInfoReply(0, {}, {{30001, 5, 0, u"A"_s, 1, 1}}));
  m_service.answer(*two, fake::BasicInfoReply(0, {}, {{30002, 5, 0, u"B"_s, 1, 1}}));
  ASSERT_TRUE(waitFor(staying));
  EXPECT_EQ(staying->outcomes[0].code, CallbackResult::Success);
  // The name found in the cache below proves that the first answer was handled, so the silence of
  // this sink is due to the cancelling and not to an answer still on its way.
  EXPECT_TRUE(leaving->outcomes.empty());
  EXPECT_EQ(Str(cached(30001).get(), u"strName"), u"A"_s);  // the request itself went on
}

TEST_F(ContactInfoTest, AllBuddyPagesFollowTheCookieAndTheTimeStampMovesOnlyAtTheEnd) {
  const auto first = ResultSink::Make();
  const auto second = ResultSink::Make();
  ASSERT_EQ(m_info->RequestAllBuddyInfo(0, first.get()), S_OK);
  // A second call during a running download sends nothing of its own. S_FALSE means it joined, and
  // its sink gets the same outcome as the first.
  EXPECT_EQ(m_info->RequestAllBuddyInfo(0, second.get()), S_FALSE);
  const auto* page1 = m_service.next(17, 1);
  ASSERT_NE(page1, nullptr);
  // Four bytes of time stamp, two zero bytes, then the length of the cookie. The first page has no
  // cookie, so the length is 0; the second ends in 02 and "ck".
  EXPECT_EQ(page1->body, QByteArray::fromHex("00000000"
                                             "0000"
                                             "00"));
  m_service.answer(*page1,
                   fake::AllBuddyInfoReply(500, 1, "ck", {{20001, 1, 2, u"a"_s, 0, 1}, {20002, 2, 1, u"b"_s, 0, 1}}));
  const auto* page2 = m_service.next(17, 1);
  ASSERT_NE(page2, nullptr);
  EXPECT_EQ(page2->body, QByteArray::fromHex("00000000"
                                             "0000"
                                             "02") +
                             "ck");
  // Page one brought the stamp 500, but the download is not finished, so nothing may be stored
  // yet.
  EXPECT_EQ(storedTimeStamp(), 0u);
  // A later page that fails keeps the old time stamp, so the next download asks again.
  m_core->timeOutAll();
  ASSERT_TRUE(waitFor(first) && waitFor(second));
  EXPECT_EQ(first->outcomes[0].code, CallbackResult::TimeOut);
  EXPECT_EQ(second->outcomes[0].code, CallbackResult::TimeOut);
  EXPECT_EQ(storedTimeStamp(), 0u);
  // The contacts of a page that did arrive stay in the cache even though the download as a whole
  // timed out.
  EXPECT_EQ(Str(cached(20002).get(), u"strName"), u"b"_s);

  // timeOutAll stopped the sender, so without this restart the next request would not reach the
  // fake server.
  ASSERT_TRUE(m_core->startSender(m_server.port()));
  const auto third = ResultSink::Make();
  ASSERT_EQ(m_info->RequestAllBuddyInfo(0, third.get()), S_OK);
  const auto* again = m_service.next(17, 1);
  ASSERT_NE(again, nullptr);
  // This page has no contacts but does have a cookie. The cookie alone decides whether another
  // page is asked for.
  m_service.answer(*again, fake::AllBuddyInfoReply(600, 1, "c2", {}));
  m_service.answer(*m_service.next(17, 1), fake::AllBuddyInfoReply(610, 1, {}, {{20003, 1, 1, u"c"_s, 0, 1}}));
  ASSERT_TRUE(waitFor(third));
  EXPECT_EQ(third->outcomes[0].code, CallbackResult::Success);
  // The stamp kept is the one of the first page (600), not that of the last page (610).
  EXPECT_EQ(storedTimeStamp(), 600u);

  const auto unchanged = ResultSink::Make();
  ASSERT_EQ(m_info->RequestAllBuddyInfo(0, unchanged.get()), S_OK);
  const auto* next = m_service.next(17, 1);
  ASSERT_NE(next, nullptr);
  // The stored stamp opens the next request, which is how the service can tell what this user
  // already has.
  EXPECT_EQ(next->body.left(4), BigEndian(600, 4));
  m_service.answer(*next, fake::AllBuddyInfoReply(700, 0, {}, {}));
  ASSERT_TRUE(waitFor(unchanged));
  EXPECT_EQ(unchanged->outcomes[0].code, CallbackResult::Success);
  // An answer without contacts still moves the stamp, here from 600 to 700.
  EXPECT_EQ(storedTimeStamp(), 700u);

  const auto refused = ResultSink::Make();
  ASSERT_EQ(m_info->RequestAllBuddyInfo(0, refused.get()), S_OK);
  m_service.answer(*m_service.next(17, 1), fake::FailureReply(3, u"later"_s));
  ASSERT_TRUE(waitFor(refused));
  EXPECT_EQ(refused->outcomes[0].code, CallbackResult::ServerError);
  EXPECT_EQ(Str(refused->outcomes[0].data.get(), u"@CallbackResult_strFailPrompt"), u"later"_s);
}

TEST_F(ContactInfoTest, RichFetchFollowsCookiesUpToEightPacketsThenFails) {
  // The ids are looked up in the schema, so the replies built here stay in step with the manager
  // when the schema changes.
  const WORD nameId = ContactFieldSchema::GetFieldId(u"strName"_s);
  const WORD cityId = ContactFieldSchema::GetFieldId(u"dwCity"_s);
  ASSERT_NE(nameId, 0);
  const auto first = KeyedSink::Make();
  const auto second = KeyedSink::Make();
  ASSERT_EQ(m_info->UpdateRichInfo(30001, first.get()), S_OK);
  ASSERT_EQ(m_info->UpdateRichInfo(30001, second.get()), S_OK);  // joins
  const auto* request = m_service.next(17, 10);
  ASSERT_NE(request, nullptr);
  // The contact asked for travels in the packet header, not in the body.
  EXPECT_EQ(request->header.toUin, 30001u);
  // Text arrives as UTF-8 with a closing zero byte, which must not end up in the stored name.
  m_service.answer(*request, fake::RichFetchReply("k1", {{nameId, 5, QByteArray("张三", -1) + '\0'}}));
  const auto* follow = m_service.next(17, 10);
  ASSERT_NE(follow, nullptr);
  // Two bytes for the length of the cookie, the cookie "k1", then a zero count of field ids: a
  // follow-up relies on the cookie and does not repeat the ids.
  EXPECT_EQ(follow->body, QByteArray::fromHex("0002") + "k1" + QByteArray(1, '\0'));  // no ids
  m_service.answer(*follow, fake::RichFetchReply({}, {{cityId, 2, BigEndian(310000, 4)}}));
  ASSERT_TRUE(waitFor(first) && waitFor(second));
  EXPECT_EQ(first->outcomes[0].code, CallbackResult::Success);
  EXPECT_EQ(second->outcomes[0].key, 30001u);
  EXPECT_EQ(Str(cached(30001).get(), u"strName"), u"张三"_s);
  EXPECT_EQ(Dword(cached(30001).get(), u"dwCity"), 310000u);
  // Two callers but only two packets, the first request and its follow-up, so the second caller
  // caused no traffic.
  EXPECT_EQ(m_service.count(17, 10), 2);

  // A server that never stops relaying: eight packets, then the fetch fails.
  const auto endless = KeyedSink::Make();
  ASSERT_EQ(m_info->UpdateRichInfo(30002, endless.get()), S_OK);
  // The first request counts as one of the eight. The answer to the eighth still carries a cookie,
  // and that is what ends the fetch.
  for (int packet = 0; packet < 8; ++packet) {
    const auto* r = m_service.next(17, 10);
    ASSERT_NE(r, nullptr) << packet;
    // The explicit length 2 keeps the closing zero byte, which a plain literal would lose.
    m_service.answer(*r, fake::RichFetchReply("more", {{nameId, 5, QByteArray("x\0", 2)}}));
  }
  ASSERT_TRUE(waitFor(endless));
  EXPECT_EQ(endless->outcomes[0].code, CallbackResult::Failed);
  EXPECT_EQ(Str(endless->outcomes[0].data.get(), u"@CallbackResult_strFailPrompt"), u"接力失败！"_s);
  // Two packets from the first contact plus eight from this one make 10, so no ninth was sent.
  EXPECT_EQ(m_service.count(17, 10), 10);

  // After the failure the contact can be fetched again; a refusal and a time-out end it.
  const auto refused = KeyedSink::Make();
  ASSERT_EQ(m_info->UpdateRichInfo(30002, refused.get()), S_OK);
  m_service.answer(*m_service.next(17, 10), fake::FailureReply(4, u"no"_s));
  ASSERT_TRUE(waitFor(refused));
  EXPECT_EQ(refused->outcomes[0].code, CallbackResult::ServerError);
  const auto silent = KeyedSink::Make();
  ASSERT_EQ(m_info->UpdateRichInfo(30003, silent.get()), S_OK);
  ASSERT_NE(m_service.next(17, 10), nullptr);
  // Placed last because it stops the sender for the rest of the test.
  m_core->timeOutAll();
  ASSERT_TRUE(waitFor(silent));
  EXPECT_EQ(silent->outcomes[0].code, CallbackResult::TimeOut);
}

TEST_F(ContactInfoTest, UploadSendsOnlyChangesWithTheWholeBirthdayAndStoresTheAnswer) {
  ComPtr<IContactInfoMgr> mgr;
  ASSERT_EQ(m_info.As(mgr), S_OK);
  ComPtr<IBaseData> own;
  // Unlike GetContactInfo this hands out the live record, so the fields set below become the
  // stored state that uploads are compared with.
  ASSERT_EQ(mgr->GetOrCreateInfo(kSelf, own.Put()), S_OK);
  own->SetStr(u"strName", u"me");
  own->SetWord(u"wBirthYear", 1980);
  own->SetByte(u"cBirthMonth", 5);
  own->SetByte(u"cBirthDay", 1);

  ComPtr<IBaseData> same;
  ASSERT_TRUE(BaseData::CreateData(same.Put()));
  same->SetStr(u"strName", u"me");
  EXPECT_EQ(m_info->UploadSelfRichInfo(same.get(), nullptr), S_FALSE);

  ComPtr<IBaseData> partial;
  ASSERT_TRUE(BaseData::CreateData(partial.Put()));
  partial->SetWord(u"wBirthYear", 1990);  // without month and day
  EXPECT_EQ(m_info->UploadSelfRichInfo(partial.get(), nullptr), S_FALSE);
  EXPECT_EQ(partial->IsType(u"wBirthYear", 0), S_OK);  // removed from the caller's data

  ComPtr<IBaseData> change;
  ASSERT_TRUE(BaseData::CreateData(change.Put()));
  // Name, year and month equal the stored ones and only the day moves from 1 to 2. The name is
  // therefore left out, yet the birthday goes out whole.
  change->SetStr(u"strName", u"me");
  change->SetWord(u"wBirthYear", 1980);
  change->SetByte(u"cBirthMonth", 5);
  change->SetByte(u"cBirthDay", 2);
  const auto sink = ResultSink::Make();
  const auto joined = ResultSink::Make();
  ASSERT_EQ(m_info->UploadSelfRichInfo(change.get(), sink.get()), S_OK);
  // S_FALSE here means joining the running upload, and the sink is called later. Above, the same
  // code meant there was nothing to send.
  EXPECT_EQ(m_info->UploadSelfRichInfo(change.get(), joined.get()), S_FALSE);
  const auto* request = m_service.next(17, 9);
  ASSERT_NE(request, nullptr);
  // One field: the birthday as seconds since 1970.
  const WORD birthId = ContactFieldSchema::GetFieldId(u"qwBirth"_s);
  // One field: a count of 1, the field id, the type 3, the length 8 and then the value.
  QByteArray expected = QByteArray(1, '\x01') + BigEndian(birthId, 2) + char(3) + BigEndian(8, 2);
  const INT64 seconds = BirthDateToSeconds(1980, 5, 2);
  // BigEndian takes a 32-bit value, so the 64-bit seconds are written as two halves, the high one
  // first.
  expected += BigEndian(DWORD(UINT64(seconds) >> 32), 4) + BigEndian(DWORD(seconds), 4);
  EXPECT_EQ(request->body, expected);
  // Cleared so that the exact comparison below proves that a whole upload announces a single
  // event.
  m_events->events.clear();
  m_service.answer(*request, fake::RichUploadReply(77));
  ASSERT_TRUE(waitFor(sink) && waitFor(joined));
  EXPECT_EQ(sink->outcomes[0].code, CallbackResult::Success);
  EXPECT_EQ(joined->outcomes[0].code, CallbackResult::Success);
  const auto stored = cached(kSelf);
  EXPECT_EQ(Dword(stored.get(), u"dwVersion"), 77u);
  BYTE day = 0;
  EXPECT_EQ(stored->GetByte(u"cBirthDay", &day), S_OK);
  EXPECT_EQ(day, 2);
  EXPECT_EQ(m_events->events, (std::vector<std::pair<LONG, DWORD>>{{1, kSelf}}));

  // The birthday now equals the stored one, so the name is the only change left. As the upload is
  // refused, the cache must go on holding "me".
  change->SetStr(u"strName", u"new");
  const auto refused = ResultSink::Make();
  ASSERT_EQ(m_info->UploadSelfRichInfo(change.get(), refused.get()), S_OK);
  m_service.answer(*m_service.next(17, 9), fake::FailureReply(6, u"bad"_s));
  ASSERT_TRUE(waitFor(refused));
  EXPECT_EQ(refused->outcomes[0].code, CallbackResult::ServerError);
  EXPECT_EQ(Dword(refused->outcomes[0].data.get(), u"@CallbackResult_dwRetCode"), 6u);
  EXPECT_EQ(Str(cached(kSelf).get(), u"strName"), u"me"_s);
}

TEST_F(ContactInfoTest, InformationPushOfTypeOneFetchesTheOwnInformation) {
  const auto push = pushSink<IContactInfoCore>();
  ASSERT_TRUE(push);
  // The sub-command is known but the type is 2, so the push is accepted and nothing is fetched.
  EXPECT_EQ(deliver(push.get(), 0xFF17, fake::InfoPush(2, 1)), S_OK);
  // The same body that works in the next line fails here, so it is the sub-command that is
  // refused.
  EXPECT_EQ(deliver(push.get(), 0xFF18, fake::InfoPush(1, 1)), E_FAIL);
  EXPECT_EQ(deliver(push.get(), 0xFF17, fake::InfoPush(1, 1)), S_OK);
  const auto* request = m_service.next(17, 10);
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(request->header.toUin, kSelf);
  // One request in total, so the two pushes before added none.
  EXPECT_EQ(m_service.count(17, 10), 1);
}

}  // namespace
