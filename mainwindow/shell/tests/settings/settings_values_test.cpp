// The plain values of the settings key, the window rectangles per account, and what the
// component does without a registry.
#include <QFileInfo>

#include "settings_fixture.h"

using namespace Qt::StringLiterals;
using homedeck::CHomedeckSetting;

namespace homedeck_test {
namespace {

// Qt repeats the owner's permissions as the current user's; those are left out.
constexpr int kOwnerGroupOther = 0x7077;

TEST_F(SettingsTest, FirstUseCreatesTheKeyAndAsksForTheCloseChoice) {
  BOOL noExit = FALSE;
  // The status tells the caller that no choice has been stored, while the output already holds the
  // default TRUE. A caller that looks at the flag alone cannot tell the two apart.
  EXPECT_EQ(m_settings->GetNoExit(&noExit), E_BD_NOTFOUND);
  EXPECT_EQ(noExit, TRUE);

  // Reading was enough to create the key, together with its defaults for the two window flags.
  const auto key = storedKey();
  ASSERT_TRUE(key);
  BOOL topMost = -1, autoHide = -1;
  EXPECT_EQ(key->GetBool(b(u"bIsTopMost"_s).get(), &topMost), S_OK);
  EXPECT_EQ(key->GetBool(b(u"bAutoHide"_s).get(), &autoHide), S_OK);
  EXPECT_EQ(topMost, FALSE);
  EXPECT_EQ(autoHide, TRUE);

  // The database holds the proxy password and every user's records: only its owner reads it.
  EXPECT_EQ(QFileInfo(databaseFile()).permissions() & kOwnerGroupOther,
            QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  EXPECT_EQ(QFileInfo(QFileInfo(databaseFile()).path()).permissions() & kOwnerGroupOther,
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

  ASSERT_EQ(m_settings->SetNoExit(FALSE), S_OK);
  reload();
  // A stored FALSE gives S_OK, so it is not mistaken for a choice still to be made.
  EXPECT_EQ(make()->GetNoExit(&noExit), S_OK);
  EXPECT_EQ(noExit, FALSE);
}

// One row per plain value: its stored name, default, and a value to store.
struct PlainValue {
  const char16_t* name;
  // The fallback and the stored value differ in every row, so a setter that did nothing would be
  // noticed.
  DWORD fallback;
  DWORD stored;
  // The values travel as DWORD whatever their real type, which lets one loop handle flags, bytes
  // and numbers.
  HRESULT (*get)(CHomedeckSetting&, DWORD&);
  HRESULT (*set)(CHomedeckSetting&, DWORD);
  // Reads the registry key directly, past the component, and so checks the stored name and type as
  // well as the value.
  HRESULT (*read)(IIMRegistryKey&, BSTR, DWORD&);
};

HRESULT readBool(IIMRegistryKey& key, BSTR name, DWORD& value) {
  // The registry call gets a real BOOL and the result is widened afterwards.
  BOOL flag = 0;
  const HRESULT hr = key.GetBool(name, &flag);
  value = DWORD(flag);
  return hr;
}
HRESULT readByte(IIMRegistryKey& key, BSTR name, DWORD& value) {
  BYTE byte = 0;
  const HRESULT hr = key.GetByte(name, &byte);
  // Widening from a BYTE clears the upper bytes, so the whole DWORD can be compared.
  value = byte;
  return hr;
}
HRESULT readDword(IIMRegistryKey& key, BSTR name, DWORD& value) { return key.GetDWord(name, &value); }

// The lambdas capture nothing, which is what lets them become plain function pointers. The two
// flag getters write straight into the DWORD, as BOOL has the same size.
const PlainValue kPlainValues[] = {
    {u"bIsTopMost", FALSE, TRUE,
     [](CHomedeckSetting& s, DWORD& v) { return s.GetTopMost(reinterpret_cast<BOOL*>(&v)); },
     [](CHomedeckSetting& s, DWORD v) { return s.SetTopMost(BOOL(v)); }, readBool},
    {u"bAutoHide", TRUE, FALSE,
     [](CHomedeckSetting& s, DWORD& v) { return s.GetAutoHide(reinterpret_cast<BOOL*>(&v)); },
     [](CHomedeckSetting& s, DWORD v) { return s.SetAutoHide(BOOL(v)); }, readBool},
    {u"dwContactHeadMode", 2, 1, [](CHomedeckSetting& s, DWORD& v) { return s.GetContactHeadMode(&v); },
     [](CHomedeckSetting& s, DWORD v) { return s.SetContactHeadMode(v); }, readDword},
    {u"FauxcamSize", 0, 3, [](CHomedeckSetting& s, DWORD& v) { return s.GetVideoWindowSize(&v); },
     [](CHomedeckSetting& s, DWORD v) { return s.SetVideoWindowSize(v); }, readDword},
    {u"MicrophoneSize", 30, 7, [](CHomedeckSetting& s, DWORD& v) { return s.GetMicrophoneSize(&v); },
     [](CHomedeckSetting& s, DWORD v) { return s.SetMicrophoneSize(v); }, readDword},
    {u"SpeakerSize", 100, 55, [](CHomedeckSetting& s, DWORD& v) { return s.GetSpeakerSize(&v); },
     [](CHomedeckSetting& s, DWORD v) { return s.SetSpeakerSize(v); }, readDword},
    {u"NetOperatorsType", 0, 2,
     [](CHomedeckSetting& s, DWORD& v) {
       // The getter writes a single byte. Given the DWORD itself, it would leave the other three
       // bytes of 0xDEADBEEF in place and the comparison with 0 would fail.
       BYTE type = 0xEE;
       const HRESULT hr = s.GetNetOperatorsType(&type);
       v = type;
       return hr;
     },
     [](CHomedeckSetting& s, DWORD v) { return s.SetNetOperatorsType(BYTE(v)); }, readByte},
    {u"GiftXmlFileVersion", 0, 20130401, [](CHomedeckSetting& s, DWORD& v) { return s.GetGiftXmlFileVersion(&v); },
     [](CHomedeckSetting& s, DWORD v) { return s.SetGiftXmlFileVersion(v); }, readDword},
};

TEST_F(SettingsTest, PlainValuesHaveDefaultsAndAreStoredUnderTheirNames) {
  for (const PlainValue& row : kPlainValues) {
    const QString name = QString::fromUtf16(row.name);
    // Set anew for each row, so a getter that reports S_OK without writing is caught.
    DWORD value = 0xDEADBEEF;
    EXPECT_EQ(row.get(*m_settings, value), S_OK) << name.toStdString();
    EXPECT_EQ(value, row.fallback) << name.toStdString();
    EXPECT_EQ(row.set(*m_settings, row.stored), S_OK) << name.toStdString();
  }
  reload();
  const auto key = storedKey();
  ASSERT_TRUE(key);
  // Each row is then checked twice: in the key under its stored name, and through a component that
  // did not take part in the storing.
  const auto again = make();
  for (const PlainValue& row : kPlainValues) {
    const QString name = QString::fromUtf16(row.name);
    DWORD value = 0xDEADBEEF;
    EXPECT_EQ(row.read(*key, b(name).get(), value), S_OK) << name.toStdString();
    EXPECT_EQ(value, row.stored) << name.toStdString();
    EXPECT_EQ(row.get(*again, value), S_OK) << name.toStdString();
    EXPECT_EQ(value, row.stored) << name.toStdString();
  }
}

// The two volume getters write their default into the key: 30 and 100 are found there although no
// setter was called.
TEST_F(SettingsTest, VolumesStoreTheirDefaultWhenMissingAndOtherTypesKeepTheDefault) {
  DWORD volume = 0;
  ASSERT_EQ(m_settings->GetMicrophoneSize(&volume), S_OK);
  EXPECT_EQ(volume, 30u);
  ASSERT_EQ(m_settings->GetSpeakerSize(&volume), S_OK);
  EXPECT_EQ(volume, 100u);
  const auto key = storedKey();
  ASSERT_TRUE(key);
  for (const auto& [name, fallback] : {std::pair{u"MicrophoneSize", 30u}, {u"SpeakerSize", 100u}}) {
    volume = 0;
    EXPECT_EQ(key->GetDWord(BStr(name).get(), &volume), S_OK);
    EXPECT_EQ(volume, fallback);
  }

  // A value of another type is neither read nor replaced.
  ASSERT_EQ(key->SetString(b(u"dwContactHeadMode"_s).get(), b(u"big"_s).get()), S_OK);
  DWORD mode = 0;
  EXPECT_EQ(m_settings->GetContactHeadMode(&mode), S_OK);
  EXPECT_EQ(mode, 2u);
  // S_OK again does not mean stored: the text "big" keeps its place, and GetContactHeadMode goes
  // on giving the default 2.
  EXPECT_EQ(m_settings->SetContactHeadMode(1), S_OK);
  BStr text;
  EXPECT_EQ(key->GetString(b(u"dwContactHeadMode"_s).get(), text.Put()), S_OK);
  EXPECT_EQ(text.ToQString(), u"big"_s);
}

TEST_F(SettingsTest, TextValuesReplaceTheCallersTextOnlyWhenStored) {
  // Member pointers let the same steps run for both addresses. Getter and setter in a row must
  // belong to the name beside them.
  struct Row {
    HRESULT (CHomedeckSetting::*get)(BSTR*);
    HRESULT (CHomedeckSetting::*set)(BSTR);
    const char16_t* name;
  };
  const Row rows[] = {{&CHomedeckSetting::GetPresentGiftUrl, &CHomedeckSetting::SetPresentGiftUrl, u"PresentGiftUrl"},
                      {&CHomedeckSetting::GetGroupBoxUrl, &CHomedeckSetting::SetGroupBoxUrl, u"GroupBoxUrl"}};
  for (const Row& row : rows) {
    EXPECT_EQ(((*m_settings).*row.get)(nullptr), E_POINTER);
    // The getter may replace this string, so it is allocated as a BSTR and freed once at the end,
    // whichever text it then holds.
    BSTR held = SysAllocString(u"http://before/");
    // With nothing stored the getter still reports S_OK and leaves the caller's text as it was, so
    // a caller can put its own default there first.
    EXPECT_EQ(((*m_settings).*row.get)(&held), S_OK);
    EXPECT_EQ(ToQString(held), u"http://before/"_s);
    ASSERT_EQ(((*m_settings).*row.set)(b(u"http://gift.example/page?x=1"_s).get()), S_OK);
    EXPECT_EQ(((*m_settings).*row.get)(&held), S_OK);
    EXPECT_EQ(ToQString(held), u"http://gift.example/page?x=1"_s);
    SysFreeString(held);
    BStr stored;
    EXPECT_EQ(storedKey()->GetString(BStr(row.name).get(), stored.Put()), S_OK);
  }
}

TEST_F(SettingsTest, TopMostAndAutoHideReachTheMainWindowAfterTheyAreStored) {
  std::vector<BOOL> storedAtCall;
  m_manager->onCall = [&](const testing_stubs::FakeHomedeck::Call& call) {
    // Other calls to the manager are passed over, so the list holds one entry for each apply call.
    if (call.name != u"ApplyTopMost" && call.name != u"ApplyAutoHide") return;
    BOOL topMost = -1, autoHide = -1;
    (void)storedKey()->GetBool(b(u"bIsTopMost"_s).get(), &topMost);
    (void)storedKey()->GetBool(b(u"bAutoHide"_s).get(), &autoHide);
    // Packs both stored flags into one number. From FALSE and TRUE, the first call gives 1 * 10 +
    // 1 = 11, the second 10, the third 0. Were the window told before the store is written, the
    // first would read 1.
    storedAtCall.push_back(topMost * 10 + autoHide);
  };
  ASSERT_EQ(m_settings->SetTopMost(TRUE), S_OK);
  ASSERT_EQ(m_settings->SetAutoHide(FALSE), S_OK);
  ASSERT_EQ(m_settings->SetTopMost(FALSE), S_OK);
  EXPECT_EQ(m_manager->argsOf(u"ApplyTopMost"_s), (std::vector<QStringList>{{u"1"_s}, {u"0"_s}}));
  EXPECT_EQ(m_manager->argsOf(u"ApplyAutoHide"_s), (std::vector<QStringList>{{u"0"_s}}));
  EXPECT_EQ(storedAtCall, (std::vector<BOOL>{11, 10, 0}));
}

TEST_F(SettingsTest, WindowRectanglesAreKeptPerAccountExactly) {
  RECT rect{};
  ASSERT_EQ(m_settings->GetWindowPos(b(u"Trader"_s).get(), &rect), S_OK);
  // On the fixture's screen of 1280 the default rectangle is 268 wide and ends 40 short of the
  // right edge.
  EXPECT_EQ(corners(rect), (Corners{972, 100, 1240, 727}));
  // The name differs from the one above in its first letter's case alone and must get a record of
  // its own. The four numbers are corners, not a position and a size.
  ASSERT_EQ(m_settings->SetWindowPos(b(u"trader"_s).get(), 1, 2, 300, 700), S_OK);
  ASSERT_EQ(m_settings->SetWindowPos(nullptr, 5, 6, 7, 8), S_OK);  // the main window's own record
  ASSERT_EQ(m_settings->SetWindowPos(b(u"trader"_s).get(), 10, 20, 310, 720), S_OK);

  reload();
  const auto again = make();
  const struct {
    // "Trader" keeps its default and "trader" has the later of its two rectangles. The empty name
    // finds what was stored under a null account.
    QString account;
    Corners rect;
  } expected[] = {{u"Trader"_s, {972, 100, 1240, 727}}, {u"trader"_s, {10, 20, 310, 720}}, {u""_s, {5, 6, 7, 8}}};
  for (const auto& row : expected) {
    ASSERT_EQ(again->GetWindowPos(b(row.account).get(), &rect), S_OK);
    EXPECT_EQ(corners(rect), row.rect) << row.account.toStdString();
  }
  // Four calls came before the reload, but the second write for "trader" replaced the first, which
  // leaves three records.
  EXPECT_EQ(countOf(storedArray(u"arHomedeckPosition").get()), 3u);
  EXPECT_EQ(again->GetWindowPos(b(u"x"_s).get(), nullptr), E_POINTER);
}

TEST_F(SettingsTest, WithoutARegistryGettersGiveDefaultsAndRecordsFail) {
  // The callback refuses the registry from now on, and a new component is made so that nothing
  // obtained earlier can help it.
  m_withRegistry = false;
  const auto lonely = make();
  BOOL flag = -1;
  // With a registry but no stored choice this is E_BD_NOTFOUND. Without a registry it is S_OK, so
  // the close question is not raised.
  EXPECT_EQ(lonely->GetNoExit(&flag), S_OK);
  EXPECT_EQ(flag, TRUE);
  EXPECT_EQ(lonely->GetAutoHide(&flag), S_OK);
  EXPECT_EQ(flag, TRUE);
  DWORD value = 99;
  EXPECT_EQ(lonely->GetMicrophoneSize(&value), S_OK);
  // The volume comes back as 0 here, not as the 30 given when a registry is present, and the 99 is
  // overwritten. The contact head mode below keeps its usual default of 2.
  EXPECT_EQ(value, 0u);
  EXPECT_EQ(lonely->GetContactHeadMode(&value), S_OK);
  EXPECT_EQ(value, 2u);
  EXPECT_EQ(lonely->SetContactHeadMode(1), S_OK);

  auto config = newData();
  BOOL on = 0, back = 0;
  DWORD minutes = 0;
  BYTE status = 0;
  ComPtr<IBaseData> record;
  // Record calls have no default to fall back on and fail, getters and setters alike.
  EXPECT_EQ(lonely->GetSoundConfig(0, config.get()), E_FAIL);
  EXPECT_EQ(lonely->SetSoundConfig(0, config.get()), E_FAIL);
  EXPECT_EQ(lonely->GetStatusConfig(kSelf, &on, &minutes, &status, &back), E_FAIL);
  EXPECT_EQ(lonely->SetStatusConfig(kSelf, 1, 5, 3, 1), E_FAIL);
  EXPECT_EQ(lonely->GetUpdateMode(kSelf, &status), E_FAIL);
  EXPECT_EQ(lonely->GetAgentConfig(record.Put()), E_FAIL);
  EXPECT_EQ(lonely->SetAgentConfig(config.get()), E_FAIL);
  EXPECT_EQ(lonely->GetBuddyConfig(kSelf, record.Put()), E_FAIL);
  EXPECT_EQ(lonely->GetVideoConfig(record.Put()), E_FAIL);
  // The exception among the setters: no video record means nothing to do, just as when the
  // registry is there but the record is not.
  EXPECT_EQ(lonely->SetVideoConfig(config.get()), S_OK);
  RECT rect{};
  // The call fails because no record can be kept, yet the default rectangle is filled in and can
  // still be used to place a window.
  EXPECT_EQ(lonely->GetWindowPos(b(u"a"_s).get(), &rect), E_FAIL);
  EXPECT_EQ(corners(rect), (Corners{972, 100, 1240, 727}));
  // The registry itself is still open to the test, so this shows that no call created the key. The
  // component made in SetUp did not either: the key appears on first use, not on construction.
  EXPECT_FALSE(storedKey());
}

TEST_F(SettingsTest, AnswersItsInterfaces) {
  for (const IID& iid : {uuidof<IUnknown>(), uuidof<IDispatch>(), uuidof<IHomedeckSetting>(), uuidof<IIMObject>(),
                         uuidof<IProvideClassInfo>()}) {
    // Declared inside the loop so that the reference from each query is released before the next.
    ComPtr<IUnknown> answer;
    EXPECT_EQ(m_settings->QueryInterface(iid, answer.PutVoid()), S_OK) << iid.ToString().toStdString();
  }
  ComPtr<IDispatch> dispatch;
  ASSERT_EQ(m_settings->QueryInterface(uuidof<IDispatch>(), dispatch.PutVoid()), S_OK);
  // The cast goes through IHomedeckSetting to name the base that is meant. Equal addresses show
  // that a caller holding IDispatch talks to the settings interface and not to some other dispatch
  // base.
  EXPECT_EQ(static_cast<IDispatch*>(static_cast<IHomedeckSetting*>(m_settings.get())), dispatch.get());
}

}  // namespace
}  // namespace homedeck_test
