// Resume records: one list per signed-in account, shared by every instance and always
// written whole.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "regain_records.h"
#include "shared/base_data.h"
#include "storage/file_view.h"

using namespace Qt::StringLiterals;

namespace {

// Checks how CRegainRecords adds, finds, removes, saves and loads the records that let a
// broken-off transfer go on. SignIn maps "UserDataMisc:" to an account folder inside a temporary
// directory, and the list of that account lives there in regain.db. Look asks through an instance
// of its own, so it sees the shared list while another instance is alive and otherwise what the
// file holds; the inner blocks in the tests end instances for that reason. SavedUins parses the
// file without CRegainRecords, and AddElement and WriteFile build files by hand for the loading
// test.
constexpr DWORD kPeer = 20002;

// A size other than kIdentitySize gives an identity that Add refuses and loading skips; the tests
// use 16 for this.
CBuffer Identity(char fill, DWORD size = CRegainRecords::kIdentitySize) {
  return CBuffer(QByteArray(qsizetype(size), fill).constData(), size);
}

struct Names {
  bool found = false;
  QString finalName;
  QString resumeName;
  // Starts at a value no test expects, so a length of 0 for an empty temporary file is known to
  // come from Find.
  DWORD length = 0xFFFFFFFF;
};

// The names are returned even when found is false, because Find fills them in for a record whose
// temporary file is missing.
Names Look(DWORD uin, char identity) {
  Names names;
  CRegainRecords records;
  names.found = records.Find(uin, Identity(identity), names.finalName, names.resumeName, names.length);
  return names;
}

// A data array element of the file; `fields` leaves out the later keys.
void AddElement(IBaseArray* array, DWORD uin, const CBuffer& identity, const QString& resumeName, int fields = 4) {
  // The new element already belongs to the array, so the fields set below fill it in place and no
  // separate add follows.
  ComPtr<IBaseData> item;
  ASSERT_TRUE(SUCCEEDED(array->CreateData(item.Put())) && item);
  (void)item->SetDword(u"dwTargeUin", uin);
  (void)item->SetMem(u"bufHash", identity.PeekBuffer());
  (void)item->SetStr(u"strFinalName", BaseData::Wide(u"final-"_s + resumeName));
  // With fewer fields the key is absent altogether, which loading treats differently from an
  // element with a wrong identity size.
  if (fields == 4) (void)item->SetStr(u"strResumeName", BaseData::Wide(resumeName));
}

class RegainRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    if (!StorageBase::FileView::IsFileViewExist(u"OSRoot:"_s)) {
      // This mapping covers the whole file system and is left in place by TearDown, so a later
      // test in the same process finds it and must not create it twice.
      ASSERT_TRUE(StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, QString(), u"OSRoot:"_s, 0, 0));
    }
    SignIn(u"10001"_s);
  }
  void TearDown() override { (void)StorageBase::FileView::DeleteFileView(u"UserDataMisc:"_s); }

  // Points "UserDataMisc:" at the account's own folder, as signing in does.
  void SignIn(const QString& account) {
    (void)StorageBase::FileView::DeleteFileView(u"UserDataMisc:"_s);
    // Touch and WriteFile open files in the account's folder without creating it, so they rely on
    // the folder existing after this call.
    ASSERT_TRUE(
        StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, m_dir.filePath(account), u"UserDataMisc:"_s, 0, 0));
  }
  // Gives the path on disk, not through the mapping, so files of an account can be checked after
  // another has signed in. An empty name gives the account's folder itself.
  QString Plain(const QString& name, const QString& account = u"10001"_s) const {
    return m_dir.filePath(account + u'/' + name);
  }
  // Opening for writing truncates, so a second Touch sets a new size instead of adding to the old
  // one.
  void Touch(const QString& name, qsizetype size = 0) const {
    QFile file(Plain(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(size, 'z'));
  }
  void WriteFile(const QByteArray& bytes) const {
    QFile file(Plain(u"regain.db"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  void WriteFile(IBaseArray* array) const {
    ComPtr<IBuffer> bytes;
    ASSERT_TRUE(SUCCEEDED(array->SaveToBuffer(bytes.Put())) && bytes);
    CBuffer holder;
    holder = bytes.get();
    WriteFile(holder.ToByteArray());
  }
  // The Uins of the records in the account's file, in order.
  std::vector<DWORD> SavedUins(const QString& account = u"10001"_s) const {
    QFile file(Plain(u"regain.db"_s, account));
    // A missing or unreadable file gives the same empty result as an empty list, so a test that
    // cares about the difference checks separately that the file exists.
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    ComPtr<IBaseArray> array;
    if (!BaseData::CreateArray(array.Put()) ||
        FAILED(array->LoadFromBytes(DWORD(bytes.size()), reinterpret_cast<const BYTE*>(bytes.constData()))))
      return {};
    std::vector<DWORD> uins;
    UINT count = 0;
    (void)array->GetCount(&count);
    for (UINT i = 0; i < count; ++i) {
      ComPtr<IBaseData> item;
      DWORD uin = 0;
      if (SUCCEEDED(array->GetData(i, item.Put())) && SUCCEEDED(item->GetDword(u"dwTargeUin", &uin)))
        uins.push_back(uin);
    }
    return uins;
  }

  QTemporaryDir m_dir;
};

TEST_F(RegainRecordsTest, ARecordIsFoundOnceItsTemporaryFileExists) {
  EXPECT_FALSE(Look(kPeer, 'a').found);
  {
    CRegainRecords records;
    QString resume = u"UserDataMisc:photo.tmp"_s;
    // Add takes the resume name by reference and may change it; this one is free and comes back as
    // it was.
    ASSERT_TRUE(records.Add(kPeer, Identity('a'), u"photo.jpg"_s, resume));
    EXPECT_EQ(resume, u"UserDataMisc:photo.tmp"_s);
    ASSERT_TRUE(records.Save());
  }
  EXPECT_EQ(SavedUins(), std::vector<DWORD>{kPeer});
  // The list is first written to this neighbouring file, which must be gone once the save is
  // complete.
  EXPECT_FALSE(QFile::exists(Plain(u"regain.db.tmp"_s)));

  // Without its temporary file the record is not resumable, but its names are given out.
  Names names = Look(kPeer, 'a');
  EXPECT_FALSE(names.found);
  EXPECT_EQ(names.finalName, u"photo.jpg"_s);
  EXPECT_EQ(names.resumeName, u"UserDataMisc:photo.tmp"_s);

  Touch(u"photo.tmp"_s);
  names = Look(kPeer, 'a');
  EXPECT_TRUE(names.found);
  EXPECT_EQ(names.length, 0u);  // an empty temporary file is found; the receiver decides
  Touch(u"photo.tmp"_s, 9999);
  EXPECT_EQ(Look(kPeer, 'a').length, 9999u);
  // Peer and identity form the key together: changing either one alone finds nothing.
  EXPECT_FALSE(Look(kPeer + 1, 'a').found);
  EXPECT_FALSE(Look(kPeer, 'b').found);
}

TEST_F(RegainRecordsTest, InstancesShareOneListAndEverySaveWritesAllOfIt) {
  {
    CRegainRecords receiver;
    CRegainRecords tool;
    QString first = u"UserDataMisc:a.tmp"_s;
    QString second = u"UserDataMisc:b.tmp"_s;
    ASSERT_TRUE(tool.Add(kPeer, Identity('a'), u"a.txt"_s, first));
    QString finalName, resumeName;
    DWORD length = 0;
    // False because a.tmp was never created on disk, not because the record is unknown to this
    // instance.
    EXPECT_FALSE(receiver.Find(kPeer, Identity('a'), finalName, resumeName, length));
    EXPECT_EQ(finalName, u"a.txt"_s);  // seen at once, unsaved

    ASSERT_TRUE(receiver.Add(kPeer, Identity('b'), u"b.txt"_s, second));
    // The receiver's save also writes the record that the tool added, hence two entries in the
    // file.
    ASSERT_TRUE(receiver.Save());
    EXPECT_EQ(SavedUins().size(), 2u);

    // The tool finishes its file: its save must not bring the record back from the file,
    // nor keep the other one out.
    ASSERT_TRUE(tool.Remove(kPeer, Identity('a')));
    EXPECT_FALSE(tool.Remove(kPeer, Identity('a')));
    ASSERT_TRUE(tool.Save());
  }
  // An empty final name is the sign of a missing record here; found would be false for both
  // records, as neither has a temporary file.
  EXPECT_TRUE(Look(kPeer, 'a').finalName.isEmpty());
  EXPECT_EQ(Look(kPeer, 'b').finalName, u"b.txt"_s);

  // The last record removed: the empty list is written too.
  {
    CRegainRecords records;
    ASSERT_TRUE(records.Remove(kPeer, Identity('b')));
    ASSERT_TRUE(records.Save());
  }
  EXPECT_TRUE(QFile::exists(Plain(u"regain.db"_s)));
  EXPECT_TRUE(SavedUins().empty());
  EXPECT_TRUE(Look(kPeer, 'b').finalName.isEmpty());
}

TEST_F(RegainRecordsTest, ResumeNamesAreMadeUniqueAmongRecordsAndFiles) {
  struct Held {
    char identity;
    const char16_t* resumeName;
  };
  struct Case {
    const char* what;
    std::vector<Held> held;
    std::vector<const char16_t*> files;
    char identity;
    const char16_t* asked;
    const char16_t* stored;
  };
  // The number is appended after the whole name, so x.tmp is followed by x.tmp1 and x.tmp2. In the
  // fourth case x.tmp belongs to the later record and x.tmp1 to the earlier one, so a numbered
  // name has to be checked against the whole list again and not just against the records that
  // follow. A record asking for its own name keeps it even though the file exists, since that file
  // is what it resumes.
  const Case cases[] = {
      {"free", {{'a', u"x.tmp"}}, {}, 'b', u"y.tmp", u"y.tmp"},
      {"another record's", {{'a', u"x.tmp"}}, {}, 'b', u"x.tmp", u"x.tmp1"},
      {"another record's, and a file", {{'a', u"x.tmp"}}, {u"x.tmp1"}, 'b', u"x.tmp", u"x.tmp2"},
      {"an older record holds the numbered name", {{'a', u"x.tmp1"}, {'c', u"x.tmp"}}, {}, 'b', u"x.tmp", u"x.tmp2"},
      {"a file of no record", {}, {u"x.tmp"}, 'b', u"x.tmp", u"x.tmp1"},
      {"its own record's, with its file", {{'b', u"x.tmp"}}, {u"x.tmp"}, 'b', u"x.tmp", u"x.tmp"},
      {"its own record, a new name that is taken", {{'a', u"y.tmp"}, {'b', u"x.tmp"}}, {}, 'b', u"y.tmp", u"y.tmp1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the files of the previous case; signing in again afterwards gives the case an empty
    // folder.
    QDir(Plain(QString())).removeRecursively();
    SignIn(u"10001"_s);
    CRegainRecords records;
    for (const Held& held : c.held) {
      QString name = u"UserDataMisc:"_s + QString::fromUtf16(held.resumeName);
      ASSERT_TRUE(records.Add(kPeer, Identity(held.identity), u"held"_s, name));
    }
    // The files come after the held records: a file already on disk would make Add number the held
    // name, as the fifth case shows.
    for (const char16_t* file : c.files) Touch(QString::fromUtf16(file));
    QString asked = u"UserDataMisc:"_s + QString::fromUtf16(c.asked);
    ASSERT_TRUE(records.Add(kPeer, Identity(c.identity), u"new.txt"_s, asked));
    EXPECT_EQ(asked, u"UserDataMisc:"_s + QString::fromUtf16(c.stored));
    // Nothing has been saved, so this lookup works on the list shared with the instance above.
    const Names names = Look(kPeer, c.identity);
    EXPECT_EQ(names.resumeName, asked);
    EXPECT_EQ(names.finalName, u"new.txt"_s);
  }
}

TEST_F(RegainRecordsTest, AFullListDropsItsOldestRecord) {
  {
    CRegainRecords records;
    // 101 records just fill the list, and the check after the save shows that none has been
    // dropped yet.
    for (DWORD uin = 1; uin <= 101; ++uin) {
      QString resume = u"UserDataMisc:"_s + QString::number(uin);
      ASSERT_TRUE(records.Add(uin, Identity('a'), u"f"_s, resume));
    }
    ASSERT_TRUE(records.Save());
  }
  EXPECT_EQ(SavedUins().size(), 101u);
  {
    CRegainRecords records;
    QString resume = u"UserDataMisc:new"_s;
    ASSERT_TRUE(records.Add(500, Identity('a'), u"f"_s, resume));
    ASSERT_TRUE(records.Save());
  }
  const std::vector<DWORD> uins = SavedUins();
  ASSERT_EQ(uins.size(), 101u);
  // The 102nd record pushed out uin 1, so the list now starts at 2 and the new record stands at
  // the end.
  EXPECT_EQ(uins.front(), 2u);
  EXPECT_EQ(uins.back(), 500u);
}

TEST_F(RegainRecordsTest, RecordsOutsideTheLimitsAreRefusedOrSkipped) {
  CRegainRecords records;
  QString resume = u"UserDataMisc:x.tmp"_s;
  EXPECT_FALSE(records.Add(kPeer, Identity('a', 16), u"f"_s, resume));
  EXPECT_FALSE(records.Add(kPeer, Identity('a'), QString(513, u'n'), resume));
  // The alias has 13 units, so the whole name has 513, the length just refused for a final name.
  QString tooLong = u"UserDataMisc:"_s + QString(500, u'n');
  EXPECT_FALSE(records.Add(kPeer, Identity('a'), u"f"_s, tooLong));
  // 512 units are still accepted, which puts the limit for final names between this call and the
  // refused 513.
  EXPECT_TRUE(records.Add(kPeer, Identity('a'), QString(512, u'n'), resume));
  EXPECT_FALSE(Look(kPeer, 'a').finalName.isEmpty());
}

TEST_F(RegainRecordsTest, LoadingKeepsTheRecordsBeforeABrokenOne) {
  ComPtr<IBaseArray> array;
  ASSERT_TRUE(BaseData::CreateArray(array.Put()));
  AddElement(array.get(), 1, Identity('a'), u"UserDataMisc:one"_s);
  AddElement(array.get(), 2, Identity('b', 16), u"UserDataMisc:short"_s);  // skipped
  AddElement(array.get(), 1, Identity('a'), u"UserDataMisc:again"_s);      // replaces the names of the first
  AddElement(array.get(), 3, Identity('c'), u"UserDataMisc:three"_s);
  AddElement(array.get(), 4, Identity('d'), u"UserDataMisc:four"_s, 3);  // no resume name: the list ends
  AddElement(array.get(), 5, Identity('e'), u"UserDataMisc:five"_s);
  WriteFile(array.get());

  EXPECT_EQ(Look(1, 'a').resumeName, u"UserDataMisc:again"_s);
  EXPECT_EQ(Look(1, 'a').finalName, u"final-UserDataMisc:again"_s);
  EXPECT_TRUE(Look(2, 'b').finalName.isEmpty());
  // Record 3 is present, so the short identity before it cost one element and did not end the
  // loading.
  EXPECT_EQ(Look(3, 'c').resumeName, u"UserDataMisc:three"_s);
  EXPECT_TRUE(Look(4, 'd').finalName.isEmpty());
  EXPECT_TRUE(Look(5, 'e').finalName.isEmpty());

  // A file that is no packed array reads as an empty list, and the next save replaces it.
  WriteFile("not a packed array"_ba);
  // No instance is alive at this point, so the list is read afresh from the broken file and the
  // records of the earlier lookups are gone.
  CRegainRecords records;
  QString resume = u"UserDataMisc:x.tmp"_s;
  ASSERT_TRUE(records.Add(kPeer, Identity('a'), u"f"_s, resume));
  ASSERT_TRUE(records.Save());
  EXPECT_EQ(SavedUins(), std::vector<DWORD>{kPeer});
}

TEST_F(RegainRecordsTest, EachAccountKeepsItsOwnList) {
  CRegainRecords first;
  QString resume = u"UserDataMisc:a.tmp"_s;
  ASSERT_TRUE(first.Add(kPeer, Identity('a'), u"a.txt"_s, resume));

  SignIn(u"10002"_s);
  CRegainRecords second;
  QString finalName, resumeName;
  DWORD length = 0;
  EXPECT_FALSE(second.Find(kPeer, Identity('a'), finalName, resumeName, length));
  EXPECT_TRUE(finalName.isEmpty());
  // The resume name is still a.tmp, but that is held in the other account's list and is free in
  // this one.
  ASSERT_TRUE(second.Add(kPeer + 1, Identity('b'), u"b.txt"_s, resume));
  ASSERT_TRUE(second.Save());

  // The first account's list still goes to the first account's file.
  ASSERT_TRUE(first.Save());
  // An instance stays with the account it was made under, although "UserDataMisc:" has pointed
  // elsewhere since.
  EXPECT_EQ(SavedUins(u"10001"_s), std::vector<DWORD>{kPeer});
  EXPECT_EQ(SavedUins(u"10002"_s), std::vector<DWORD>{kPeer + 1});
}

TEST_F(RegainRecordsTest, AFailedSaveLeavesTheOldFile) {
  {
    CRegainRecords records;
    QString resume = u"UserDataMisc:a.tmp"_s;
    ASSERT_TRUE(records.Add(kPeer, Identity('a'), u"a.txt"_s, resume));
    ASSERT_TRUE(records.Save());
  }
  // The file cannot be written beside the list: a folder stands in the way.
  ASSERT_TRUE(QDir().mkpath(Plain(u"regain.db.tmp"_s)));
  CRegainRecords records;
  ASSERT_TRUE(records.Remove(kPeer, Identity('a')));
  // The folder has the name the save needs for its neighbouring file, so the save fails before
  // regain.db is touched.
  EXPECT_FALSE(records.Save());
  EXPECT_EQ(SavedUins(), std::vector<DWORD>{kPeer});

  // Any instance of the account saves the list once the way is clear.
  ASSERT_TRUE(QDir(Plain(u"regain.db.tmp"_s)).removeRecursively());
  // Made while the first instance is alive, so it shares the list with the removal still unsaved.
  // Its Save must write that change although this instance made none itself.
  CRegainRecords other;
  EXPECT_TRUE(other.Save());
  EXPECT_TRUE(SavedUins().empty());
}

}  // namespace
