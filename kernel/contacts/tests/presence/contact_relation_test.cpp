// Buddy relations, folders and the folder of each contact against the fake service.
#include <gtest/gtest.h>

#include "interfaces/cs_receiver.h"
#include "port/bstr.h"
#include "presence/contact_relation_mgr.h"
#include "presence_core.h"

using namespace presence_test;
using testing_login::FakePresenceService;

namespace {

// One object that listens to both event interfaces and records the calls in order. Being reference
// counted, it has a private destructor and is released through its ComPtr.
class RelationEvents final
    : public ComObject<RelationEvents, SingleThreadCount, IContactRelationEvt, IIMBuddyNoticeEvent> {
 public:
  HRESULT OnRelationChanged(DWORD uin, DWORD oldType, DWORD newType) override {
    changes.push_back({uin, oldType, newType});
    return S_OK;
  }
  HRESULT OnBuddyNotice(BSTR uin, IBaseData* notice) override {
    // The uin text is turned into a QString and the record is held by a ComPtr, so both can be
    // examined after the callback has returned.
    notices.push_back({ToQString(uin), notice});
    return S_OK;
  }
  std::vector<std::tuple<DWORD, DWORD, DWORD>> changes;
  std::vector<std::pair<QString, ComPtr<IBaseData>>> notices;

 private:
  ~RelationEvents() = default;
};

// Fixture joining the three services that share a buddy's state: relations, folders, and the
// presentation that knows each contact's folder. Most tests change one of them and read the effect
// in another.
class RelationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_core.ready());
    m_relations = m_core.service<IIMContactRelationMgr>();
    m_folders = m_core.service<IContactFolderMgr>();
    m_presentation = m_core.service<IIMContactPresentationMgr>();
    ASSERT_TRUE(m_relations && m_folders && m_presentation);
    // The object is registered once for each interface. The cast picks the matching base, since
    // the two interface pointers of one object may differ.
    m_core.registerSink(uuidof<IContactRelationEvt>(), static_cast<IContactRelationEvt*>(m_events.get()));
    m_core.registerSink(uuidof<IIMBuddyNoticeEvent>(), static_cast<IIMBuddyNoticeEvent*>(m_events.get()));
  }
  // 99 comes back if the call writes nothing, so that case is not mistaken for a real relation
  // type.
  DWORD relation(DWORD uin) {
    DWORD type = 99;
    (void)m_relations->GetRelationType(uin, &type);
    return type;
  }
  // Returns 0 both for a contact without a record and for one without a folder, so a 0 does not
  // tell which it was.
  DWORD folderOf(DWORD uin) {
    ComPtr<IBaseData> record;
    if (FAILED(m_presentation->GetPresentation(uin, record.Put()))) return 0;
    DWORD folder = 0;
    (void)record->GetDword(u"dwFolderID", &folder);
    return folder;
  }
  // Hands a server push straight to the relation service's receiver, without the network. The
  // sender goes into the header record, and the return value is the receiver's own.
  HRESULT push(DWORD code, DWORD from, const QByteArray& body) {
    ComPtr<ICSReceiverSink> sink;
    if (FAILED(m_relations.As(sink))) return E_FAIL;
    ComPtr<IBaseData> header;
    (void)BaseData::CreateData(header.Put());
    header->SetDword(u"dwMsgFromUin", from);
    CBuffer buffer(body.constData(), DWORD(body.size()));
    return sink->OnReceive(code, header.get(), buffer.GetBuffer());
  }
  // Makes a record of DWORD fields. Fields of other types, such as the BYTE cOperationType, are
  // added by the caller.
  ComPtr<IBaseData> data(std::initializer_list<std::pair<const char16_t*, DWORD>> dwords) {
    ComPtr<IBaseData> d;
    EXPECT_TRUE(BaseData::CreateData(d.Put()));
    for (const auto& [key, value] : dwords) d->SetDword(key, value);
    return d;
  }

  PresenceCore m_core;
  ComPtr<IIMContactRelationMgr> m_relations;
  ComPtr<IContactFolderMgr> m_folders;
  ComPtr<IIMContactPresentationMgr> m_presentation;
  ComPtr<RelationEvents> m_events = RelationEvents::Make();
};

TEST_F(RelationTest, OwnUinIsMarkedAndTheBuddyListIsFollowed) {
  EXPECT_EQ(relation(kSelfUin), RelationType::kSelf);
  // The own entry cannot be given another type.
  EXPECT_EQ(m_relations->SetRelationType(kSelfUin, RelationType::kBuddy), E_INVALIDARG);
  // Each pair is a uin and its folder.
  m_core.setBuddies({{70001, 1}, {70002, 5}});
  EXPECT_EQ(relation(70001), RelationType::kBuddy);
  EXPECT_EQ(folderOf(70002), 5u);  // before the folder list is loaded the folder is kept
  // The list replaces the one before: 70002 is missing from it, so he loses both his relation and
  // his folder.
  m_core.setBuddies({{70001, 1}});
  EXPECT_EQ(relation(70002), RelationType::kNone);
  EXPECT_EQ(folderOf(70002), 0u);
  // The event carries the uin, the old type 1 and the new type 0.
  EXPECT_EQ(m_events->changes.back(), std::make_tuple(DWORD(70002), DWORD(1), DWORD(0)));

  // A buddy given another type by hand becomes nobody and leaves his folder.
  ASSERT_EQ(m_relations->SetRelationType(70001, RelationType::kChatted), S_OK);
  EXPECT_EQ(relation(70001), RelationType::kNone);
  EXPECT_EQ(folderOf(70001), 0u);
}

// Equal requests for one contact are merged, while opposite answers to one contact's request
// exclude each other.
TEST_F(RelationTest, AddBuddyMergesCallersAndAnswersClashWithEachOther) {
  const auto request = data({{u"cTargetFolderID", 9}});
  request->SetByte(u"cOperationType", 2);
  request->SetStr(u"strIdentity", u"我是小王");
  auto first = RecordingSink::Make();
  auto second = RecordingSink::Make();
  ASSERT_EQ(m_relations->AddBuddy(71001, request.get(), first->keyed()), S_OK);
  // S_FALSE marks the joined call. Its sink is answered too, while the service sees a single
  // request.
  ASSERT_EQ(m_relations->AddBuddy(71001, request.get(), second->keyed()), S_FALSE);
  ASSERT_TRUE(testing_support::runUntil([&] { return !second->results.empty(); }));
  EXPECT_EQ(m_core.fake().requests(11, 0).size(), 1u);
  // The text is followed by its zero byte and the folder as four bytes, 00 00 00 09. The length 5
  // is given because a plain literal would end at the first zero.
  EXPECT_EQ(m_core.fake().requests(11, 0)[0].body, QByteArray("我是小王") + QByteArray("\0\0\0\0\x09", 5));
  EXPECT_EQ(first->codes, std::vector<LONG>{CallbackResult::Success});
  EXPECT_EQ(second->codes, std::vector<LONG>{CallbackResult::Success});

  // With no answer coming, the refusal stays open while the next calls are made.
  m_core.fake().setSilent(11, 1, true);
  ASSERT_EQ(m_relations->RefuseBuddyRequest(71002, data({}).get(), nullptr), S_OK);
  // Accepting clashes with the open refusal and is denied. Refusing again has the same aim and
  // joins it with S_FALSE.
  EXPECT_EQ(m_relations->AcceptBuddyRequest(71002, data({}).get(), nullptr), E_ACCESSDENIED);
  EXPECT_EQ(m_relations->RefuseBuddyRequest(71002, data({}).get(), nullptr), S_FALSE);
  // A missing record is reported as such although the refusal is still open, so the argument is
  // checked before the clash.
  EXPECT_EQ(m_relations->AcceptBuddyRequest(71002, nullptr, nullptr), E_INVALIDARG);
}

// The buddy goes once the server agrees, not when the delete is sent. The first attempt is refused
// and must change nothing.
TEST_F(RelationTest, RefusedDeleteKeepsTheBuddyAndTimeOutReachesTheCaller) {
  m_core.setBuddies({{72001, 1}});
  m_core.fake().refuse(11, 2, 3, u"不行"_s);
  auto refused = RecordingSink::Make();
  ASSERT_EQ(m_relations->DeleteBuddy(72001, nullptr, refused->keyed()), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] { return !refused->results.empty(); }));
  EXPECT_EQ(refused->codes, std::vector<LONG>{CallbackResult::ServerError});
  QString prompt;
  EXPECT_TRUE(BaseData::GetStr(refused->results[0].data.get(), u"@CallbackResult_strFailPrompt", prompt));
  EXPECT_EQ(prompt, u"不行"_s);
  EXPECT_EQ(relation(72001), RelationType::kBuddy);

  // Withdraws the refusal set above, so that the same delete now succeeds.
  m_core.fake().accept(11, 2);
  auto deleted = RecordingSink::Make();
  ASSERT_EQ(m_relations->DeleteBuddy(72001, nullptr, deleted->keyed()), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] { return !deleted->results.empty(); }));
  EXPECT_EQ(deleted->codes, std::vector<LONG>{CallbackResult::Success});
  EXPECT_EQ(relation(72001), RelationType::kNone);
  // He is no longer a buddy, so there is nobody to delete and the call is refused at once.
  EXPECT_EQ(m_relations->DeleteBuddy(72001, nullptr, nullptr), E_INVALIDARG);

  m_core.fake().setSilent(11, 0, true);
  auto waiting = RecordingSink::Make();
  const auto request = data({});
  request->SetByte(u"cOperationType", 0);
  ASSERT_EQ(m_relations->AddBuddy(72002, request.get(), waiting->keyed()), S_OK);
  // The add request must have arrived before the time-out is forced, so that it ends a request
  // that is really waiting.
  ASSERT_TRUE(m_core.waitRequests(11, 0, 1));
  m_core.timeOutWaiting();
  ASSERT_TRUE(testing_support::runUntil([&] { return !waiting->results.empty(); }));
  EXPECT_EQ(waiting->codes, std::vector<LONG>{CallbackResult::TimeOut});
}

// Feeds pushes directly to the receiver: a notice that makes a buddy, one that does not, and
// relation notices that are ignored, rejected or applied.
TEST_F(RelationTest, BuddyNoticesPlaceTheNewBuddyAndRelationNoticesRemoveHim) {
  // Type 1 with a folder: a buddy in that folder, told as "%u" text.
  ASSERT_EQ(push(0xFF05, 4000000000u, FakePresenceService::BuddyNotice(0, 1, 12, u"hi"_s, u"老李"_s)), S_OK);
  EXPECT_EQ(relation(4000000000u), RelationType::kBuddy);
  EXPECT_EQ(folderOf(4000000000u), 12u);
  ASSERT_EQ(m_events->notices.size(), 1u);
  // 4000000000 is above 2147483647, so a signed conversion would have given a negative number
  // here.
  EXPECT_EQ(m_events->notices[0].first, u"4000000000"_s);
  QString text;
  EXPECT_TRUE(BaseData::GetStr(m_events->notices[0].second.get(), u"strIdentity", text));
  EXPECT_EQ(text, u"hi"_s);
  EXPECT_TRUE(BaseData::GetStr(m_events->notices[0].second.get(), u"strBuddyName", text));
  EXPECT_EQ(text, u"老李"_s);

  // Type 2 without the trailing name: no relation change.
  ASSERT_EQ(push(0xFF05, 73002, FakePresenceService::BuddyNotice(0, 2, 0, u"please"_s, std::nullopt)), S_OK);
  EXPECT_EQ(relation(73002), RelationType::kNone);
  // The notice is still passed on to listeners even though the relation stays as it was.
  EXPECT_EQ(m_events->notices.size(), 2u);

  // A notice about the own uin is not applied: S_FALSE.
  EXPECT_EQ(push(0xFF18, 0, FakePresenceService::RelationNotice(2, kSelfUin, 1, 1)), S_FALSE);
  EXPECT_EQ(push(0xFF18, 0, FakePresenceService::RelationNotice(2, 4000000000u, 0xFFFFFFFF, 1)), E_FAIL);
  ASSERT_EQ(push(0xFF18, 0, FakePresenceService::RelationNotice(2, 4000000000u, 1, 1)), S_OK);
  EXPECT_EQ(relation(4000000000u), RelationType::kNone);
  EXPECT_EQ(folderOf(4000000000u), 0u);
  EXPECT_EQ(push(0xFF05, 1, QByteArray("\x01", 1)), E_FAIL);  // cut short
}

// The folder chosen when adding a buddy must outlast the component, since the other side may agree
// much later. Two components made by hand play the runs before and after a restart.
TEST_F(RelationTest, PendingFolderChoiceSurvivesARestart) {
  auto first = presence::CIMContactRelationMgr::Make();
  ASSERT_EQ(first->OnStart(), S_OK);
  const auto request = data({{u"cTargetFolderID", 33}});
  request->SetByte(u"cOperationType", 1);
  // Without an answer the request stays open, and the chosen folder 33 stays pending with it.
  m_core.fake().setSilent(11, 0, true);
  ASSERT_EQ(first->AddBuddy(74001, request.get(), nullptr), S_OK);
  // The first component is stopped before the second starts, so what the second knows comes from
  // storage.
  ASSERT_EQ(first->OnStop(), S_OK);

  auto second = presence::CIMContactRelationMgr::Make();
  ASSERT_EQ(second->OnStart(), S_OK);
  EXPECT_TRUE(second->HasPendingChoice(74001));
  ComPtr<IBaseData> header;
  ASSERT_TRUE(BaseData::CreateData(header.Put()));
  header->SetDword(u"dwMsgFromUin", 74001);
  // The notice itself names folder 0, so the 33 found below can come just from the saved choice.
  const QByteArray body = FakePresenceService::BuddyNotice(0, 3, 0, QString(), std::nullopt);
  CBuffer buffer(body.constData(), DWORD(body.size()));
  // Called on the second component directly, because push() would deliver to the core's own
  // relation service.
  ASSERT_EQ(second->OnReceive(0xFF05, header.get(), buffer.GetBuffer()), S_OK);
  EXPECT_EQ(folderOf(74001), 33u);
  // The choice is used up once the buddy is placed, so it cannot affect a later notice.
  EXPECT_FALSE(second->HasPendingChoice(74001));
}

TEST_F(RelationTest, ANoticedBuddyLandsInAShownFolderAndOnlyHisInformationIsFetched) {
  m_core.fake().setFolderPages({{{8, u"同学"_s}}}, 1);
  auto loaded = RecordingSink::Make();
  // The folder list is loaded first, because an unknown folder is replaced by the default one just
  // after loading.
  ASSERT_EQ(m_folders->RefreshFolders(loaded->plain()), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] { return !loaded->results.empty(); }));
  struct Case {
    const char* what;
    DWORD uin;
    BYTE opType;
    DWORD folder;
    DWORD expected;
  };
  // Folder 8 is the one the server listed, so it is kept. Folder 0, the unlisted 9 and the
  // recent-contacts row all lead to the default folder.
  const Case cases[] = {
      {"an existing folder", 77001, 1, 8, 8},
      {"folder 0", 77002, 1, 0, ContactFolder::kDefault},
      {"a folder that is gone", 77003, 5, 9, ContactFolder::kDefault},
      {"the recent-contacts row", 77004, 5, ContactFolder::kRecent, ContactFolder::kDefault},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Counted before the push, so the wait below is for one request more and not for one from an
    // earlier row.
    const std::size_t fetched = m_core.fake().requests(17, 10).size();
    ASSERT_EQ(push(0xFF05, c.uin, FakePresenceService::BuddyNotice(0, c.opType, c.folder, QString(), std::nullopt)),
              S_OK);
    EXPECT_EQ(folderOf(c.uin), c.expected);
    ASSERT_TRUE(m_core.waitRequests(17, 10, fetched + 1));
    EXPECT_EQ(m_core.fake().requests(17, 10).back().header.toUin, c.uin);
  }
  EXPECT_TRUE(m_core.fake().requests(17, 1).empty()) << "the whole buddy list's information";
}

// A folder may be dropped just when the complete list is known. One refresh breaks off at its
// second page, and a second one runs to the end.
TEST_F(RelationTest, FoldersArePrunedOnlyAfterTheLastPage) {
  ComPtr<IBaseData> record;
  m_core.setBuddies({{75001, 7}});  // folder 7 named by the list before the folder list is known
  // The folder already has a record because the buddy list mentioned it.
  ASSERT_EQ(m_folders->GetFolder(7, record.Put()), S_OK);

  m_core.fake().setFolderPages({{{7, u"股友"_s}}, {{8, u"同学"_s}}}, 1234);
  // Page 1 is the second page, counted from 0.
  m_core.fake().failPage(1);
  auto failed = RecordingSink::Make();
  ASSERT_EQ(m_folders->RefreshFolders(failed->plain()), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] { return !failed->results.empty(); }));
  EXPECT_EQ(failed->codes, std::vector<LONG>{CallbackResult::ServerError});

  m_core.fake().setFolderPages({{{8, u"同学"_s}}, {{9, u"老师"_s}}}, 1234);
  // -1 matches no page, so the next refresh meets no failure.
  m_core.fake().failPage(-1);
  EXPECT_EQ(m_folders->GetFolder(7, record.Put()), S_OK);  // nothing pruned after a failed page
  auto done = RecordingSink::Make();
  ASSERT_EQ(m_folders->RefreshFolders(done->plain()), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] { return !done->results.empty(); }));
  EXPECT_EQ(done->codes, std::vector<LONG>{CallbackResult::Success});
  // Two requests for the failed refresh, whose second page was asked for, and two for the complete
  // one.
  EXPECT_EQ(m_core.fake().requests(14, 4).size(), 4u);
  // Folder 7 is in neither page of the complete list, so it is removed.
  EXPECT_EQ(m_folders->GetFolder(7, record.Put()), E_FAIL);
  EXPECT_EQ(m_folders->GetFolder(9, record.Put()), S_OK);
  // The default and the recent-contacts folder are not in the server's pages either, yet they are
  // kept.
  EXPECT_EQ(m_folders->GetFolder(ContactFolder::kDefault, record.Put()), S_OK);
  EXPECT_EQ(m_folders->GetFolder(ContactFolder::kRecent, record.Put()), S_OK);
  EXPECT_EQ(folderOf(75001), ContactFolder::kDefault);  // its folder went
  BOOL loaded = 0;
  ASSERT_EQ(m_folders->IsFolderListLoaded(&loaded), S_OK);
  EXPECT_TRUE(loaded);

  // Once loaded, an unknown folder in the buddy list sends the contact to folder 1.
  m_core.setBuddies({{75001, 1}, {75002, 77}});
  EXPECT_EQ(folderOf(75002), ContactFolder::kDefault);
}

// Covers the name limit, the refusal of a second edit while one is open, and a server answer that
// cannot be accepted.
TEST_F(RelationTest, FolderEditsAreCheckedAndOneRunsAtATime) {
  // 25 characters are refused and 24, sent below, are accepted.
  const BStr tooLong(QString(25, QChar(u'股')));
  EXPECT_EQ(m_folders->AddFolder(tooLong.get(), nullptr), E_INVALIDARG);
  m_core.fake().setSilent(14, 0, true);
  ASSERT_EQ(m_folders->AddFolder(BStr(QString(24, QChar(u'股'))).get(), nullptr), S_OK);
  EXPECT_EQ(m_folders->AddFolder(BStr(u"x"_s).get(), nullptr), E_PENDING);
  // The add is still open, but the answer is E_INVALIDARG and not E_PENDING: the default folder
  // cannot be deleted at any time.
  EXPECT_EQ(m_folders->DeleteFolder(ContactFolder::kDefault, nullptr), E_INVALIDARG);

  m_core.fake().setNewFolderIndex(ContactFolder::kDefault);
  m_core.fake().setSilent(14, 0, false);
  // Ends the open add, and the short run lets its end be handled. Until then the next AddFolder
  // would get E_PENDING.
  m_core.timeOutWaiting();
  testing_support::runFor(20);
  auto refused = RecordingSink::Make();
  ASSERT_EQ(m_folders->AddFolder(BStr(u"y"_s).get(), refused->plain()), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] { return !refused->results.empty(); }));
  EXPECT_EQ(refused->codes, std::vector<LONG>{CallbackResult::Failed});  // folder 1 cannot be new
}

// A move takes effect when the server confirms it, so a refused one leaves the contact in his
// former folder.
TEST_F(RelationTest, MovesRunOneAtATime) {
  m_core.setBuddies({{76001, 1}});
  // kNone is no folder to move to, so the call is refused before a request is made.
  EXPECT_EQ(m_presentation->MoveContact(76001, ContactFolder::kNone, nullptr), E_INVALIDARG);
  EXPECT_EQ(m_presentation->MoveContact(76999, 3, nullptr), E_INVALIDARG);  // no record
  auto moved = RecordingSink::Make();
  ASSERT_EQ(m_presentation->MoveContact(76001, 3, moved->plain()), S_OK);
  // Refused while the first move is open, so the contact ends in folder 3 and not in 4.
  EXPECT_EQ(m_presentation->MoveContact(76001, 4, nullptr), E_PENDING);
  ASSERT_TRUE(testing_support::runUntil([&] { return !moved->results.empty(); }));
  EXPECT_EQ(moved->codes, std::vector<LONG>{CallbackResult::Success});
  EXPECT_EQ(folderOf(76001), 3u);

  m_core.fake().refuse(14, 3, 1, u"no"_s);
  auto refused = RecordingSink::Make();
  ASSERT_EQ(m_presentation->MoveContact(76001, 4, refused->plain()), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] { return !refused->results.empty(); }));
  // A refused move is reported as Failed, whereas a refused delete is reported as ServerError.
  EXPECT_EQ(refused->codes, std::vector<LONG>{CallbackResult::Failed});
  EXPECT_EQ(folderOf(76001), 3u);
}

}  // namespace
