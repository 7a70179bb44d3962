/*
 * Runs the registry service against real files in a temporary folder: domains are registered by
 * name, values are set on their keys, and a second registry over the same folder shows what
 * reached the disk. `makeRegistry` sets the all-user path only, so a test that wants current-user
 * domains sets that path itself. The last test makes its registry directly, because its file has
 * to be in place before the path is set.
 */
#include "registry/registry.h"
#include "shared/buffer.h"
#include "storage_fixture.h"

using namespace Qt::StringLiterals;

class Registry : public StorageViews {
 protected:
  // Calling this twice in one test gives two registries over the same all-user file, which is how
  // the tests read back what was saved.
  ComPtr<CIMRegistry> makeRegistry() {
    auto registry = CIMRegistry::Make();
    // The folder `missing` is never created, so the path is refused. The good path further down
    // must still be taken after this failure.
    EXPECT_EQ(registry->SetAllUserPath(BStr(m_dir.path() + u"/missing/global.db"_s).get()), E_FAIL);
    QDir().mkpath(m_dir.path() + u"/all"_s);
    QDir().mkpath(m_dir.path() + u"/user"_s);
    EXPECT_EQ(registry->SetAllUserPath(BStr(m_dir.path() + u"/all/global.db"_s).get()), S_OK);
    return registry;
  }
};

TEST_F(Registry, AnotherUsersPathReadsTheirDomainsAfresh) {
  auto registry = makeRegistry();
  QDir().mkpath(m_dir.path() + u"/other"_s);
  ASSERT_EQ(registry->SetCurrentUserPath(BStr(m_dir.path() + u"/user/global.db"_s).get()), S_OK);
  ComPtr<IIMRegistryKey> first;
  ASSERT_EQ(registry->RegisterDomain(b(u"Login").get(), 0, REG_SCOPE_CURRENTUSER, first.Put()), S_OK);
  EXPECT_EQ(first->SetDWord(b(u"dwValue").get(), 1), S_OK);
  ComPtr<IIMRegistryKey> shared;
  ASSERT_EQ(registry->RegisterDomain(b(u"Shared").get(), 0, REG_SCOPE_ALLUSER, shared.Put()), S_OK);

  // No `SaveAllDomains` has run yet, so the value 1 set above has to survive the change of path
  // itself.
  ASSERT_EQ(registry->SetCurrentUserPath(BStr(m_dir.path() + u"/other/global.db"_s).get()), S_OK);
  ComPtr<IIMRegistryKey> second;
  ASSERT_EQ(registry->RegisterDomain(b(u"Login").get(), 0, REG_SCOPE_CURRENTUSER, second.Put()), S_OK);
  // `first` is still held, so a new key cannot reuse its address; different pointers mean
  // different objects.
  EXPECT_NE(second.get(), first.get());
  DWORD value = 0;
  EXPECT_EQ(second->GetDWord(b(u"dwValue").get(), &value), E_BD_NOTFOUND);
  ComPtr<IIMRegistryKey> sameShared;
  ASSERT_EQ(registry->OpenDomain(b(u"Shared").get(), sameShared.Put()), S_OK);
  EXPECT_EQ(sameShared.get(), shared.get());  // all-user domains stay
  EXPECT_EQ(registry->SaveAllDomains(), S_OK);

  // The first user's value went to the first user's file.
  ASSERT_EQ(registry->SetCurrentUserPath(BStr(m_dir.path() + u"/user/global.db"_s).get()), S_OK);
  ComPtr<IIMRegistryKey> back;
  ASSERT_EQ(registry->RegisterDomain(b(u"Login").get(), 0, REG_SCOPE_CURRENTUSER, back.Put()), S_OK);
  EXPECT_EQ(back->GetDWord(b(u"dwValue").get(), &value), S_OK);
  EXPECT_EQ(value, 1u);
}

TEST_F(Registry, DomainsPersistAndReload) {
  auto registry = makeRegistry();
  ComPtr<IIMRegistryKey> key;
  // The current-user path was not set here, so a domain of that scope is refused while the
  // all-user one is accepted.
  EXPECT_EQ(registry->RegisterDomain(b(u"Settings").get(), 0, REG_SCOPE_CURRENTUSER, key.Put()), E_FAIL);
  EXPECT_EQ(registry->RegisterDomain(b(u"Settings").get(), 0, REG_SCOPE_ALLUSER, key.Put()), S_OK);
  ComPtr<IIMRegistryKey> same;
  // An open domain is found by its name: asking with another scope returns the key that is already
  // open.
  EXPECT_EQ(registry->RegisterDomain(b(u"Settings").get(), 0, REG_SCOPE_MEMORY, same.Put()), S_OK);
  EXPECT_EQ(same.get(), key.get());

  EXPECT_EQ(key->SetDWord(b(u"dwCount").get(), 7), S_OK);
  EXPECT_EQ(key->SetString(b(u"strName").get(), b(u"张三").get()), S_OK);
  EXPECT_EQ(key->SetDWord(b(u"strName").get(), 1), E_FAIL);  // kind is kept
  DWORD value = 0;
  // A value of another kind and a value that does not exist give different errors, so callers can
  // tell them apart.
  EXPECT_EQ(key->GetDWord(b(u"strName").get(), &value), E_BD_TYPEMISMATCH);
  EXPECT_EQ(key->GetDWord(b(u"missing").get(), &value), E_BD_NOTFOUND);
  EXPECT_EQ(key->SetBool(b(u"@bLocal").get(), 1), S_OK);
  ComPtr<IIMRegistryKey> sub1, sub2;
  EXPECT_EQ(key->CreateKey(b(u"Window").get(), sub1.Put()), S_OK);
  // Creating a sub-key that exists opens it: the 12 written through `sub1` is read through `sub2`.
  EXPECT_EQ(key->CreateKey(b(u"Window").get(), sub2.Put()), S_OK);
  EXPECT_EQ(sub1->SetDWord(b(u"dwLeft").get(), 12), S_OK);
  EXPECT_EQ(sub2->GetDWord(b(u"dwLeft").get(), &value), S_OK);
  EXPECT_EQ(value, 12u);
  ComPtr<IIMRegistryArray> array;
  EXPECT_EQ(key->OpenArray(b(u"arrList").get(), REG_ARRAY_DWORD, array.Put()), E_FAIL);
  // For 4, which is not an array kind it makes, the call answers S_OK but hands out no array, so
  // the result code alone does not prove there is one.
  EXPECT_EQ(key->CreateArray(b(u"arrList").get(), 4, array.Put()), S_OK);
  EXPECT_EQ(array.get(), nullptr);
  ASSERT_EQ(key->CreateArray(b(u"arrList").get(), REG_ARRAY_DWORD, array.Put()), S_OK);
  auto dwords = array.As<IIMRegistryDWordArray>();
  ASSERT_TRUE(dwords);
  EXPECT_EQ(dwords->Add(5), S_OK);
  // The array holds one element, at index 0, so 1 is the first index past the end.
  EXPECT_EQ(dwords->GetAt(1, &value), E_INVALIDARG);
  EXPECT_EQ(key->DeleteValue(b(u"nothing").get()), S_FALSE);

  EXPECT_EQ(registry->CloseDomain(b(u"Settings").get()), S_OK);
  EXPECT_EQ(registry->CloseDomain(b(u"Unknown").get()), S_FALSE);
  // This has to come before the second registry is made, since that one sees only what is in the
  // file.
  EXPECT_EQ(registry->SaveAllDomains(), S_OK);

  // A new service reads what the first wrote; local "@" values are gone.
  auto again = makeRegistry();
  ComPtr<IIMRegistryKey> loaded;
  ASSERT_EQ(again->RegisterDomain(b(u"Settings").get(), 0, REG_SCOPE_ALLUSER, loaded.Put()), S_OK);
  EXPECT_EQ(loaded->GetDWord(b(u"dwCount").get(), &value), S_OK);
  EXPECT_EQ(value, 7u);
  BStr name;
  EXPECT_EQ(loaded->GetString(b(u"strName").get(), name.Put()), S_OK);
  EXPECT_EQ(name.ToQString(), u"张三"_s);
  BOOL local = 0;
  EXPECT_EQ(loaded->GetBool(b(u"@bLocal").get(), &local), E_BD_NOTFOUND);
  ComPtr<IIMRegistryKey> window;
  // `OpenKey` rather than `CreateKey`, so the sub-key must have come from the file.
  ASSERT_EQ(loaded->OpenKey(b(u"Window").get(), window.Put()), S_OK);
  EXPECT_EQ(window->GetDWord(b(u"dwLeft").get(), &value), S_OK);
  EXPECT_EQ(value, 12u);

  // Reload drops unwritten changes.
  EXPECT_EQ(loaded->SetDWord(b(u"dwCount").get(), 99), S_OK);
  ComPtr<IIMRegistryKey> reloaded;
  // The 1 asks for a fresh read even though the domain is open: 99 was never saved, so the count
  // is 7 again.
  ASSERT_EQ(again->RegisterDomainEx(b(u"Settings").get(), 0, REG_SCOPE_ALLUSER, 1, reloaded.Put()), S_OK);
  EXPECT_NE(reloaded.get(), loaded.get());
  EXPECT_EQ(reloaded->GetDWord(b(u"dwCount").get(), &value), S_OK);
  EXPECT_EQ(value, 7u);
  EXPECT_EQ(again->SaveAllDomains(), S_OK);
}

TEST_F(Registry, NamesAreBoundAndLongNamesRefused) {
  auto registry = makeRegistry();
  // The quote and the semicolon would end a string and a statement if the name were pasted into
  // SQL text.
  const QString quoted = u"it's'; drop table registry;--"_s;
  ComPtr<IIMRegistryKey> key;
  ASSERT_EQ(registry->RegisterDomain(BStr(quoted).get(), 0, REG_SCOPE_ALLUSER, key.Put()), S_OK);
  EXPECT_EQ(key->SetDWord(b(u"dwX").get(), 1), S_OK);
  // A name of 129 characters works in memory; only its storing is refused, so the value is missing
  // after the reload.
  const QString tooLong(129, u'n');
  ComPtr<IIMRegistryKey> longKey;
  ASSERT_EQ(registry->RegisterDomain(BStr(tooLong).get(), 0, REG_SCOPE_ALLUSER, longKey.Put()), S_OK);
  EXPECT_EQ(longKey->SetDWord(b(u"dwX").get(), 1), S_OK);
  // The save still answers S_OK with the long name left out, and the other domain is written all
  // the same.
  EXPECT_EQ(registry->SaveAllDomains(), S_OK);

  auto again = makeRegistry();
  DWORD value = 0;
  ASSERT_EQ(again->RegisterDomain(BStr(quoted).get(), 0, REG_SCOPE_ALLUSER, key.Put()), S_OK);
  EXPECT_EQ(key->GetDWord(b(u"dwX").get(), &value), S_OK);
  ASSERT_EQ(again->RegisterDomain(BStr(tooLong).get(), 0, REG_SCOPE_ALLUSER, longKey.Put()), S_OK);
  EXPECT_EQ(longKey->GetDWord(b(u"dwX").get(), &value), E_BD_NOTFOUND);
  EXPECT_EQ(again->SaveAllDomains(), S_OK);
}

// A registry file that is not a database is refused and left as it is.
TEST_F(Registry, AFileThatIsNotADatabaseIsRefusedAndLeftAsItIs) {
  const QString path = m_dir.path() + u"/all/global.db"_s;
  // The file needs content, because SQLite takes an empty file for a new database.
  const QByteArray junk(4096, 'x');
  writeFile(path, junk);
  auto registry = CIMRegistry::Make();
  EXPECT_EQ(registry->SetAllUserPath(BStr(path).get()), E_FAIL);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), junk);
}
