// Own-stock folders: the default folder, the list brought up to date by differences, the
// checks before add, rename and delete, and the order in which callers and listeners hear of
// a change.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include "interfaces/info_storage.h"
#include "port/bstr.h"
#include "self_stock_folder.h"
#include "shared/base_data.h"
#include "storage/file_view.h"
#include "testing/core/storage_components.h"
#include "testing/core/test_core.h"
#include "testing/login/fake_self_stock_service.h"
#include "testing/login/reply_writer.h"
#include "testing/stock/memory_storage.h"
#include "testing/stock/recording_sender.h"
#include "testing/stubs/recording_sink.h"
#include "testing/stubs/self_stock_stubs.h"

namespace {

using namespace Qt::StringLiterals;
using stock::CSelfStockFolder;
using testing_login::PutDword;
using testing_login::PutText;
using testing_login::PutWord;
using testing_stock::MemoryStorage;
using testing_stock::RecordingSender;
using testing_stubs::RecordingSink;

// AddFolder's answer once kMostFolders folders exist.
constexpr HRESULT kLimitPassed = HRESULT(0xE0630001);
// The answer when the default folder, id 1, is to be renamed or deleted.
constexpr HRESULT kNotAllowed = HRESULT(0xE0630002);

// Gives the folder code a stock list manager whose state the test controls: busy makes folder
// updates answer E_PENDING, and updates counts how often the stock lists were asked to refresh.
class FakeLists final : public ComObject<FakeLists, SingleThreadCount, testing_stubs::SelfStockMgrStub> {
 public:
  BOOL busy = FALSE;
  int updates = 0;
  HRESULT IsBusy(BOOL* out) override {
    *out = busy;
    return S_OK;
  }
  HRESULT UpdateSelfStockList(IUnknown*) override {
    ++updates;
    return S_OK;
  }

 private:
  ~FakeLists() = default;
};

// Notes each folder event in the shared log.
class FolderListener final : public ComObject<FolderListener, SingleThreadCount, ISelfStockFolderSink> {
 public:
  explicit FolderListener(std::vector<std::string>& log) : m_log(log) {}
  HRESULT OnFolderChanged(DWORD folder) override {
    m_log.push_back("event " + std::to_string(folder));
    return S_OK;
  }

 private:
  ~FolderListener() = default;
  // Refers to the fixture's log, which is declared before the listener and so outlives the
  // fixture's reference to it.
  std::vector<std::string>& m_log;
};

// Writes the opening that the answers here share, a result code and a text. Code 0 with an empty
// text means success, and alone it is a complete answer to a rename or delete.
QByteArray Refusal(DWORD code, const QString& text) {
  QByteArray body;
  PutDword(body, code);
  PutText(body, text);
  return body;
}

// Builds the answer to a folder list update: result, time stamp, flag, then a count and the id and
// name of each folder. With flag 0 the body ends after the flag, which tells the folder code that
// its list is still current.
QByteArray FolderList(DWORD stamp, const std::vector<std::pair<DWORD, QString>>& folders, BYTE flag = 1) {
  QByteArray body = Refusal(0, {});
  PutDword(body, stamp);
  body.append(char(flag));
  if (flag == 0) return body;
  PutWord(body, WORD(folders.size()));
  for (const auto& [id, name] : folders) {
    PutDword(body, id);
    PutText(body, name);
  }
  return body;
}

// Builds the answer to a successful add, in which the server supplies the id of the new folder.
QByteArray NewFolder(DWORD id) {
  QByteArray body = Refusal(0, {});
  PutDword(body, id);
  return body;
}

// Runs a CSelfStockFolder against a recorded sender, in-memory storage and a real registry. Tests
// make a call, then hand the sender an answer by the index of the sent request. Callers' sinks and
// the folder listener write to one log, so a test can check the order in which they were told.
class SelfStockFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(core.started());
    ASSERT_TRUE(userFolder.isValid());
    ASSERT_TRUE(registry);
    // The registry needs a user path in the temporary folder, so the time stamp kept there starts
    // out empty for each test.
    ASSERT_EQ(registry->SetCurrentUserPath(BStr(userFolder.filePath(u"user.db"_s)).get()), S_OK);
    core.registerExtension(uuidof<ISelfStockFolderSink>(), static_cast<ISelfStockFolderSink*>(listener.get()));
    // The source has to be in place before OnStart, which already needs the info storage from it.
    folder->SetServiceSource([this](REFIID riid, void** out) -> HRESULT {
      if (riid == uuidof<ICSSender>()) return sender->QueryInterface(riid, out);
      if (riid == uuidof<IIMInfoStorage>()) return storage->QueryInterface(riid, out);
      if (riid == uuidof<ISelfStockMgr>()) return lists->QueryInterface(riid, out);
      if (riid == uuidof<ISelfStockFolder>()) return folder->QueryInterface(riid, out);
      if (riid == uuidof<IIMRegistry>()) return registry->QueryInterface(riid, out);
      return E_NOINTERFACE;
    });
    ASSERT_EQ(folder->OnStart(), S_OK);
  }

  // Ids come back in the order the folder code returns them, so comparisons with this result check
  // the order too.
  std::vector<DWORD> Ids() {
    ComPtr<IBaseArray> ids;
    EXPECT_EQ(folder->GetFolderIdList(ids.Put()), S_OK);
    return BaseData::DwordsOf(ids.get());
  }

  // An unknown folder gives an empty name, so a test that must tell the two apart also checks Ids.
  QString NameOf(DWORD id) {
    ComPtr<IBaseData> record;
    QString name;
    if (SUCCEEDED(folder->GetFolder(id, record.Put()))) (void)BaseData::GetStr(record.get(), u"strFolderName", name);
    return name;
  }

  // A sink that notes its results in the shared log.
  ComPtr<RecordingSink> LoggedSink() {
    auto sink = RecordingSink::Make();
    RecordingSink* raw = sink.get();
    // The callback captures a raw pointer because a ComPtr to the sink, stored inside the sink
    // itself, would keep it alive forever.
    sink->onResult = [this, raw] { log.push_back("sink " + std::to_string(raw->codes.back())); };
    return sink;
  }

  // Brings the list up to date with these folders besides the default one.
  void UpdateTo(const std::vector<std::pair<DWORD, QString>>& folders) {
    ASSERT_EQ(folder->UpdateFolderList(nullptr), S_OK);
    std::vector<std::pair<DWORD, QString>> all = {{1, u"我的股票"_s}};
    all.insert(all.end(), folders.begin(), folders.end());
    // The request just sent is the last one recorded, hence the index size() - 1. Stamp 100 goes
    // with a list that names folder 1 first, as an update also covers the default folder.
    ASSERT_EQ(sender->answer(sender->sent.size() - 1, FolderList(100, all)), S_OK);
    // Drops the events of this preparation, so the test's log starts with its own changes.
    log.clear();
  }

  // The user's registry (it keeps the folder list's time stamp) finds its files under the root alias.
  static testing_core::CoreComponent Registry() {
    // File views are reached through static calls and outlast a single fixture, so the alias is
    // created only if an earlier test has not done so.
    if (!StorageBase::FileView::IsFileViewExist(u"OSRoot:"_s))
      (void)StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, QString(), u"OSRoot:"_s, 0, 0);
    return testing_core::StorageComponents()[0];
  }

  // Members are initialised in this order: the core must run before the registry can be fetched
  // from it, and the log must exist before the listener refers to it.
  testing_core::TestCore core{{Registry()}};
  QTemporaryDir userFolder;
  ComPtr<IIMRegistry> registry = core.service<IIMRegistry>();
  std::vector<std::string> log;
  ComPtr<FolderListener> listener = FolderListener::Make(log);
  ComPtr<RecordingSender> sender = RecordingSender::Make();
  ComPtr<MemoryStorage> storage = MemoryStorage::Make();
  ComPtr<FakeLists> lists = FakeLists::Make();
  ComPtr<CSelfStockFolder> folder = CSelfStockFolder::Make();
};

TEST_F(SelfStockFolderTest, StartsWithTheDefaultFolder) {
  EXPECT_EQ(Ids(), std::vector<DWORD>{1});
  EXPECT_EQ(NameOf(1), u"我的股票"_s);
  ComPtr<IBaseData> record;
  EXPECT_EQ(folder->GetFolder(2, record.Put()), E_FAIL);
  EXPECT_EQ(folder->GetFolder(1, nullptr), E_INVALIDARG);
  EXPECT_EQ(folder->GetFolderIdList(nullptr), E_INVALIDARG);
  // Starts as TRUE so that the check fails if the call leaves the variable untouched.
  BOOL updated = TRUE;
  EXPECT_EQ(folder->IsFolderListUpdated(&updated), S_OK);
  EXPECT_FALSE(updated);

  // A second folder object meets a storage that refuses, and its start has to report that failure.
  storage->refuse = true;
  auto unstarted = CSelfStockFolder::Make();
  unstarted->SetServiceSource([this](REFIID riid, void** out) { return storage->QueryInterface(riid, out); });
  EXPECT_EQ(unstarted->OnStart(), E_FAIL);
}

TEST_F(SelfStockFolderTest, AnUpdateAppliesOnlyTheDifferences) {
  auto sink = LoggedSink();
  ASSERT_EQ(folder->UpdateFolderList(sink->plain()), S_OK);
  ASSERT_EQ(sender->sent.size(), 1u);
  // Subcommand 4 asks for the folder list, and its body is just the held time stamp as a DWORD.
  EXPECT_EQ(sender->sent[0].subCommand, 4);
  EXPECT_EQ(sender->sent[0].body, QByteArray(4, '\0')) << "no time stamp held yet";
  BOOL busy = FALSE;
  EXPECT_EQ(folder->IsBusy(&busy), S_OK);
  EXPECT_TRUE(busy);
  EXPECT_EQ(folder->UpdateFolderList(nullptr), E_PENDING) << "one request at a time";

  ASSERT_EQ(
      sender->answer(0, FolderList(100, {{1, u"我的股票"_s}, {5, u"科技"_s}, {7, u"银行"_s}, {0xFFFFFFEE, u"x"_s}})),
      S_OK);
  // Folders 5 and 7 are announced as new, and the caller's sink hears the result after both.
  EXPECT_EQ(log, (std::vector<std::string>{"event 5", "event 7", "sink -2"})) << "the unchanged default is quiet";
  EXPECT_EQ(Ids(), (std::vector<DWORD>{1, 5, 7})) << "a reserved id of the cache is no folder";
  BOOL updated = FALSE;
  (void)folder->IsFolderListUpdated(&updated);
  EXPECT_TRUE(updated);

  // Folder 5 renamed, 7 gone, 9 new.
  log.clear();
  ASSERT_EQ(folder->UpdateFolderList(sink->plain()), S_OK);
  // Compared with the cached 1, 5, 7, this list adds 9, renames 5 and lacks 7, while folder 1 is
  // unchanged.
  ASSERT_EQ(sender->answer(1, FolderList(101, {{9, u"医药"_s}, {5, u"科创"_s}, {1, u"我的股票"_s}})), S_OK);
  // The new and the renamed folder are announced before the removed one, and the caller still
  // comes last.
  EXPECT_EQ(log, (std::vector<std::string>{"event 9", "event 5", "event 7", "sink -2"}));
  // The ids are ascending although the server listed 9 before 5 and 1.
  EXPECT_EQ(Ids(), (std::vector<DWORD>{1, 5, 9}));
  EXPECT_EQ(NameOf(5), u"科创"_s);

  // Nothing new: the cache stays, the flag is set again.
  log.clear();
  // Clears the flag first, so that the later check proves the answer without a list set it again.
  ASSERT_EQ(folder->ResetFolderListUpdated(), S_OK);
  ASSERT_EQ(folder->UpdateFolderList(sink->plain()), S_OK);
  ASSERT_EQ(sender->answer(2, FolderList(101, {}, 0)), S_OK);
  EXPECT_EQ(log, std::vector<std::string>{"sink -2"});
  EXPECT_EQ(Ids(), (std::vector<DWORD>{1, 5, 9}));
  (void)folder->IsFolderListUpdated(&updated);
  EXPECT_TRUE(updated);
}

TEST_F(SelfStockFolderTest, AFailedUpdateKeepsTheCacheAndTheFlag) {
  // The folders and the stock lists exclude each other, so a busy list manager holds back the
  // folder update before anything is sent.
  lists->busy = TRUE;
  EXPECT_EQ(folder->UpdateFolderList(nullptr), E_PENDING) << "the lists have a request outstanding";
  lists->busy = FALSE;
  auto sink = RecordingSink::Make();
  ASSERT_EQ(folder->UpdateFolderList(sink->plain()), S_OK);
  // Answering index 0 also shows that the held-back call above sent nothing, as this is the first
  // recorded request.
  ASSERT_EQ(sender->answer(0, Refusal(3, u"服务器忙"_s)), S_OK);
  ASSERT_EQ(folder->UpdateFolderList(sink->plain()), S_OK);
  ASSERT_EQ(sender->timeOut(1), S_OK);
  // A refusal by the server reports -4 and an update that times out reports -3.
  EXPECT_EQ(sink->codes, (std::vector<LONG>{-4, -3}));
  QString prompt;
  (void)BaseData::GetStr(sink->results[0].data.get(), u"@CallbackResult_strFailPrompt", prompt);
  // The server's refusal text travels to the caller in the result data.
  EXPECT_EQ(prompt, u"服务器忙"_s);
  BOOL updated = TRUE;
  (void)folder->IsFolderListUpdated(&updated);
  EXPECT_FALSE(updated);
  EXPECT_EQ(Ids(), std::vector<DWORD>{1});
  // The send itself fails here, so the error comes back from the call and the sink must not stay
  // registered as waiting.
  sender->refuseSends = true;
  EXPECT_EQ(folder->UpdateFolderList(sink->plain()), E_FAIL);
  BOOL busy = TRUE;
  (void)folder->IsBusy(&busy);
  EXPECT_FALSE(busy) << "a request that was not sent leaves nobody waiting";
}

TEST_F(SelfStockFolderTest, ChangesAreCheckedBeforeAnythingIsSent) {
  const BStr name(u"新分组");
  // A change needs a list brought up to date first, which UpdateTo does below.
  EXPECT_EQ(folder->AddFolder(name.get(), nullptr), E_PENDING) << "the list is not up to date yet";
  UpdateTo({{5, u"科技"_s}});
  // Holds each rejected call as a function, so that all run in one loop and a failure prints the
  // case's name. The lambdas capture by reference, so the names they use must outlive the table.
  struct Case {
    const char* name;
    std::function<HRESULT()> call;
    HRESULT result;
  };
  // Twenty characters is the longest accepted name and twenty-one the shortest rejected one, so
  // the pair pins the limit from both sides.
  const BStr twenty(QString(20, u'股'));
  const BStr twentyOne(QString(21, u'股'));
  const BStr empty(u"");
  const BStr current(u"科技");
  const std::vector<Case> cases = {
      {"a name of 21 characters", [&] { return folder->AddFolder(twentyOne.get(), nullptr); }, E_INVALIDARG},
      {"rename the default", [&] { return folder->RenameFolder(1, name.get(), nullptr); }, kNotAllowed},
      {"rename unknown", [&] { return folder->RenameFolder(6, name.get(), nullptr); }, E_INVALIDARG},
      {"rename to its name", [&] { return folder->RenameFolder(5, current.get(), nullptr); }, E_INVALIDARG},
      {"rename too long", [&] { return folder->RenameFolder(5, twentyOne.get(), nullptr); }, E_INVALIDARG},
      {"delete the default", [&] { return folder->DeleteFolder(1, nullptr); }, kNotAllowed},
      {"delete unknown", [&] { return folder->DeleteFolder(6, nullptr); }, E_INVALIDARG},
  };
  const size_t before = sender->sent.size();
  for (const Case& c : cases) EXPECT_EQ(c.call(), c.result) << c.name;
  // The rejections come from local checks, as the number of sent requests has not moved.
  EXPECT_EQ(sender->sent.size(), before);

  // 20 characters pass, and so does an empty name; each waits for its answer.
  ASSERT_EQ(folder->AddFolder(twenty.get(), nullptr), S_OK);
  // The name is acceptable; the call is held back only because the previous add is unanswered.
  EXPECT_EQ(folder->AddFolder(empty.get(), nullptr), E_PENDING);
  ASSERT_EQ(sender->answer(sender->sent.size() - 1, NewFolder(20)), S_OK);
  ASSERT_EQ(folder->AddFolder(empty.get(), nullptr), S_OK);
  ASSERT_EQ(sender->answer(sender->sent.size() - 1, NewFolder(21)), S_OK);

  // Ten folders are the most.
  for (DWORD id = 30; Ids().size() < CSelfStockFolder::kMostFolders; ++id) {
    // Folders 1, 5, 20 and 21 exist at this point, so six more adds with ids 30 to 35 reach the
    // limit of ten. The repeated name shows that duplicates are not rejected locally.
    ASSERT_EQ(folder->AddFolder(name.get(), nullptr), S_OK);
    ASSERT_EQ(sender->answer(sender->sent.size() - 1, NewFolder(id)), S_OK);
  }
  const size_t full = sender->sent.size();
  // The eleventh folder is turned down before a request is sent.
  EXPECT_EQ(folder->AddFolder(name.get(), nullptr), kLimitPassed);
  EXPECT_EQ(sender->sent.size(), full);
}

TEST_F(SelfStockFolderTest, CallersAndListenersHearOfEachChangeInOrder) {
  UpdateTo({{5, u"科技"_s}, {7, u"银行"_s}});
  auto sink = LoggedSink();

  ASSERT_EQ(folder->AddFolder(BStr(u"医药").get(), sink->plain()), S_OK);
  QByteArray asked;
  PutText(asked, u"医药"_s);
  // An add sends nothing but the name, because the id comes with the answer.
  EXPECT_EQ(sender->sent.back().body, asked);
  ASSERT_EQ(sender->answer(sender->sent.size() - 1, NewFolder(9)), S_OK);
  EXPECT_EQ(log, (std::vector<std::string>{"sink -2", "event 9"})) << "an add tells the caller first";
  // The caller learns the new folder's id from the result data under dwFolderID.
  DWORD added = 0;
  (void)sink->last()->GetDword(u"dwFolderID", &added);
  EXPECT_EQ(added, 9u);
  EXPECT_EQ(NameOf(9), u"医药"_s);

  log.clear();
  ASSERT_EQ(folder->RenameFolder(5, BStr(u"科创").get(), sink->plain()), S_OK);
  ASSERT_EQ(sender->answer(sender->sent.size() - 1, Refusal(0, {})), S_OK);
  // Unlike an add, a rename updates the cache and tells the listeners before the caller's sink
  // hears the result.
  EXPECT_EQ(log, (std::vector<std::string>{"event 5", "sink -2"})) << "a rename tells the listeners first";
  EXPECT_EQ(NameOf(5), u"科创"_s);

  log.clear();
  ASSERT_EQ(folder->DeleteFolder(7, sink->plain()), S_OK);
  ASSERT_EQ(sender->answer(sender->sent.size() - 1, Refusal(0, {})), S_OK);
  EXPECT_EQ(log, (std::vector<std::string>{"event 7", "sink -2"}));
  EXPECT_EQ(Ids(), (std::vector<DWORD>{1, 5, 9}));
  // The delete asked the list manager for one refresh, while the add and the rename before it
  // asked for none.
  EXPECT_EQ(lists->updates, 1) << "the folder's stocks are fetched again";

  // A refused rename leaves the cache; a cancelled caller is not told, the cache still changes.
  log.clear();
  ASSERT_EQ(folder->RenameFolder(9, BStr(u"消费").get(), sink->plain()), S_OK);
  // Error code 5 stands for a refusal simply by not being 0, and the caller hears -4 with no
  // folder event.
  ASSERT_EQ(sender->answer(sender->sent.size() - 1, Refusal(5, u"重名"_s)), S_OK);
  EXPECT_EQ(log, std::vector<std::string>{"sink -4"});
  EXPECT_EQ(NameOf(9), u"医药"_s);
  log.clear();
  ASSERT_EQ(folder->DeleteFolder(9, sink->plain()), S_OK);
  // The cancel names the same sink that was given to the delete. It withdraws the waiter but not
  // the request, so the answer below is still applied.
  ASSERT_EQ(folder->CancelDeleteFolder(sink->plain()), S_OK);
  ASSERT_EQ(sender->answer(sender->sent.size() - 1, Refusal(0, {})), S_OK);
  EXPECT_EQ(log, std::vector<std::string>{"event 9"});
  EXPECT_EQ(Ids(), (std::vector<DWORD>{1, 5}));
}

TEST_F(SelfStockFolderTest, TimeOutsAndTheStopEndEveryWait) {
  UpdateTo({{5, u"科技"_s}});
  auto sink = RecordingSink::Make();
  ASSERT_EQ(folder->RenameFolder(5, BStr(u"科创").get(), sink->plain()), S_OK);
  ASSERT_EQ(sender->timeOut(sender->sent.size() - 1), S_OK);
  // A rename that times out reports -5, where a list update reports -3, and the old name stays.
  EXPECT_EQ(sink->codes, std::vector<LONG>{-5});
  EXPECT_EQ(NameOf(5), u"科技"_s);

  ASSERT_EQ(folder->DeleteFolder(5, sink->plain()), S_OK);
  // The delete is still unanswered, so the stop has to end its wait, which the sink sees as -6.
  ASSERT_EQ(folder->OnStop(), S_OK);
  EXPECT_EQ(sink->codes, (std::vector<LONG>{-5, -6}));
  EXPECT_EQ(sender->answer(sender->sent.size() - 1, Refusal(0, {})), 0) << "answers after the stop reach nobody";
  // Folder 5 is still listed because the late success answer was not applied.
  EXPECT_EQ(Ids(), (std::vector<DWORD>{1, 5}));
}

// The fake server's folder table is mirrored: each change it accepts shows in the cache, and
// changes made elsewhere come with the next update.
TEST_F(SelfStockFolderTest, MirrorsTheFakeServersFolders) {
  // Replies come from a server with its own folder table here, instead of bodies written by hand,
  // so both sides must agree on the format of requests and answers.
  testing_login::FakeSelfStockService server;
  server.folders = {{1, u"我的股票"_s}, {3, u"科技"_s}};
  server.timeStamp = 41;
  // Carries the latest recorded request to the fake server and its reply back to the folder code.
  // It must run after each call that sends; a request the server has no reply for ends in E_FAIL.
  const auto serve = [&] {
    const RecordingSender::Sent& last = sender->sent.back();
    testing_net::CsRequest request;
    request.header.cmd = testing_login::FakeSelfStockService::kCommand;
    request.header.subCmd = last.subCommand;
    request.body = last.body;
    const auto body = server.reply(request);
    return body ? sender->answer(sender->sent.size() - 1, *body) : E_FAIL;
  };
  auto sink = RecordingSink::Make();
  ASSERT_EQ(folder->UpdateFolderList(sink->plain()), S_OK);
  ASSERT_EQ(serve(), S_OK);
  EXPECT_EQ(Ids(), (std::vector<DWORD>{1, 3}));

  ASSERT_EQ(folder->AddFolder(BStr(u"医药").get(), sink->plain()), S_OK);
  ASSERT_EQ(serve(), S_OK);
  ASSERT_EQ(folder->RenameFolder(3, BStr(u"科创").get(), sink->plain()), S_OK);
  ASSERT_EQ(serve(), S_OK);
  // The server gave the folder added above the id 100. The delete would be rejected locally as
  // unknown if that id had not reached the cache.
  ASSERT_EQ(folder->DeleteFolder(100, sink->plain()), S_OK);
  ASSERT_EQ(serve(), S_OK);
  EXPECT_EQ(sink->codes, (std::vector<LONG>{-2, -2, -2, -2}));
  EXPECT_EQ(Ids(), (std::vector<DWORD>{1, 3}));
  EXPECT_EQ(NameOf(3), u"科创"_s);
  // The add and the delete cancel out, which leaves the server with folders 1 and 3, as in the
  // cache.
  EXPECT_EQ(server.folders.size(), 2u);

  // Each update sends the stamp of the last list; the server's own changes moved it on, so
  // the first update brings the list again and the second hears that nothing is new.
  for (DWORD sentStamp : {41u, 44u}) {
    // The add, rename and delete raised the server's stamp from 41 to 44, but the client's stamp
    // moves only with a list. It therefore sends 41, receives the list with 44, and sends 44 the
    // second time.
    ASSERT_EQ(folder->UpdateFolderList(sink->plain()), S_OK);
    QByteArray stamp;
    PutDword(stamp, sentStamp);
    EXPECT_EQ(sender->sent.back().body, stamp);
    ASSERT_EQ(serve(), S_OK);
    EXPECT_EQ(sink->codes.back(), -2);
    EXPECT_EQ(Ids(), (std::vector<DWORD>{1, 3}));
  }
  // The six are the first update, the add, the rename, the delete and the two updates of the loop.
  EXPECT_EQ(server.requests().size(), 6u);

  // Another client changed the server's table: the next update brings it over.
  server.folders[7] = u"银行"_s;
  // The stamp must move along with the table, otherwise the client's 44 would still match and the
  // server would report nothing new.
  ++server.timeStamp;
  ASSERT_EQ(folder->UpdateFolderList(sink->plain()), S_OK);
  ASSERT_EQ(serve(), S_OK);
  EXPECT_EQ(Ids(), (std::vector<DWORD>{1, 3, 7}));

  // The refusal set up here meets the add that follows, so the caller hears -4 and the cached
  // folders stay as they were.
  server.refuse(6, 9, u"分组已满"_s);
  ASSERT_EQ(folder->AddFolder(BStr(u"消费").get(), sink->plain()), S_OK);
  ASSERT_EQ(serve(), S_OK);
  EXPECT_EQ(sink->codes.back(), -4);
  EXPECT_EQ(Ids(), (std::vector<DWORD>{1, 3, 7}));
}

}  // namespace
