// The own-stock folders and lists on one recording sender and one storage in memory, with the
// user's registry for their time stamps, and the fake login service's own-stock commands to
// answer what they send.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include "interfaces/info_storage.h"
#include "port/bstr.h"
#include "self_stock_folder.h"
#include "self_stock_mgr.h"
#include "shared/base_data.h"
#include "storage/file_view.h"
#include "testing/core/storage_components.h"
#include "testing/core/test_core.h"
#include "testing/login/fake_self_stock_service.h"
#include "testing/login/reply_writer.h"
#include "testing/stock/memory_storage.h"
#include "testing/stock/recording_sender.h"
#include "testing/stubs/recording_sink.h"

namespace own_stock_tests {

using testing_login::FakeSelfStockService;

// Neither field's result is checked, and a key that can't be created comes back as an empty
// pointer, so a caller's .get() then hands on null.
inline ComPtr<IBaseData> Key(DWORD marketType, const QString& code) {
  ComPtr<IBaseData> key;
  if (BaseData::CreateData(key.Put())) {
    (void)key->SetDword(u"dwMarketType", marketType);
    (void)key->SetStr(u"strStockCode", BaseData::Wide(code));
  }
  return key;
}

// The codes of an array of stock keys, in order, joined by spaces.
inline std::string Codes(IBaseArray* keys) {
  // The count stays 0 for a null array, so null and empty both read as "". A key that can't be
  // read still takes its place as an empty code, so a gap shows up as an extra space.
  std::string text;
  UINT count = 0;
  if (keys) (void)keys->GetCount(&count);
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> key;
    QString code;
    if (SUCCEEDED(keys->GetData(i, key.Put()))) (void)BaseData::GetStr(key.get(), u"strStockCode", code);
    text += (text.empty() ? "" : " ") + code.toStdString();
  }
  return text;
}

// Codes keep their order and duplicates. An empty vector gives an existing array of length 0, not
// null, so the two inputs can be tested apart.
inline ComPtr<IBaseArray> Keys(const std::vector<QString>& codes, DWORD marketType = 0x1101) {
  ComPtr<IBaseArray> keys;
  if (BaseData::CreateArray(keys.Put()))
    for (const QString& code : codes) (void)keys->AddData(Key(marketType, code).get());
  return keys;
}

// Used for folder ids beside Keys: the entry at index i is the folder of the key at index i.
inline ComPtr<IBaseArray> Dwords(const std::vector<DWORD>& values) {
  ComPtr<IBaseArray> array;
  if (BaseData::CreateArray(array.Put()))
    for (DWORD value : values) (void)array->AddDword(value);
  return array;
}

// A reply body made by hand, the code first and then the text, for tests that answer through the
// sender without asking the fake server.
inline QByteArray Refusal(DWORD code, const QString& text) {
  QByteArray body;
  testing_login::PutDword(body, code);
  testing_login::PutText(body, text);
  return body;
}

// Notes each list event ("event <folder>: <codes>") in the shared log, and runs a check while
// the event is being told.
class ListListener final : public ComObject<ListListener, SingleThreadCount, ISelfStockListEvent> {
 public:
  // Shares the caller's log by reference, so events and sink results land in one sequence and
  // their order can be compared.
  explicit ListListener(std::vector<std::string>& log) : m_log(log) {}
  HRESULT OnSelfStockChanged(DWORD folder, IBaseArray* keys) override {
    m_log.push_back("event " + std::to_string(folder) + ": " + Codes(keys));
    // Runs inside the notification, so a check made here sees the state a listener would see at
    // that moment, not the final one.
    if (during) during(folder, keys);
    return S_OK;
  }
  std::function<void(DWORD, IBaseArray*)> during;

 private:
  // Private because the object is reference counted: it ends with its last reference and can't be
  // made on the stack.
  ~ListListener() = default;
  std::vector<std::string>& m_log;
};

class OwnStockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(core.started());
    ASSERT_TRUE(userFolder.isValid());
    ASSERT_TRUE(registry);
    // The registry file lies in a folder made anew for each test, so no time stamp carries over
    // from another one.
    ASSERT_EQ(registry->SetCurrentUserPath(BStr(userFolder.filePath(QStringLiteral("user.db"))).get()), S_OK);
    core.registerExtension(uuidof<ISelfStockListEvent>(), static_cast<ISelfStockListEvent*>(listener.get()));
    // Reads the members at each lookup, not once. When a test puts another object into lists, the
    // folders find that one from then on.
    const ServiceSource services = [this](REFIID riid, void** out) -> HRESULT {
      if (riid == uuidof<ICSSender>()) return sender->QueryInterface(riid, out);
      if (riid == uuidof<IIMInfoStorage>()) return storage->QueryInterface(riid, out);
      if (riid == uuidof<ISelfStockMgr>()) return lists->QueryInterface(riid, out);
      if (riid == uuidof<ISelfStockFolder>()) return folders->QueryInterface(riid, out);
      if (riid == uuidof<IIMRegistry>()) return registry->QueryInterface(riid, out);
      return E_NOINTERFACE;
    };
    // Both get the source before either starts, so a lookup made during OnStart can already reach
    // the other.
    folders->SetServiceSource(services);
    lists->SetServiceSource(services);
    ASSERT_EQ(folders->OnStart(), S_OK);
    ASSERT_EQ(lists->OnStart(), S_OK);
  }

  // Answers the latest request as the fake server does.
  HRESULT Serve() {
    // Needs at least one sent request, as back() on an empty vector is undefined. The reference is
    // used up before answer() runs, since a send made while answering could move the elements.
    const testing_stock::RecordingSender::Sent& last = sender->sent.back();
    testing_net::CsRequest request;
    request.header.cmd = FakeSelfStockService::kCommand;
    request.header.subCmd = last.subCommand;
    DWORD toUin = 0;
    (void)last.request->GetDword(u"dwToUin", &toUin);
    request.header.toUin = toUin;
    request.body = last.body;
    const auto body = server.reply(request);
    // E_FAIL means the fake server had no reply; the request then stays unanswered.
    return body ? sender->answer(sender->sent.size() - 1, *body) : E_FAIL;
  }

  // Brings the folders and the lists up to date with the fake server; the log starts empty.
  void Sync() {
    // Folders come first because the lists refuse changes until the folder list is up to date.
    // Each request is answered before the next is made, as a second one would get E_PENDING. A
    // failed ASSERT leaves this helper, not the calling test.
    ASSERT_EQ(folders->UpdateFolderList(nullptr), S_OK);
    ASSERT_EQ(Serve(), S_OK);
    ASSERT_EQ(lists->UpdateSelfStockList(nullptr), S_OK);
    ASSERT_EQ(Serve(), S_OK);
    log.clear();
  }

  // Codes in stored order. "none" means the lookup failed, while "" is a folder that exists and is
  // empty.
  std::string Folder(DWORD folder) {
    ComPtr<IBaseArray> keys;
    return SUCCEEDED(lists->GetFolderStockList(folder, keys.Put())) ? Codes(keys.get()) : "none";
  }

  // The folder's custom order.
  std::string Order(DWORD folder, const std::vector<QString>& codes) {
    // Codes without a position are left out, and the rest are sorted by position: A at 3 and B at
    // 0 give "B A". A stock the caller doesn't name goes unnoticed.
    std::vector<std::pair<int, QString>> placed;
    for (const QString& code : codes) {
      int position = -1;
      if (SUCCEEDED(lists->GetSortPos(folder, Key(0x1101, code).get(), &position))) placed.emplace_back(position, code);
    }
    std::sort(placed.begin(), placed.end());
    std::string text;
    for (const auto& [position, code] : placed) text += (text.empty() ? "" : " ") + code.toStdString();
    return text;
  }

  ComPtr<testing_stubs::RecordingSink> LoggedSink() {
    auto sink = testing_stubs::RecordingSink::Make();
    // The callback lives inside the sink, so a counted pointer in its capture would keep the sink
    // alive for good. The plain pointer avoids that cycle.
    testing_stubs::RecordingSink* raw = sink.get();
    sink->onResult = [this, raw] { log.push_back("sink " + std::to_string(raw->codes.back())); };
    return sink;
  }

  // The stored records by folder id, for tests that wipe them, count writes or look at the raw
  // order.
  testing_stock::MemoryAspect& Store() {
    return *storage->aspect(QStringLiteral("Stock"), QStringLiteral("SelfStockKeyList"));
  }

  static testing_core::CoreComponent Registry() {
    // The check lets several fixtures in one process share the view instead of creating it again.
    // The function is static because it runs while core, the first member, is being built.
    if (!StorageBase::FileView::IsFileViewExist(QStringLiteral("OSRoot:")))
      (void)StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, QString(), QStringLiteral("OSRoot:"), 0, 0);
    return testing_core::StorageComponents()[0];
  }

  // Declared first so that it exists before registry asks it for a service, and is destroyed after
  // the members that use it.
  testing_core::TestCore core{{Registry()}};
  QTemporaryDir userFolder;
  ComPtr<IIMRegistry> registry = core.service<IIMRegistry>();
  std::vector<std::string> log;
  ComPtr<ListListener> listener = ListListener::Make(log);
  ComPtr<testing_stock::RecordingSender> sender = testing_stock::RecordingSender::Make();
  ComPtr<testing_stock::MemoryStorage> storage = testing_stock::MemoryStorage::Make();
  ComPtr<stock::CSelfStockFolder> folders = stock::CSelfStockFolder::Make();
  ComPtr<stock::CSelfStockMgr> lists = stock::CSelfStockMgr::Make();
  FakeSelfStockService server;
};

}  // namespace own_stock_tests
