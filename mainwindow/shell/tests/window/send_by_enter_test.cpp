/*
 * Runs homedeck::DefaultSendByEnter against a settings key kept in memory. The tests put a value
 * into the key's maps or leave them empty, call the function, and then look at the stored value
 * and at the count of successful writes. That count shows whether a value was written again, which
 * the value alone could not.
 */
#include <gtest/gtest.h>

#include <map>

#include "interfaces/storage_registry.h"
#include "port/bstr.h"
#include "shared/base_data.h"
#include "window/main_services.h"

using namespace Qt::StringLiterals;

namespace {

// A settings key with boolean and number values only.
class FakeKey final : public ComObject<FakeKey, SingleThreadCount, IIMRegistryKey> {
 public:
  std::map<QString, BOOL> bools;
  std::map<QString, DWORD> numbers;
  int writes = 0;

  HRESULT SetBool(BSTR name, BOOL value) override {
    // A name already holding a number refuses a boolean, and it does so before the count, so
    // `writes` counts stored values only.
    if (numbers.count(ToQString(name))) return E_FAIL;
    ++writes;
    bools[ToQString(name)] = value;
    return S_OK;
  }
  HRESULT GetBool(BSTR name, BOOL* value) override {
    // A value of another kind gets a different error from a missing one, so the caller can tell
    // "present but not boolean" from "absent".
    if (numbers.count(ToQString(name))) return E_BD_TYPEMISMATCH;
    const auto found = bools.find(ToQString(name));
    if (found == bools.end()) return E_BD_NOTFOUND;
    *value = found->second;
    return S_OK;
  }
  HRESULT CreateKey(BSTR, IIMRegistryKey**) override { return E_NOTIMPL; }
  HRESULT OpenKey(BSTR, IIMRegistryKey**) override { return E_NOTIMPL; }
  HRESULT CreateArray(BSTR, LONG, IIMRegistryArray**) override { return E_NOTIMPL; }
  HRESULT OpenArray(BSTR, LONG, IIMRegistryArray**) override { return E_NOTIMPL; }
  HRESULT CreateKeyData(BSTR, IBaseData**) override { return E_NOTIMPL; }
  HRESULT OpenKeyData(BSTR, IBaseData**) override { return E_NOTIMPL; }
  HRESULT CreateArrayData(BSTR, IBaseArray**) override { return E_NOTIMPL; }
  HRESULT OpenArrayData(BSTR, IBaseArray**) override { return E_NOTIMPL; }
  HRESULT SetByte(BSTR, BYTE) override { return E_NOTIMPL; }
  HRESULT GetByte(BSTR, BYTE*) override { return E_NOTIMPL; }
  HRESULT SetDWord(BSTR, DWORD) override { return E_NOTIMPL; }
  HRESULT GetDWord(BSTR, DWORD*) override { return E_NOTIMPL; }
  HRESULT SetString(BSTR, BSTR) override { return E_NOTIMPL; }
  HRESULT GetString(BSTR, BSTR*) override { return E_NOTIMPL; }
  HRESULT SetBuffer(BSTR, IBuffer*) override { return E_NOTIMPL; }
  HRESULT GetBuffer(BSTR, IBuffer**) override { return E_NOTIMPL; }
  HRESULT DeleteKey(BSTR) override { return E_NOTIMPL; }
  HRESULT DeleteValue(BSTR) override { return E_NOTIMPL; }

 private:
  // Private, so a test cannot put a key on the stack or delete it; it obtains one from Make.
  ~FakeKey() = default;
};

TEST(SendByEnterDefault, WrittenOnlyWhenMissingSoTheUsersChoiceSurvivesLogins) {
  const auto key = FakeKey::Make();
  homedeck::DefaultSendByEnter(key.get());
  EXPECT_EQ(key->bools.at(u"bSendMsgByEnter"_s), FALSE);

  // Set directly in the map, bypassing SetBool, so `writes` remains 1 from the first default and
  // must still be 1 after three more calls.
  key->bools[u"bSendMsgByEnter"_s] = TRUE;  // the user chose Enter
  for (int login = 0; login < 3; ++login) homedeck::DefaultSendByEnter(key.get());
  EXPECT_EQ(key->bools.at(u"bSendMsgByEnter"_s), TRUE);
  EXPECT_EQ(key->writes, 1);
}

TEST(SendByEnterDefault, AValueOfAnotherKindOrNoKeyIsLeftAlone) {
  const auto key = FakeKey::Make();
  key->numbers[u"bSendMsgByEnter"_s] = 7;
  homedeck::DefaultSendByEnter(key.get());
  EXPECT_EQ(key->writes, 0);
  // There is nothing to compare here: the test passes if the call returns normally with a null
  // key.
  homedeck::DefaultSendByEnter(nullptr);
}

}  // namespace
