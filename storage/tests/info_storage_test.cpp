/*
 * Exercises storage that keeps records by id, grouped into aspects, and writes them to SQLite.
 * Init binds CIMInfoStorage to a user and to private.db under UserDataRoot:; GetAspect then hands
 * out the records of one table, named by its two strings joined with a dollar sign. Changes stay
 * in memory until Commit, the timed cycle, a change of user or OnStop writes them. Commit gives
 * S_OK when something was pending and S_FALSE otherwise, which the tests use to see whether
 * another path has already written.
 */
#include "info/info_storage.h"
#include "storage/sqlite.h"
#include "storage_fixture.h"
#include "testing/manual_clock.h"

using namespace Qt::StringLiterals;

using InfoStorage = StorageViews;

TEST_F(InfoStorage, RecordsSaveAndLoad) {
  addView(u"UserDataRoot:"_s, u"user"_s);
  auto storage = CIMInfoStorage::Make();
  ComPtr<IIMInfoAspect> aspect;
  EXPECT_EQ(storage->GetAspect(b(u"Contact").get(), b(u"IMInfo").get(), aspect.Put()), E_FAIL);  // before Init
  ASSERT_EQ(storage->Init(10001, 0), S_OK);
  EXPECT_EQ(storage->Init(10001, 0), E_FAIL);  // the same user again
  ASSERT_EQ(storage->GetAspect(b(u"Contact").get(), b(u"IMInfo").get(), aspect.Put()), S_OK);
  EXPECT_EQ(aspect->Commit(), S_FALSE);

  ComPtr<IBaseData> record;
  EXPECT_EQ(aspect->GetData(5, record.Put()), E_NOTFOUND);
  ASSERT_EQ(aspect->GetOrCreateData(5, record.Put()), S_OK);
  EXPECT_EQ(record->SetStr(u"strName", u"李四"), S_OK);
  // A key starting with @ lives in memory only: after the reload below it is no longer found.
  EXPECT_EQ(record->SetDword(u"@dwLocal", 1), S_OK);
  ComPtr<IBaseData> other;
  ASSERT_TRUE(BaseData::CreateData(other.Put()));
  EXPECT_EQ(other->SetDword(u"dwLevel", 3), S_OK);
  EXPECT_EQ(aspect->SetData(0xFFFFFFF0, other.get()), S_OK);
  ComPtr<IBaseData> merge;
  ASSERT_TRUE(BaseData::CreateData(merge.Put()));
  EXPECT_EQ(merge->SetDword(u"dwLevel", 4), S_OK);
  EXPECT_EQ(aspect->SetData(5, merge.get()), S_OK);  // merged into the held record
  ComPtr<IBaseData> reserved;
  ASSERT_EQ(aspect->GetReservedData(reserved.Put()), S_OK);
  EXPECT_EQ(aspect->RemoveData(77), S_FALSE);
  ASSERT_EQ(aspect->GetOrCreateData(6, record.Put()), S_OK);
  EXPECT_EQ(aspect->RemoveData(6), S_OK);
  // Before the reload a removed record differs from an unknown one: GetData gives S_OK with a null
  // pointer, not E_NOTFOUND. Callers have to test the pointer as well as the result.
  EXPECT_EQ(aspect->GetData(6, record.Put()), S_OK);
  EXPECT_EQ(record.get(), nullptr);

  ComPtr<IBaseArray> ids;
  ASSERT_EQ(aspect->GetIdList(ids.Put()), S_OK);
  UINT count = 0;
  ASSERT_EQ(ids->GetCount(&count), S_OK);
  ASSERT_EQ(count, 1u);  // reserved ids and removed records are not listed
  ComPtr<IBaseArray> all;
  ASSERT_EQ(aspect->GetAllData(all.Put()), S_OK);
  ASSERT_EQ(all->GetCount(&count), S_OK);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(aspect->Commit(), S_OK);
  EXPECT_EQ(aspect->Commit(), S_FALSE);
  aspect.reset();
  EXPECT_EQ(storage->OnStop(), S_OK);

  // A new object starts with nothing in memory, so what it returns has come from the file.
  auto again = CIMInfoStorage::Make();
  ASSERT_EQ(again->Init(10001, 0), S_OK);
  ASSERT_EQ(again->GetAspect(b(u"Contact").get(), b(u"IMInfo").get(), aspect.Put()), S_OK);
  ASSERT_EQ(aspect->GetData(5, record.Put()), S_OK);
  ASSERT_TRUE(record);
  BStr name;
  EXPECT_EQ(record->GetStr(u"strName", name.Put()), S_OK);
  EXPECT_EQ(name.ToQString(), u"李四"_s);
  DWORD value = 0;
  EXPECT_EQ(record->GetDword(u"dwLevel", &value), S_OK);
  EXPECT_EQ(value, 4u);
  EXPECT_EQ(record->GetDword(u"@dwLocal", &value), E_BD_NOTFOUND);
  EXPECT_EQ(aspect->GetData(6, record.Put()), E_NOTFOUND);  // removed records are not written
  EXPECT_EQ(aspect->GetData(0xFFFFFFF0, record.Put()), S_OK);
  aspect.reset();
  EXPECT_EQ(again->OnStop(), S_OK);
}

// Rows of the table in a database file; -1 when the table is missing.
int rowCount(const QString& file, const char* table) {
  CppSQLite3DB db;
  db.open(file.toUtf8().constData());
  // Checked first because CppSQLite3 throws when a query names a missing table.
  if (!db.tableExists(table)) return -1;
  return db.execScalar((std::string("select count(*) from [") + table + "];").c_str());
}

TEST_F(InfoStorage, AnotherUserGetsTheirOwnFileAndNothingOfThePrevious) {
  const QString first = addView(u"UserDataRoot:"_s, u"first"_s);
  auto storage = CIMInfoStorage::Make();
  ASSERT_EQ(storage->Init(10001, 0), S_OK);
  ComPtr<IIMInfoAspect> aspect;
  ASSERT_EQ(storage->GetAspect(b(u"Contact").get(), b(u"IMInfo").get(), aspect.Put()), S_OK);
  ComPtr<IBaseData> record;
  ASSERT_EQ(aspect->GetOrCreateData(5, record.Put()), S_OK);
  EXPECT_EQ(aspect->SetModified(), S_OK);  // left for the background cycle

  // The login moves the alias to the next user's folder before it binds the storage.
  (void)StorageBase::FileView::DeleteFileView(u"UserDataRoot:"_s);
  const QString second = addView(u"UserDataRoot:"_s, u"second"_s);
  // Binding to the next user has to write out what is pending. UserDataRoot: already points to the
  // second folder by now, so the storage must stay with the file it was bound to and not resolve
  // the alias anew for this write.
  ASSERT_EQ(storage->Init(10002, 0), S_OK);
  EXPECT_EQ(rowCount(first + u"/private.db"_s, "Contact$IMInfo"), 1);  // written to its own file

  ComPtr<IIMInfoAspect> fresh;
  ASSERT_EQ(storage->GetAspect(b(u"Contact").get(), b(u"IMInfo").get(), fresh.Put()), S_OK);
  // aspect is still held at this point, so its address can't have been reused and different
  // pointers do mean different objects.
  EXPECT_NE(fresh.get(), aspect.get());
  EXPECT_EQ(fresh->GetData(5, record.Put()), E_NOTFOUND);
  ASSERT_EQ(fresh->GetOrCreateData(7, record.Put()), S_OK);
  EXPECT_EQ(fresh->SetModified(), S_OK);
  aspect.reset();
  fresh.reset();
  EXPECT_EQ(storage->OnStop(), S_OK);
  EXPECT_EQ(rowCount(second + u"/private.db"_s, "Contact$IMInfo"), 1);
  EXPECT_EQ(rowCount(first + u"/private.db"_s, "Contact$IMInfo"), 1);
}

TEST_F(InfoStorage, CommitCycleWritesOneAspectPerTick) {
  // Declared first, so it is destroyed last and outlives the storage whose timers it drives.
  testing_support::ScopedManualClock clock;
  addView(u"UserDataRoot:"_s, u"user"_s);
  auto storage = CIMInfoStorage::Make();
  ASSERT_EQ(storage->Init(0, 0), S_OK);
  ComPtr<IIMInfoAspect> a, b2, c;
  ASSERT_EQ(storage->GetAspect(b(u"D").get(), b(u"A").get(), a.Put()), S_OK);
  ASSERT_EQ(storage->GetAspect(b(u"D").get(), b(u"B").get(), b2.Put()), S_OK);
  ASSERT_EQ(storage->GetAspect(b(u"D").get(), b(u"C").get(), c.Put()), S_OK);
  EXPECT_EQ(a->SetModified(), S_OK);
  EXPECT_EQ(c->SetModified(), S_OK);

  ASSERT_EQ(storage->OnStart(), S_OK);
  // One millisecond short of the scan. The Commit that proves A is still pending also clears its
  // mark, hence the new SetModified before time moves on.
  clock->advance(InfoDomains::kScanIntervalMs - 1);
  EXPECT_EQ(a->Commit(), S_OK) << "nothing is written before the scan";
  EXPECT_EQ(a->SetModified(), S_OK);
  clock->advance(1 + InfoDomains::kCommitIntervalMs);  // the scan, then the first commit: writes A
  EXPECT_EQ(a->Commit(), S_FALSE);
  EXPECT_EQ(c->SetModified(), S_OK);
  // One interval is enough, since an unmodified aspect does not use up a tick.
  clock->advance(InfoDomains::kCommitIntervalMs);  // skips unmodified B, writes C
  EXPECT_EQ(c->Commit(), S_FALSE);
  EXPECT_EQ(storage->OnStop(), S_OK);
}

TEST_F(InfoStorage, UnreadableIdsAreSkippedAndStockStorageIsSeeded) {
  const QString skin = addView(u"platformsys:"_s, u"skin"_s, true);
  const QString registry = addView(u"GlobalDataRegistry:"_s, u"config"_s);
  {
    // The inner block closes the database before Init needs the file. The int column keeps 12abc
    // as text because it can't be converted to a number as a whole, which is how a row with an
    // unreadable id comes about.
    CppSQLite3DB db;
    db.open((skin + u"/stkrefdata.db"_s).toUtf8().constData());
    (void)db.execDML(
        "create table [Stock$StkRefData] (id int UNIQUE , value BLOB);"
        "insert into [Stock$StkRefData] values('12abc', x'00');");
  }
  auto stock = CStkInfoStorage::Make();
  ComPtr<IIMInfoAspect> aspect;
  EXPECT_EQ(stock->GetAspect(b(u"Stock").get(), b(u"StkRefData").get(), aspect.Put()), E_FAIL);
  ASSERT_EQ(stock->Init(), S_OK);
  // The view that holds the stock file is read-only, so the working copy goes to the registry
  // folder.
  EXPECT_TRUE(QFile::exists(registry + u"/stkrefdata.db"_s));
  ASSERT_EQ(stock->GetAspect(b(u"Stock").get(), b(u"StkRefData").get(), aspect.Put()), S_OK);
  ComPtr<IBaseArray> all;
  ASSERT_EQ(aspect->GetAllData(all.Put()), S_OK);
  UINT count = 7;
  ASSERT_EQ(all->GetCount(&count), S_OK);
  EXPECT_EQ(count, 0u);
  aspect.reset();
  EXPECT_EQ(stock->OnStop(), S_OK);
}

// A user's file that is not a database gives no records and is left as it is.
TEST_F(InfoStorage, AFileThatIsNotADatabaseGivesNoRecords) {
  const QString folder = addView(u"UserDataRoot:"_s, u"user"_s);
  // SQLite recognises its files by a header, which these bytes lack. An empty file would not do
  // here, as it passes for a new database.
  const QByteArray junk(4096, 'x');
  writeFile(folder + u"/private.db"_s, junk);
  auto storage = CIMInfoStorage::Make();
  ASSERT_EQ(storage->Init(10001, 0), S_OK);
  ComPtr<IIMInfoAspect> aspect;
  ASSERT_EQ(storage->GetAspect(b(u"Contact").get(), b(u"IMInfo").get(), aspect.Put()), S_OK);
  ComPtr<IBaseData> record;
  // Init and GetAspect succeed, and the trouble first shows when a record is asked for. E_FAIL,
  // unlike E_NOTFOUND, says the records could not be read. GetOrCreateData refuses too, so there
  // is no new record to write over the file.
  EXPECT_EQ(aspect->GetData(5, record.Put()), E_FAIL);
  EXPECT_EQ(aspect->GetOrCreateData(5, record.Put()), E_FAIL);
  aspect.reset();
  EXPECT_EQ(storage->OnStop(), S_OK);
  QFile file(folder + u"/private.db"_s);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), junk);
}
