// The message history: records written and read back (also after reopening), searched with
// texts that look like SQL or LIKE patterns, exported as UTF-8, and kept apart per account.
#include <QFile>

#include "interfaces/contact_relation.h"
#include "messages_fixture.h"
#include "services/service_source.h"
#include "testing/login/contact_info_fakes.h"

namespace messages_test {
namespace {

// Each test starts with a new, empty history file in its own temporary folder, opened under the
// first account's key. No sign-in is needed, since the storage service works without a session.
class HistoryTest : public MessagesTest {
 protected:
  void SetUp() override {
    MessagesTest::SetUp();
    m_storage = m_core->service<IMsgStorage>();
    ASSERT_TRUE(m_storage);
    ASSERT_EQ(m_storage->Open(BStr(path(u"a"_s)).get(), BStr(u"key-a"_s).get()), S_OK);
  }
  void TearDown() override {
    // The reference is dropped before the base class destroys the core, so that the service does
    // not outlive the core that made it.
    m_storage.reset();
    MessagesTest::TearDown();
  }
  QString path(const QString& name) const { return m_dirs.path() + u"/history-"_s + name + u".db"_s; }

  // Saves one message the way the sessions' helper does and returns its record id, or -1 if none
  // was handed out. `key` names the conversation and `sender` the author; in a group they differ.
  LONG save(const QString& aspect, DWORD key, const QString& text, DWORD sender, const QString& senderName,
            DWORD time = 1700000000) {
    auto pack = NewPack();
    AddText(pack.get(), text);
    MsgUtil::SetMsgTime(pack.get(), time);
    ComPtr<IBaseData> attributes;
    EXPECT_TRUE(BaseData::CreateData(attributes.Put()));
    // MakeMsgRecordInfo takes over one reference. Without this extra one the smart pointer would
    // later release an object it no longer owns.
    attributes->AddRef();
    (void)MsgUtil::MakeMsgRecordInfo(attributes.get(), sender, kSelf, senderName, u"me"_s, 0, 0);
    LONG id = -1;
    EXPECT_TRUE(MsgUtil::SaveMsgRecord(kernel::PlatformService, aspect, key, pack.get(), attributes.get(), &id));
    return id;
  }

  // Returns the ids found. An empty `aspect` is passed as null and searches every area; `keys`
  // narrows the search to those conversations. The sink is read straight after the call without
  // running the event loop, so the result has to arrive before Search returns.
  std::vector<DWORD> search(const QString& text, const QString& aspect = {}, IBaseArray* keys = nullptr) {
    auto sink = ResultSink::Make();
    EXPECT_EQ(
        m_storage->Search(BStr(text).get(), aspect.isEmpty() ? nullptr : BStr(aspect).get(), keys, 0, 0, sink.get(), 0),
        S_OK);
    std::vector<DWORD> ids;
    // A single id of DWORD(-1) marks a search that did not report success exactly once, so it
    // cannot be mistaken for an empty result.
    if (sink->codes.size() != 1 || sink->codes.front() != CallbackResult::Success) return {DWORD(-1)};
    ComPtr<IBaseArray> found;
    UINT count = 0;
    // A result without the id array leaves the count at 0 and reads as nothing found.
    if (SUCCEEDED(sink->last()->GetArray(u"arrdwID", found.Put()))) (void)found->GetCount(&count);
    for (UINT i = 0; i < count; ++i)
      if (DWORD id = 0; SUCCEEDED(found->GetDword(i, &id))) ids.push_back(id);
    return ids;
  }

  ComPtr<IMsgStorage> m_storage;
};

TEST_F(HistoryTest, RecordsAreWrittenAndReadBackAfterReopening) {
  const QString tricky = u"it's \"quoted\"; drop table t_MsgRecord; -- 中文 %_"_s;
  // The key is above 0x7FFFFFFF and turns negative where the interfaces take a LONG, so the test
  // also covers such numbers on their way into the file and back.
  const LONG first = save(QString::fromUtf16(MsgAspect::kBuddy), 0x90000001, tricky, 0x90000001, u"Peer"_s);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(save(QString::fromUtf16(MsgAspect::kBuddy), 0x90000001, QString(2000, u'长'), 0x90000001, u"Peer"_s), 2);
  (void)m_storage->Flush();

  // Opening another file replaces the current one. Going back to the first then has to load the
  // records from disk.
  ASSERT_EQ(m_storage->Open(BStr(path(u"other"_s)).get(), BStr(u"k"_s).get()), S_OK);
  ASSERT_EQ(m_storage->Open(BStr(path(u"a"_s)).get(), BStr(u"key-a"_s).get()), S_OK);
  ComPtr<IMsgAspect> aspect;
  ASSERT_EQ(m_storage->OpenAspect(BStr(MsgAspect::kBuddy).get(), aspect.Put()), S_OK);
  ComPtr<IMsgRecordList> list;
  ASSERT_EQ(aspect->OpenRecordList(LONG(0x90000001), list.Put()), S_OK);
  LONG count = 0;
  (void)list->GetRecordCount(&count);
  EXPECT_EQ(count, 2);
  ComPtr<IIMMsgPack> pack;
  ComPtr<IBaseData> attributes;
  ASSERT_EQ(list->GetRecord(first, pack.Put(), attributes.Put()), S_OK);
  EXPECT_EQ(TextOf(pack.get()), tricky);
  DWORD sender = 0;
  (void)attributes->GetDword(u"dwSenderUin", &sender);
  EXPECT_EQ(sender, 0x90000001u);
  ASSERT_EQ(list->GetRecord(2, pack.Put(), attributes.Put()), S_OK);
  EXPECT_EQ(TextOf(pack.get()).size(), 2000);
  // An unknown id gives 1, which SUCCEEDED would accept, so callers have to compare with S_OK.
  EXPECT_EQ(list->GetRecord(99, pack.Put(), attributes.Put()), 1);

  LONG last = 0;
  (void)m_storage->GetLastMsgTime(BStr(MsgAspect::kBuddy).get(), LONG(0x90000001), &last);
  // Both records were saved with the default time of save(), so the newest time is that same
  // value.
  EXPECT_EQ(last, 1700000000);
}

// A saved record is read back from the file: the session keeps no copy of each message it
// saved, so a pack changed after saving leaves the record as it was saved.
TEST_F(HistoryTest, SavedRecordsAreReadBackFromTheFile) {
  ComPtr<IMsgAspect> aspect;
  // The file is new and has no areas yet, hence CreateAspect and GetOrCreateRecordList instead of
  // the opening calls used after a reopen.
  ASSERT_EQ(m_storage->CreateAspect(BStr(MsgAspect::kBuddy).get(), aspect.Put()), S_OK);
  ComPtr<IMsgRecordList> list;
  BOOL created = 0;
  ASSERT_EQ(aspect->GetOrCreateRecordList(LONG(0x90000002), list.Put(), &created), S_OK);
  auto pack = NewPack();
  AddText(pack.get(), u"as saved"_s);
  MsgUtil::SetMsgTime(pack.get(), 1700000000);
  ComPtr<IBaseData> attributes;
  ASSERT_TRUE(BaseData::CreateData(attributes.Put()));
  attributes->AddRef();  // taken by MakeMsgRecordInfo
  (void)MsgUtil::MakeMsgRecordInfo(attributes.get(), 0x90000002, kSelf, u"Peer"_s, u"me"_s, 0, 0);
  LONG id = -1;
  ASSERT_EQ(list->AddRecord(pack.get(), attributes.get(), &id), S_OK);
  // If the record list held on to this pack, the read below would give "as saved, changed later".
  AddText(pack.get(), u", changed later"_s);

  ComPtr<IIMMsgPack> read;
  ComPtr<IBaseData> readAttributes;
  ASSERT_EQ(list->GetRecord(id, read.Put(), readAttributes.Put()), S_OK);
  EXPECT_NE(read.get(), pack.get());
  EXPECT_EQ(TextOf(read.get()), u"as saved"_s);
  DWORD sender = 0;
  (void)readAttributes->GetDword(u"dwSenderUin", &sender);
  EXPECT_EQ(sender, 0x90000002u);
}

TEST_F(HistoryTest, SearchTextMatchesOnlyItself) {
  const QString aspect = QString::fromUtf16(MsgAspect::kGroup);
  // The texts come in pairs that differ only if wildcards are taken literally: as a pattern, "0%"
  // would also find "100 sure" and "a_b" would also find "axb".
  const LONG percent = save(aspect, 500, u"100% sure"_s, 1, u"x"_s);
  const LONG plain = save(aspect, 500, u"100 sure"_s, 1, u"x"_s);
  const LONG underscore = save(aspect, 500, u"a_b"_s, 1, u"x"_s);
  const LONG axb = save(aspect, 500, u"axb"_s, 1, u"x"_s);
  const LONG quote = save(aspect, 500, u"O'Brien said"_s, 1, u"x"_s);
  const LONG sql = save(aspect, 600, u"'); delete from t_MsgRecord; --"_s, 1, u"x"_s);
  EXPECT_EQ(search(u"0%"_s, aspect), std::vector<DWORD>{DWORD(percent)});
  EXPECT_EQ(search(u"a_b"_s, aspect), std::vector<DWORD>{DWORD(underscore)});
  EXPECT_EQ(search(u"O'Brien"_s, aspect), std::vector<DWORD>{DWORD(quote)});
  EXPECT_EQ(search(u"'); delete"_s, aspect), std::vector<DWORD>{DWORD(sql)});
  ComPtr<IBaseArray> keys;
  ASSERT_TRUE(BaseData::CreateArray(keys.Put()));
  (void)keys->AddDword(500);
  // With no aspect given, the key list alone limits the search to conversation 500; both texts
  // with "sure" are there, and they are expected in the order they were saved.
  EXPECT_EQ(search(u"sure"_s, {}, keys.get()), (std::vector<DWORD>{DWORD(percent), DWORD(plain)}));
  (void)axb;
  // Nothing was deleted by the texts above.
  EXPECT_EQ(search(u"x"_s, aspect), (std::vector<DWORD>{DWORD(axb)}));
  auto sink = ResultSink::Make();
  // An empty search text is refused by the return value alone; the sink hears nothing.
  EXPECT_EQ(m_storage->Search(BStr(u""_s).get(), nullptr, nullptr, 0, 0, sink.get(), 0), E_FAIL);
  EXPECT_TRUE(sink->codes.empty());
}

// Buddy conversations and temporary sessions share one area of the file; a search of either
// tells them apart by whether the saved sender is a buddy now.
class HistoryBySenderTest : public HistoryTest {
 protected:
  // The base SetUp asks for this list while it builds the core, which is how the fake relations
  // service gets in.
  std::vector<ExtraService> extraServices() const override {
    return {{u"Relations"_s, testing_login::CLSID_FakeInfoRelations, u"libzv_contact_info_fakes.so"_s,
             uuidof<IIMContactRelationMgr>()}};
  }
  void SetUp() override {
    // This state is shared by the whole process, so it is cleared of what earlier tests left and
    // filled before the core starts.
    testing_login::InfoWorld() = {};
    testing_login::InfoWorld().buddies = {kPeer};
    HistoryTest::SetUp();
  }
};

TEST_F(HistoryBySenderTest, BuddyAndTemporarySearchesSplitBySender) {
  const QString buddies = QString::fromUtf16(MsgAspect::kBuddy);
  const LONG fromBuddy = save(buddies, kPeer, u"hello from a buddy"_s, kPeer, u"p"_s);
  // 40004 is not among the buddies. The record is saved in the buddy area all the same, and only
  // the search for temporary sessions may return it.
  const LONG fromStranger = save(buddies, 40004, u"hello from a stranger"_s, 40004, u"s"_s);
  const LONG inGroup = save(QString::fromUtf16(MsgAspect::kGroup), 500, u"hello group"_s, kPeer, u"p"_s);
  EXPECT_EQ(search(u"hello"_s, buddies), std::vector<DWORD>{DWORD(fromBuddy)});
  EXPECT_EQ(search(u"hello"_s, QString::fromUtf16(MsgAspect::kTempSession)), std::vector<DWORD>{DWORD(fromStranger)});
  // A search without an aspect applies no split by sender and includes the group message.
  EXPECT_EQ(search(u"hello"_s), (std::vector<DWORD>{DWORD(fromBuddy), DWORD(fromStranger), DWORD(inGroup)}));
}

TEST_F(HistoryTest, ExportWritesUtf8WithByteOrderMark) {
  const QString aspect = QString::fromUtf16(MsgAspect::kBuddy);
  auto pack = NewPack();
  AddText(pack.get(), u"你好"_s);
  // The export has no text for a face and writes the placeholder [图片] in its place.
  AddFace(pack.get(), 3);
  MsgUtil::SetMsgTime(pack.get(), 1700000000);
  ComPtr<IBaseData> attributes;
  ASSERT_TRUE(BaseData::CreateData(attributes.Put()));
  attributes->AddRef();
  (void)MsgUtil::MakeMsgRecordInfo(attributes.get(), kPeer, kSelf, u"小王"_s, u"me"_s, 0, 0);
  ASSERT_TRUE(MsgUtil::SaveMsgRecord(kernel::PlatformService, aspect, kPeer, pack.get(), attributes.get()));

  const QString file = m_dirs.path() + u"/export.txt"_s;
  EXPECT_EQ(m_storage->ExportRecordList(BStr(aspect).get(), LONG(kPeer), BStr(file).get()), S_OK);
  QFile exported(file);
  ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
  const QByteArray bytes = exported.readAll();
  // The header shows local time, so the expected text is built with the same conversion and holds
  // in any time zone. In UTC it reads 2023-11-14 22:13:20. Month and day are not padded with
  // zeros, the time is.
  const QDateTime local = QDateTime::fromSecsSinceEpoch(1700000000).toLocalTime();
  const QString expected =
      u"小王 %1-%2-%3 "_s.arg(local.date().year()).arg(local.date().month()).arg(local.date().day()) +
      local.time().toString(u"hh:mm:ss"_s) + u" \r\n你好[图片]\r\n\r\n"_s;
  // Whole files are compared as bytes, which also fixes the byte order mark, the CRLF line ends
  // and the blank line after each message.
  EXPECT_EQ(bytes, QByteArray("\xEF\xBB\xBF") + expected.toUtf8());

  const QString all = m_dirs.path() + u"/all.txt"_s;
  EXPECT_EQ(m_storage->ExportAll(BStr(all).get()), S_OK);
  QFile everything(all);
  ASSERT_TRUE(everything.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(everything.readAll());
  // ExportAll puts a heading before each area; this is the one for buddies.
  EXPECT_TRUE(text.contains(u" **********  我的好友 *********** "_s));
  EXPECT_TRUE(text.contains(u"你好[图片]"_s));
}

TEST_F(HistoryTest, AnotherAccountNeverSeesTheFirstAccountsHistory) {
  save(QString::fromUtf16(MsgAspect::kBuddy), kPeer, u"secret of a"_s, kPeer, u"p"_s);
  ComPtr<IMsgAspect> held;
  // This object is opened before the switch on purpose and used after it.
  ASSERT_EQ(m_storage->OpenAspect(BStr(MsgAspect::kBuddy).get(), held.Put()), S_OK);

  ASSERT_EQ(m_storage->Open(BStr(path(u"b"_s)).get(), BStr(u"key-b"_s).get()), S_OK);
  ComPtr<IBaseArray> names;
  UINT count = 0;
  ASSERT_EQ(m_storage->GetAspectNames(names.Put()), S_OK);
  (void)names->GetCount(&count);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(search(u"secret"_s), std::vector<DWORD>{});
  // An aspect object kept from the first account cannot reach the second one's file.
  ComPtr<IMsgRecordList> list;
  BOOL created = 0;
  // Two outcomes are accepted: the old aspect gives no list, or it gives one whose AddRecord
  // fails. The search afterwards has to come up empty in both.
  if (SUCCEEDED(held->GetOrCreateRecordList(LONG(kPeer), list.Put(), &created)) && list) {
    auto pack = NewPack();
    AddText(pack.get(), u"stale"_s);
    ComPtr<IBaseData> attributes;
    ASSERT_TRUE(BaseData::CreateData(attributes.Put()));
    LONG id = 0;
    EXPECT_EQ(list->AddRecord(pack.get(), attributes.get(), &id), E_FAIL);
  }
  EXPECT_EQ(search(u"stale"_s), std::vector<DWORD>{});

  // The first account's file is keyed: the second key does not open it.
  ComPtr<IMsgStorageInternal> internal;
  ASSERT_EQ(m_storage.As(internal), S_OK);
  // Closing first leaves no file open, so the failure below comes from opening the first file with
  // the second key.
  ASSERT_EQ(internal->Close(), S_OK);
  EXPECT_EQ(m_storage->Open(BStr(path(u"a"_s)).get(), BStr(u"key-b"_s).get()), E_FAIL);
  // The file is read past the storage service to look at the bytes that are really on disk.
  QFile raw(path(u"a"_s));
  ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
  EXPECT_FALSE(raw.readAll().contains("secret of a"));
}

}  // namespace
}  // namespace messages_test
