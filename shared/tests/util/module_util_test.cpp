/*
 * Covers the registration of COM classes and the small helpers of MiscUtil. The registration tests
 * point the registry at a file in a temporary folder, let ComModule write its keys there, read
 * them back through port::registry and then remove them with the same arguments. The other tests
 * need no fixture: they check GUID parsing, the range of ids, session keys rebuilt from their
 * packed offsets, and the digest of the running program.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "port/module.h"
#include "port/registry.h"
#include "shared/buffer.h"
#include "shared/com_module.h"
#include "shared/md5.h"
#include "shared/misc_util.h"

using namespace Qt::StringLiterals;
namespace reg = port::registry;

namespace {

constexpr GUID kTypeLib = "{11111111-2222-3333-4444-555555555555}"_guid;
constexpr CLSID kClass = "{A1B2C3D4-0000-4000-8000-00000000AB01}"_guid;

// The store path is set before each test and replaced in TearDown, which runs before m_dir is
// destroyed and its folder deleted. Each test therefore starts with an empty store.
class Registration : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    reg::SetStorePathForTesting(m_dir.filePath(u"registry.json"_s));
  }
  void TearDown() override { reg::SetStorePathForTesting({}); }
  QTemporaryDir m_dir;
};

TEST_F(Registration, MapForProgramAndLibrary) {
  ComModule::RegistrarMap program;
  ASSERT_EQ(ComModule::BuildRegistrarMap(program, {kTypeLib}), S_OK);
  const QString self = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
  // A program's path is put in quotes for the registry, while Module_Raw keeps it bare. For a
  // library, further down, both are the same.
  EXPECT_EQ(program[u"Module"_s], u'"' + self + u'"');
  EXPECT_EQ(program[u"Module_Raw"_s], self);
  EXPECT_EQ(program[u"MODULETYPE"_s], u"LocalServer32"_s);
  EXPECT_EQ(program[u"MODULEGUID"_s], u"{11111111-2222-3333-4444-555555555555}"_s);
  EXPECT_EQ(program.count(u"APPID"_s), 0u);

  ComModule::RegistrarMap library;
  // An address inside libzvport.so tells the function which module is meant; without one it
  // describes the running program.
  const auto* inLibrary = reinterpret_cast<const void*>(&port::ProgramFolder);
  ASSERT_EQ(ComModule::BuildRegistrarMap(library, {kTypeLib, kClass}, inLibrary), S_OK);
  EXPECT_EQ(library[u"Module"_s], library[u"Module_Raw"_s]);
  EXPECT_TRUE(library[u"Module"_s].endsWith(u"libzvport.so"_s));
  EXPECT_EQ(library[u"MODULETYPE"_s], u"InprocServer32"_s);
  EXPECT_EQ(library[u"APPID"_s], kClass.ToString());
}

TEST_F(Registration, WritesAndRemovesClassKeys) {
  const auto* inLibrary = reinterpret_cast<const void*>(&port::ProgramFolder);
  // The flag true writes the keys and false removes them. The ProgIDs are built from the name
  // given: CAccountList.CAccountList.1, and the same without .1 as the version-independent one.
  ASSERT_EQ(ComModule::UpdateRegistry({kTypeLib}, kClass, u"CAccountList"_s, true, inLibrary), S_OK);
  const auto root = reg::Root::ClassesRoot;
  const QString clsidKey = u"CLSID\\"_s + kClass.ToString();
  EXPECT_EQ(reg::Value(root, clsidKey, {}), u"CAccountList Object"_s);
  EXPECT_EQ(reg::Value(root, clsidKey + u"\\ProgID"_s, {}), u"CAccountList.CAccountList.1"_s);
  EXPECT_EQ(reg::Value(root, clsidKey + u"\\VersionIndependentProgID"_s, {}), u"CAccountList.CAccountList"_s);
  EXPECT_TRUE(reg::KeyExists(root, clsidKey + u"\\Programmable"_s));
  EXPECT_TRUE(reg::Value(root, clsidKey + u"\\InprocServer32"_s, {})->endsWith(u"libzvport.so"_s));
  EXPECT_EQ(reg::Value(root, clsidKey + u"\\InprocServer32"_s, u"ThreadingModel"_s), u"apartment"_s);
  EXPECT_EQ(reg::Value(root, clsidKey + u"\\TypeLib"_s, {}), kTypeLib.ToString());
  EXPECT_EQ(reg::Value(root, u"CAccountList.CAccountList.1\\CLSID"_s, {}), kClass.ToString());
  EXPECT_EQ(reg::Value(root, u"CAccountList.CAccountList\\CurVer"_s, {}), u"CAccountList.CAccountList.1"_s);

  ASSERT_EQ(ComModule::UpdateRegistry({kTypeLib}, kClass, u"CAccountList"_s, false, inLibrary), S_OK);
  EXPECT_FALSE(reg::KeyExists(root, clsidKey));
  EXPECT_FALSE(reg::KeyExists(root, u"CAccountList.CAccountList.1"_s));
  EXPECT_FALSE(reg::KeyExists(root, u"CAccountList.CAccountList"_s));
  EXPECT_TRUE(reg::KeyExists(root, u"CLSID"_s));  // shared parent stays
}

TEST_F(Registration, AStoredProgIdReplacesTheNamedOnes) {
  const auto* inLibrary = reinterpret_cast<const void*>(&port::ProgramFolder);
  const QString cut = u"CLongConnectionConfig.CLongConnection.1"_s;  // a name cut to 39 characters
  ASSERT_EQ(ComModule::UpdateRegistry({kTypeLib}, kClass, u"CLongConnectionConfig"_s, true, inLibrary, cut), S_OK);
  const auto root = reg::Root::ClassesRoot;
  const QString clsidKey = u"CLSID\\"_s + kClass.ToString();
  EXPECT_EQ(reg::Value(root, clsidKey, {}), u"CLongConnectionConfig Object"_s);
  EXPECT_EQ(reg::Value(root, clsidKey + u"\\ProgID"_s, {}), cut);
  // The version-independent id is the stored ProgID without its ".1", not one built from the class
  // name. Built from the name, the ProgID would have 45 characters instead of 39.
  EXPECT_EQ(reg::Value(root, clsidKey + u"\\VersionIndependentProgID"_s, {}),
            u"CLongConnectionConfig.CLongConnection"_s);
  EXPECT_EQ(reg::Value(root, cut + u"\\CLSID"_s, {}), kClass.ToString());
  EXPECT_EQ(reg::Value(root, u"CLongConnectionConfig.CLongConnection\\CurVer"_s, {}), cut);
  EXPECT_FALSE(reg::KeyExists(root, u"CLongConnectionConfig.CLongConnectionConfig.1"_s));

  // Removal needs the same stored ProgID as the registration, because the keys to delete are named
  // after it.
  ASSERT_EQ(ComModule::UpdateRegistry({kTypeLib}, kClass, u"CLongConnectionConfig"_s, false, inLibrary, cut), S_OK);
  EXPECT_FALSE(reg::KeyExists(root, cut));
  EXPECT_FALSE(reg::KeyExists(root, u"CLongConnectionConfig.CLongConnection"_s));
  EXPECT_FALSE(reg::KeyExists(root, clsidKey));
}

TEST(MiscUtil, ParseGuidBracedAndBare) {
  GUID braced, bare, untouched = kTypeLib;
  EXPECT_EQ(MiscUtil::ParseGuid(u"{A1B2C3D4-0000-4000-8000-00000000AB01}"_s, braced), S_OK);
  EXPECT_EQ(MiscUtil::ParseGuid(u"a1b2c3d4-0000-4000-8000-00000000ab01"_s, bare), S_OK);
  EXPECT_EQ(braced, kClass);
  EXPECT_EQ(bare, kClass);
  // One digit short. The call fails and leaves the output as it was, which is why untouched starts
  // with a known value.
  EXPECT_EQ(MiscUtil::ParseGuid(u"a1b2c3d4-0000-4000-8000-00000000ab0"_s, untouched), CO_E_CLASSSTRING);
  EXPECT_EQ(untouched, kTypeLib);
}

TEST(MiscUtil, UniqueIdRange) {
  // The ids are only sampled here: each of 1000 must lie in 0 to 32767, but repeats are not
  // checked.
  for (int i = 0; i < 1000; ++i) {
    const int id = MiscUtil::MakeUniqueId();
    ASSERT_GE(id, 0);
    ASSERT_LE(id, 32767);
  }
}

TEST(MiscUtil, KeyTableAndSessionKey) {
  BYTE table[MiscUtil::kKeyTableSize];
  EXPECT_EQ(MiscUtil::InitKeyTable(table), table);
  const QByteArray text = MiscUtil::DefaultKeyText();
  ASSERT_EQ(text.size(), 262);
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(table), 262), text);
  // The text fills bytes 0 to 261, a zero follows it, and the text starts over at 263 with 'a'.
  EXPECT_EQ(table[262], 0);
  EXPECT_EQ(table[263], 'a');
  EXPECT_EQ(table[265], 'a');

  // The other side rebuilds the key from the packed offsets.
  for (int round = 0; round < 200; ++round) {
    BYTE key[MiscUtil::kSessionKeySize];
    const DWORD packed = MiscUtil::PickSessionKey(table, key);
    for (int i = 0; i < 4; ++i) {
      // The four offsets are packed with the first in the highest byte: 0x0A141E28 gives 10, 20,
      // 30 and 40. Each names four consecutive table bytes, which together form the 16 bytes of
      // the key.
      const DWORD offset = (packed >> (24 - 8 * i)) & 0xFF;
      // The highest offset, 254, reads bytes 254 to 257 and so stays inside the 262 bytes of text.
      ASSERT_LE(offset, 254u);
      ASSERT_EQ(std::memcmp(key + 4 * i, table + offset, 4), 0);
    }
  }

  // A key text from a setting replaces the default; a longer one is cut to 262 bytes.
  MiscUtil::InitKeyTable(table, QByteArray(300, 'k'));
  EXPECT_EQ(table[261], 'k');
  EXPECT_EQ(table[262], 0);
}

TEST(MiscUtil, HashProgramFileIsDigestOfExecutable) {
  QFile self(QCoreApplication::applicationFilePath());
  ASSERT_TRUE(self.open(QIODevice::ReadOnly));
  const QByteArray bytes = self.readAll();
  BYTE expected[16];
  Md5Digest::Digest(bytes.constData(), std::size_t(bytes.size()), expected);
  // Starts with other content, so the comparison also shows that the digest replaces what the
  // buffer held and is not appended to it.
  CBuffer holder("old", 3);
  EXPECT_TRUE(MiscUtil::HashProgramFile(holder));
  EXPECT_EQ(holder, CBuffer(expected, 16));
}

}  // namespace
