// Saving generated messages into one account's history beside raw SQLCipher inserts of the
// same rows (same key and settings, one statement reused, one transaction), with the file
// sizes each leaves and the memory the history keeps per message; and searching the saved
// messages for a common word beside the raw LIKE query.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sqlcipher/sqlite3.h>

#include "core/msg_history_objects.h"
#include "interfaces/callback_sinks.h"
#include "interfaces/msg_pack.h"
#include "interfaces/msg_storage.h"
#include "kernel/messages/msg_util.h"
#include "shared/buffer.h"
#include "testing/core/linked_module.h"
#include "testing/core/test_core.h"
#include "testing/side_by_side.h"

using namespace Qt::StringLiterals;

namespace {

constexpr char kKey[] = "history-bench-key";
constexpr DWORD kSelf = 10000;
constexpr DWORD kPeer = 20000;

// Chat lines of mixed Chinese and ASCII text; one in ten names a stock.
QString Line(std::mt19937& random) {
  static const QString words[] = {u"今天"_s, u"大盘"_s,   u"走势"_s,   u"不错"_s, u"明天"_s, u"开会"_s,
                                  u"ok"_s,   u"thanks"_s, u"600519"_s, u"收盘"_s, u"老师"_s, u"请问"_s};
  QString text;
  for (int w = 0; w < 8; ++w) text += words[random() % std::size(words)] + u' ';
  if (random() % 10 == 0) text += u"股票"_s;
  return text;
}

struct Message {
  ComPtr<IIMMsgPack> pack;
  ComPtr<IBaseData> attributes;
};

std::vector<Message> Messages(int count) {
  std::mt19937 random(11);
  std::vector<Message> messages(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    Message& m = messages[std::size_t(i)];
    (void)MsgUtil::CreateMsgPack(m.pack.Put());
    ComPtr<IIMMsgText> part;
    (void)m.pack->AddElem(MSG_ELEM_TEXT, part.Put());
    const QString text = Line(random);
    (void)part->SetText(reinterpret_cast<LPCWSTR>(text.utf16()));
    MsgUtil::SetMsgTime(m.pack.get(), 1700000000 + DWORD(i));
    (void)BaseData::CreateData(m.attributes.Put());
    m.attributes->AddRef();  // taken by MakeMsgRecordInfo
    const bool mine = i % 2;
    (void)MsgUtil::MakeMsgRecordInfo(m.attributes.get(), mine ? kSelf : kPeer, mine ? kPeer : kSelf, u"对方"_s, u"我"_s,
                                     0, 0);
  }
  return messages;
}

// The rows the history writes for the messages, for the raw inserts.
struct Row {
  QByteArray pack, attributes, text;
  int time, self, sender, receiver;
};

std::vector<Row> RowsOf(const std::vector<Message>& messages) {
  std::vector<Row> rows;
  rows.reserve(messages.size());
  for (const Message& m : messages) {
    ComPtr<IBuffer> form;
    (void)m.pack->Encode(form.Put());
    BYTE* data = nullptr;
    DWORD size = 0;
    (void)form->GetData(&data);
    (void)form->GetSize(&size);
    QString text;
    MsgUtil::MsgPackToText(text, m.pack.get());
    DWORD sender = 0, receiver = 0;
    (void)m.attributes->GetDword(u"dwSenderUin", &sender);
    (void)m.attributes->GetDword(u"dwRecieverUin", &receiver);
    rows.push_back({history::toHex(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))).toUtf8(),
                    history::DataToHex(m.attributes.get()).toUtf8(), text.toUtf8(), 1700000000, sender == kSelf ? 1 : 0,
                    int(sender), int(receiver)});
  }
  return rows;
}

qint64 FileBytes(const QString& path) {
  qint64 total = 0;
  for (const char* suffix : {"", "-wal", "-shm"}) total += QFileInfo(path + QLatin1String(suffix)).size();
  return total;
}

// The anchor: the same rows with a reused statement in one transaction.
double RawInserts(const QString& path, const std::vector<Row>& rows) {
  sqlite3* db = nullptr;
  (void)sqlite3_open(path.toUtf8().constData(), &db);
  (void)sqlite3_key(db, kKey, int(sizeof kKey - 1));
  (void)sqlite3_exec(db, "PRAGMA journal_mode=WAL;", nullptr, nullptr, nullptr);
  (void)sqlite3_exec(db,
                     "create table t_MsgRecord (f_ID INTEGER PRIMARY KEY,f_AspectName varchar(260),f_RecordListKey int "
                     "default 0,f_MsgPack varchar(1024),f_Extrainfo varchar(260),f_AtTime int default 0,f_MsgText "
                     "varchar(1024),f_IsSelfMsg int default 0,f_SenderUin int default 0,f_RecieverUin int default 0,"
                     "f_Reserve1 varchar(260),f_Reserve2 varchar(260),f_Reserve3 varchar(260),f_Reserve4 varchar(260));"
                     "create index index_t_MsgRecord_f_ID on t_MsgRecord(f_ID);",
                     nullptr, nullptr, nullptr);
  const double seconds = bench::Seconds([&] {
    (void)sqlite3_exec(db, "begin;", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    (void)sqlite3_prepare_v2(db,
                             "insert into t_MsgRecord(f_ID,f_AspectName,f_RecordListKey,f_MsgPack,f_Extrainfo,f_AtTime,"
                             "f_MsgText,f_IsSelfMsg,f_SenderUin,f_RecieverUin) values(?,?,?,?,?,?,?,?,?,?);",
                             -1, &insert, nullptr);
    int id = 1;
    for (const Row& r : rows) {
      sqlite3_bind_int(insert, 1, id++);
      sqlite3_bind_text(insert, 2, "Buddy", -1, SQLITE_STATIC);
      sqlite3_bind_int(insert, 3, int(kPeer));
      sqlite3_bind_text(insert, 4, r.pack.constData(), int(r.pack.size()), SQLITE_STATIC);
      sqlite3_bind_text(insert, 5, r.attributes.constData(), int(r.attributes.size()), SQLITE_STATIC);
      sqlite3_bind_int(insert, 6, r.time);
      sqlite3_bind_text(insert, 7, r.text.constData(), int(r.text.size()), SQLITE_STATIC);
      sqlite3_bind_int(insert, 8, r.self);
      sqlite3_bind_int(insert, 9, r.sender);
      sqlite3_bind_int(insert, 10, r.receiver);
      (void)sqlite3_step(insert);
      (void)sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    (void)sqlite3_exec(db, "commit;", nullptr, nullptr, nullptr);
  });
  sqlite3_close(db);
  return seconds;
}

void BM_HistoryInsertBesideRawSqlCipher(benchmark::State& state) {
  const int count = int(state.range(0));
  testing_core::TestCore core({}, {{uuidof<IIMMsgPack>(), CLSID_MsgPack, u"libCommon.so"_s}});
  const std::vector<Message> messages = Messages(count);
  const std::vector<Row> rows = RowsOf(messages);
  std::vector<double> mine, theirs;
  for ([[maybe_unused]] auto _ : state) {
    QTemporaryDir dir;
    const QString ownPath = dir.filePath(u"history.db"_s);
    const QString rawPath = dir.filePath(u"raw.db"_s);
    auto db = std::make_shared<history::HistoryDb>();
    db->open(ownPath, QString::fromLatin1(kKey));
    const auto list = history::CMsgRecordList::Make(db, u"Buddy"_s, LONG(kPeer));
    const std::size_t before = bench::HeapBytes();
    const double own = bench::Seconds([&] {
      for (const Message& m : messages) {
        LONG id = 0;
        (void)list->AddRecord(m.pack.get(), m.attributes.get(), &id);
      }
      db->Flush();
    });
    state.counters["kept_bytes_per_message"] = double(bench::HeapBytes() - before) / count;
    db->close();
    mine.push_back(own);
    state.SetIterationTime(own);
    theirs.push_back(RawInserts(rawPath, rows));
    state.counters["file_bytes"] = double(FileBytes(ownPath));
    state.counters["anchor_file_bytes"] = double(FileBytes(rawPath));
    state.counters["file_ratio"] = double(FileBytes(ownPath)) / double(std::max<qint64>(1, FileBytes(rawPath)));
  }
  bench::Report(state, mine, theirs, count);
}
BENCHMARK(BM_HistoryInsertBesideRawSqlCipher)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

class CountingSink final : public ComObject<CountingSink, SingleThreadCount, ISinkHelper> {
 public:
  HRESULT OnResult(LONG, IBaseData* data) override {
    ComPtr<IBaseArray> ids;
    UINT count = 0;
    if (data && SUCCEEDED(data->GetArray(u"arrdwID", ids.Put())) && ids) (void)ids->GetCount(&count);
    found = count;
    return S_OK;
  }
  UINT found = 0;

 private:
  ~CountingSink() = default;
};

// The anchor: the ids of the same area's rows whose text holds the word.
double RawLike(const QString& path, const QString& aspect, const QString& word, UINT& found) {
  sqlite3* db = nullptr;
  (void)sqlite3_open(path.toUtf8().constData(), &db);
  (void)sqlite3_key(db, kKey, int(sizeof kKey - 1));
  const QByteArray area = aspect.toUtf8();
  const QByteArray pattern = (u'%' + word + u'%').toUtf8();
  const double seconds = bench::Seconds([&] {
    sqlite3_stmt* select = nullptr;
    (void)sqlite3_prepare_v2(db, "select f_ID from t_MsgRecord where f_AspectName=? and f_MsgText like ? escape '\\';",
                             -1, &select, nullptr);
    sqlite3_bind_text(select, 1, area.constData(), int(area.size()), SQLITE_STATIC);
    sqlite3_bind_text(select, 2, pattern.constData(), int(pattern.size()), SQLITE_STATIC);
    std::vector<int> ids;
    while (sqlite3_step(select) == SQLITE_ROW) ids.push_back(sqlite3_column_int(select, 0));
    sqlite3_finalize(select);
    found = UINT(ids.size());
  });
  sqlite3_close(db);
  return seconds;
}

// A buddy-conversation search (each match's saved sender decides buddy or temporary session)
// and a group search over the same rows.
void BM_HistorySearchBesideRawLike(benchmark::State& state) {
  const int count = int(state.range(0));
  const QString aspect = QString::fromUtf16(state.range(1) ? MsgAspect::kBuddy : MsgAspect::kGroup);
  testing_core::TestCore core({{u"History"_s, CLSID_CMsgStorage, testing_core::kLinkedModule, {uuidof<IMsgStorage>()}}},
                              {{uuidof<IIMMsgPack>(), CLSID_MsgPack, u"libCommon.so"_s}});
  const ComPtr<IMsgStorage> storage = core.service<IMsgStorage>();
  QTemporaryDir dir;
  const QString path = dir.filePath(u"history.db"_s);
  if (!storage || FAILED(storage->Open(BStr(path).get(), BStr(QString::fromLatin1(kKey)).get())))
    return state.SkipWithError("history did not open");
  {
    ComPtr<IMsgAspect> area;
    ComPtr<IMsgRecordList> list;
    BOOL created = 0;
    if (FAILED(storage->CreateAspect(BStr(aspect).get(), area.Put())) || !area ||
        FAILED(area->GetOrCreateRecordList(LONG(kPeer), list.Put(), &created)) || !list)
      return state.SkipWithError("no record list");
    for (const Message& m : Messages(count)) {
      LONG id = 0;
      (void)list->AddRecord(m.pack.get(), m.attributes.get(), &id);
    }
  }
  ComPtr<IMsgStorageInternal> internal;
  if (FAILED(storage.As(internal)) || FAILED(internal->Close()) ||
      FAILED(storage->Open(BStr(path).get(), BStr(QString::fromLatin1(kKey)).get())))
    return state.SkipWithError("history did not reopen");

  const QString word = u"大盘"_s;
  const auto sink = CountingSink::Make();
  UINT rawFound = 0;
  std::vector<double> mine, theirs;
  for ([[maybe_unused]] auto _ : state) {
    const double own = bench::Seconds(
        [&] { (void)storage->Search(BStr(word).get(), BStr(aspect).get(), nullptr, 0, 0, sink.get(), 0); });
    mine.push_back(own);
    state.SetIterationTime(own);
    theirs.push_back(RawLike(path, aspect, word, rawFound));
  }
  bench::Report(state, mine, theirs, count);
  state.counters["matches"] = double(rawFound);
}
BENCHMARK(BM_HistorySearchBesideRawLike)
    ->Args({100000, 1})
    ->Args({100000, 0})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
