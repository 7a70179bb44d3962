// The chat settings over Storage's real registry, whose current-user database lies in a
// temporary folder: defaults of a fresh registry, the per-Uin records, the events the
// component fires, and what it does without a registry.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QDir>
#include <QTemporaryDir>

#include "interfaces/chat_session.h"
#include "interfaces/storage_registry.h"
#include "kernel/messages/msg_util.h"
#include "settings/talkpane_setting.h"
#include "shared/base_data.h"
#include "storage/file_view.h"
#include "testing/core/storage_components.h"
#include "testing/core/test_core.h"
#include "testing/ui/ui_state.h"

using namespace Qt::StringLiterals;
using talkpane::CTalkpaneSetting;

namespace {

// The Uin handed to the component as the own user; calls that take no Uin, such as GetSafeDegree,
// work on its record.
constexpr DWORD kSelf = 10001;
constexpr DWORD kOther = 10002;

using testing_ui::NewArray;
using testing_ui::NewData;

// A missing array and a failing one both count as 0, so a test that expects 0 does not tell "no
// array" from "empty array".
UINT countOf(IBaseArray* array) {
  UINT count = 0;
  if (!array || FAILED(array->GetCount(&count))) return 0;
  return count;
}
// Reads up to the first null character, so szFaceName must be terminated and whatever follows the
// terminator is not compared.
QString face(const CHARFORMAT2W& format) { return QString::fromUtf16(format.szFaceName); }

// Keeps each value in the order heard, repeats included, so a test can check how often the event
// fired and not just its last value. The private destructor rules out a plain local object; the
// fixture holds it through a ComPtr.
class SendModeSink final : public ComObject<SendModeSink, SingleThreadCount, ISendModeEvt> {
 public:
  std::vector<BOOL> heard;
  HRESULT OnSendModeEvt(BOOL on) override {
    heard.push_back(on);
    return S_OK;
  }

 private:
  ~SendModeSink() = default;
};

// Records the key and the event number and drops the data that comes with them.
class SessionEventSink final : public ComObject<SessionEventSink, SingleThreadCount, IChatSessionEvt> {
 public:
  std::vector<std::pair<DWORD, int>> heard;
  HRESULT OnChatSessionEvt(DWORD key, int event, IBaseData*) override {
    heard.emplace_back(key, event);
    return S_OK;
  }
  // Answers S_OK without touching the BOOL, so the caller's value stands.
  HRESULT QueryCloseSession(DWORD, int, BOOL*) override { return S_OK; }

 private:
  ~SessionEventSink() = default;
};

class TalkpaneSettingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    // The view may exist already, for instance from an earlier test in the same process, so it is
    // made only when missing.
    if (!StorageBase::FileView::IsFileViewExist(u"OSRoot:"_s))
      (void)StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, QString(), u"OSRoot:"_s, 0, 0);
    m_core = std::make_unique<testing_core::TestCore>(testing_core::StorageComponents());
    ASSERT_TRUE(m_core->started());
    m_registry = m_core->service<IIMRegistry>();
    ASSERT_TRUE(m_registry);
    // The folder has to be there before the registry is pointed at a database file inside it.
    ASSERT_TRUE(QDir().mkpath(m_dir.filePath(u"user"_s)));
    ASSERT_EQ(m_registry->SetCurrentUserPath(BStr(m_dir.filePath(u"user/user.db"_s)).get()), S_OK);
    m_core->registerExtension(uuidof<ISendModeEvt>(), m_sendMode.get());
    m_core->registerExtension(uuidof<IChatSessionEvt>(), m_sessionEvents.get());
  }

  // Each call gives a new component over the same registry. Tests use one after reload(), so that
  // the values come from the store and not from anything m_settings may hold.
  ComPtr<CTalkpaneSetting> make() {
    return CTalkpaneSetting::Make([] { return kSelf; });
  }

  // The record array as stored in the key "Talkpane".
  ComPtr<IBaseArray> storedArray(const char16_t* name) {
    // Whichever step fails, the result is a null array, which countOf turns into 0; a test can
    // therefore ask for a record before the key exists.
    ComPtr<IIMRegistryKey> domain, key;
    ComPtr<IBaseArray> array;
    if (SUCCEEDED(m_registry->OpenDomain(BStr(u"Talkpane_Setting").get(), domain.Put())) &&
        SUCCEEDED(domain->OpenKey(BStr(u"Talkpane").get(), key.Put())))
      (void)key->OpenArrayData(BStr(name).get(), array.Put());
    return array;
  }
  // Writes the domain to the database and reads it back from there.
  void reload() {
    ASSERT_EQ(m_registry->SaveAllDomains(), S_OK);
    ComPtr<IIMRegistryKey> domain;
    ASSERT_EQ(m_registry->RegisterDomainEx(BStr(u"Talkpane_Setting").get(), REG_FILE_TYPE_DB, REG_SCOPE_CURRENTUSER, 1,
                                           domain.Put()),
              S_OK);
  }

  // Members are destroyed in reverse order: the settings, sinks and registry pointer go before the
  // core, and the temporary folder goes last, after the core whose database lies in it.
  QTemporaryDir m_dir;
  std::unique_ptr<testing_core::TestCore> m_core;
  ComPtr<IIMRegistry> m_registry;
  ComPtr<SendModeSink> m_sendMode = SendModeSink::Make();
  ComPtr<SessionEventSink> m_sessionEvents = SessionEventSink::Make();
  // Built with the fixture, before SetUp starts the core, so making the component cannot depend on
  // the registry being there; it has to be reached later, when a setting is used.
  ComPtr<CTalkpaneSetting> m_settings = make();
};

// One row per option: its getter and setter and what a fresh registry reports.
struct Option {
  const char* name;
  // Pointers to interface members let one loop drive each option, here and in the test without a
  // registry.
  HRESULT (ITalkpaneSetting::*get)(BOOL*);
  HRESULT (ITalkpaneSetting::*set)(BOOL);
  BOOL fresh;
};
const Option kOptions[] = {
    {"send by Enter", &ITalkpaneSetting::GetSendMsgByEnter, &ITalkpaneSetting::SetSendMsgByEnter, FALSE},
    {"close after send", &ITalkpaneSetting::GetCloseAfterSend, &ITalkpaneSetting::SetCloseAfterSend, FALSE},
    {"auto show", &ITalkpaneSetting::GetAutoShow, &ITalkpaneSetting::SetAutoShow, FALSE},
    {"side bar", &ITalkpaneSetting::GetShowSidebar, &ITalkpaneSetting::SetShowSidebar, TRUE},
    {"face shortcuts", &ITalkpaneSetting::GetFaceCfg, &ITalkpaneSetting::SetFaceCfg, TRUE},
};

TEST_F(TalkpaneSettingTest, OptionsStartAtTheirDefaultsAndKeepWhatIsWritten) {
  for (const Option& option : kOptions) {
    SCOPED_TRACE(option.name);
    // Preset to the opposite of the expected value, so a getter that returns S_OK without writing
    // is caught. For the side bar: starts FALSE, must read TRUE, then FALSE is written and must
    // survive the reload.
    BOOL on = !option.fresh;
    EXPECT_EQ((m_settings.get()->*option.get)(&on), S_OK);
    EXPECT_EQ(on, option.fresh);
    EXPECT_EQ((m_settings.get()->*option.set)(!option.fresh), S_OK);
  }
  reload();
  for (const Option& option : kOptions) {
    SCOPED_TRACE(option.name);
    BOOL on = option.fresh;
    // The temporary component lives until the end of the full expression, long enough for the call
    // through its raw pointer.
    EXPECT_EQ((make().get()->*option.get)(&on), S_OK);
    EXPECT_EQ(on, !option.fresh);
  }
}

TEST_F(TalkpaneSettingTest, FramePositionIsKeptPerUin) {
  RECT rect{1, 2, 3, 4};
  EXPECT_EQ(m_settings->GetFramePosition(kSelf, &rect), E_FAIL);
  // The OR is zero only if all four sides are, so a failed read must clear the 1, 2, 3, 4 the
  // caller passed in.
  EXPECT_EQ(rect.left | rect.top | rect.right | rect.bottom, 0);

  ASSERT_EQ(m_settings->SetFramePosition(kSelf, RECT{10, 20, 410, 380}), S_OK);
  ASSERT_EQ(m_settings->SetFramePosition(kSelf, RECT{-5, 30, 400, 390}), S_OK);  // updates the record
  reload();
  ASSERT_EQ(make()->GetFramePosition(kSelf, &rect), S_OK);
  // The negative left edge also shows that coordinates are kept with their sign, as a window on a
  // monitor to the left needs.
  EXPECT_EQ((std::vector<LONG>{rect.left, rect.top, rect.right, rect.bottom}), (std::vector<LONG>{-5, 30, 400, 390}));
  EXPECT_EQ(countOf(storedArray(u"arFramePosition").get()), 1u);
  EXPECT_EQ(m_settings->GetFramePosition(kOther, &rect), E_FAIL);
}

TEST_F(TalkpaneSettingTest, CharFormatDefaultsIsStoredAndRoundsSizesToWholePoints) {
  CHARFORMAT2W format;
  // Never read: nothing is stored.
  CHARFORMAT2W bold = DefaultChatCharFormat();
  bold.dwEffects |= CFE_BOLD;
  ASSERT_EQ(m_settings->SetCharFormat(kSelf, bold), S_OK);
  EXPECT_EQ(countOf(storedArray(u"CharFormat").get()), 0u);

  // This first read makes the record, and it holds the defaults: the bold written before is gone,
  // since dwEffects has CFE_PROTECTED alone.
  ASSERT_EQ(m_settings->GetCharFormat(kSelf, &format), S_OK);
  EXPECT_EQ(format.cbSize, 116u);
  EXPECT_EQ(format.dwMask, 0xF800003Fu);
  EXPECT_EQ(format.dwEffects, CFE_PROTECTED);
  // Heights are in twips, twenty to the point, so 200 is 10 points.
  EXPECT_EQ(format.yHeight, 200);
  EXPECT_EQ(format.crTextColor, 0u);
  EXPECT_EQ(face(format), u"宋体"_s);
  EXPECT_EQ(countOf(storedArray(u"CharFormat").get()), 1u);

  CHARFORMAT2W chosen = DefaultChatCharFormat();
  chosen.dwEffects = CFE_BOLD | CFE_ITALIC;
  // A COLORREF is laid out as 0x00BBGGRR, so this is blue 255, green 128, red 0; three different
  // parts would reveal a swapped order.
  chosen.crTextColor = 0x00FF8000;
  chosen.yHeight = 210;  // 10.5 points
  const QString arial = u"Arial"_s;
  // copy_n below copies the five letters without a terminator, so the whole field is cleared
  // first.
  std::fill(std::begin(chosen.szFaceName), std::end(chosen.szFaceName), u'\0');
  std::copy_n(arial.utf16(), arial.size(), chosen.szFaceName);
  ASSERT_EQ(m_settings->SetCharFormat(kSelf, chosen), S_OK);
  reload();
  ASSERT_EQ(make()->GetCharFormat(kSelf, &format), S_OK);
  EXPECT_EQ(format.dwEffects, CFE_BOLD | CFE_ITALIC);
  EXPECT_EQ(format.crTextColor, 0x00FF8000u);
  // 210 twips are 10.5 points; the half is dropped and 10 points come back as 200. Rounding up
  // would give 220.
  EXPECT_EQ(format.yHeight, 200);
  EXPECT_EQ(format.dwMask, chosen.dwMask);
  EXPECT_EQ(face(format), arial);
}

TEST_F(TalkpaneSettingTest, FileReceivingRecordIsMadeWithDefaultsWhenFirstRead) {
  const QString folder = CTalkpaneSetting::DefaultRecvFolder();
  BOOL save = FALSE;
  // Neither 7 nor the FALSE above is a default, so the checks below prove that both were written.
  DWORD degree = 7;
  BStr path;
  ASSERT_EQ(m_settings->GetSendFileCfg(kOther, &save, &degree, path.Put()), S_OK);
  EXPECT_EQ(save, TRUE);
  EXPECT_EQ(degree, 0u);
  EXPECT_EQ(path.ToQString(), folder);
  EXPECT_EQ(countOf(storedArray(u"SendFileCfg").get()), 1u);

  ASSERT_EQ(m_settings->SetSendFileCfg(kOther, FALSE, 2, BStr(u"/tmp/in"_s).get()), S_OK);
  ASSERT_EQ(m_settings->GetSendFileCfg(kOther, &save, &degree, path.Put()), S_OK);
  EXPECT_EQ(save, FALSE);
  EXPECT_EQ(degree, 2u);
  EXPECT_EQ(path.ToQString(), u"/tmp/in"_s);

  // The own user's folder: none stored yet, so none can be set; an empty one reads as the
  // default, which is then stored.
  EXPECT_EQ(m_settings->SetRecvFilePath(BStr(u"/tmp/x"_s).get()), E_FAIL);
  // Reading the degree makes the own user's record with its defaults, and that is why the
  // SetRecvFilePath below succeeds where the one above failed.
  ASSERT_EQ(m_settings->GetSafeDegree(&degree), S_OK);
  EXPECT_EQ(degree, 0u);
  ASSERT_EQ(m_settings->SetRecvFilePath(BStr(u""_s).get()), S_OK);
  ASSERT_EQ(m_settings->GetRecvFilePath(path.Put()), S_OK);
  EXPECT_EQ(path.ToQString(), folder);
  ASSERT_EQ(m_settings->SetSafeDegree(3), S_OK);
  reload();
  // Read through the per-Uin call, which shows that SetSafeDegree and SetRecvFilePath work on the
  // same record as GetSendFileCfg for the own Uin.
  ASSERT_EQ(make()->GetSendFileCfg(kSelf, &save, &degree, path.Put()), S_OK);
  EXPECT_EQ(degree, 3u);
  EXPECT_EQ(path.ToQString(), folder);
}

TEST_F(TalkpaneSettingTest, ShieldedEntriesComeFromTheFirstRecordOfTheUin) {
  ComPtr<IBaseArray> entries;
  EXPECT_EQ(m_settings->GetShieldBuddy(kSelf, entries.Put()), E_FAIL);

  const auto first = NewData();
  (void)first->SetDword(u"dwShieldUin", 1);
  const auto second = NewData();
  (void)second->SetDword(u"dwShieldUin", 2);
  // Each call adds a record of its own, even for a Uin that has one already, hence two stored
  // records. The read below stops at the first, so it returns the one entry with 1 and the entry
  // with 2 does not show.
  ASSERT_EQ(m_settings->AddShieldBuddy(kSelf, first.get()), S_OK);
  ASSERT_EQ(m_settings->AddShieldBuddy(kSelf, second.get()), S_OK);
  EXPECT_EQ(countOf(storedArray(u"ShieldBuddy").get()), 2u);

  ASSERT_EQ(m_settings->GetShieldBuddy(kSelf, entries.Put()), S_OK);
  ASSERT_EQ(countOf(entries.get()), 1u);
  ComPtr<IBaseData> entry;
  DWORD shielded = 0;
  ASSERT_EQ(entries->GetData(0, entry.Put()), S_OK);
  ASSERT_EQ(entry->GetDword(u"dwShieldUin", &shielded), S_OK);
  EXPECT_EQ(shielded, 1u);

  // A record made without an entry holds no list.
  ASSERT_EQ(m_settings->AddShieldBuddy(kOther, nullptr), S_OK);
  EXPECT_EQ(m_settings->GetShieldBuddy(kOther, entries.Put()), E_FAIL);
}

TEST_F(TalkpaneSettingTest, TemporaryBlackListFindsTheFirstMatchAndAnnouncesChanges) {
  // Both presets differ from the answer for no match, FALSE and -1. The call takes no Uin and
  // searches the own user's list, and a missing list counts as no match, not as a failure.
  BOOL found = TRUE;
  LONG index = 0;
  ASSERT_EQ(m_settings->IsInTempBlackList(500, &found, &index), S_OK);
  EXPECT_EQ(found, FALSE);
  EXPECT_EQ(index, -1);

  // Setting a list for a Uin without a record makes the record and still tells the sinks.
  const auto list = NewArray();
  // 500 stands at indexes 1 and 2, so the search must give 1, the first of the two; 600 is absent
  // and must reset the index to -1.
  for (const DWORD id : {400u, 500u, 500u}) {
    ComPtr<IBaseData> entry;
    ASSERT_EQ(list->CreateData(entry.Put()), S_OK);
    (void)entry->SetDword(u"dwTempID", id);
  }
  ASSERT_EQ(m_settings->SetTempBlackList(kSelf, list.get()), S_OK);
  // Exactly one announcement, keyed by the Uin whose list was set.
  EXPECT_EQ(m_sessionEvents->heard, (std::vector<std::pair<DWORD, int>>{{kSelf, 8}}));
  reload();
  ASSERT_EQ(make()->IsInTempBlackList(500, &found, &index), S_OK);
  EXPECT_EQ(found, TRUE);
  EXPECT_EQ(index, 1);
  ASSERT_EQ(m_settings->IsInTempBlackList(600, &found, &index), S_OK);
  EXPECT_EQ(found, FALSE);
  EXPECT_EQ(index, -1);

  // A Uin without a list gets an empty one, stored.
  ComPtr<IBaseArray> other;
  ASSERT_EQ(m_settings->GetTempBlackList(kOther, other.Put()), S_OK);
  EXPECT_EQ(countOf(other.get()), 0u);
  // One record made by the write for the own Uin and one by the mere read for the other.
  EXPECT_EQ(countOf(storedArray(u"AllUserTempBlack").get()), 2u);
}

TEST_F(TalkpaneSettingTest, OnlyTheSendKeyIsAnnouncedAndEveryTimeItIsWritten) {
  ASSERT_EQ(m_settings->SetSendMsgByEnter(TRUE), S_OK);
  // The value is the same as before and is announced again: the component does not compare with
  // what is stored. The option written next must stay silent.
  ASSERT_EQ(m_settings->SetSendMsgByEnter(TRUE), S_OK);
  ASSERT_EQ(m_settings->SetCloseAfterSend(TRUE), S_OK);
  EXPECT_EQ(m_sendMode->heard, (std::vector<BOOL>{TRUE, TRUE}));
  EXPECT_TRUE(m_sessionEvents->heard.empty());
}

// Without a registry the options report their presets, writes do nothing and the records
// that would have to be made fail.
TEST(TalkpaneSettingWithoutRegistry, ReportsPresetsAndRefusesToMakeRecords) {
  // The core starts with an empty component list, so no registry service can be found.
  testing_core::TestCore core({});
  ASSERT_TRUE(core.started());
  const auto settings = CTalkpaneSetting::Make([] { return kSelf; });
  for (const Option& option : kOptions) {
    SCOPED_TRACE(option.name);
    BOOL on = !option.fresh;
    EXPECT_EQ((settings.get()->*option.get)(&on), S_OK);
    EXPECT_EQ(on, option.fresh);
    // The write reports success although nothing can be kept, so the return value does not tell a
    // caller that an option was stored.
    EXPECT_EQ((settings.get()->*option.set)(!option.fresh), S_OK);
  }
  CHARFORMAT2W format;
  BOOL save = FALSE;
  DWORD degree = 0;
  BStr folder;
  ComPtr<IBaseArray> list;
  EXPECT_EQ(settings->GetCharFormat(kSelf, &format), E_FAIL);
  EXPECT_EQ(settings->GetSendFileCfg(kSelf, &save, &degree, folder.Put()), E_FAIL);
  EXPECT_EQ(settings->GetSafeDegree(&degree), E_FAIL);
  EXPECT_EQ(settings->GetRecvFilePath(folder.Put()), E_FAIL);
  EXPECT_EQ(settings->AddShieldBuddy(kSelf, nullptr), E_FAIL);
  EXPECT_EQ(settings->GetTempBlackList(kSelf, list.Put()), E_FAIL);
  EXPECT_EQ(settings->SetTempBlackList(kSelf, NewArray().get()), E_FAIL);
  // Succeeds where SetTempBlackList fails: with no record to update, SetCharFormat does nothing,
  // while the black list has to make one.
  EXPECT_EQ(settings->SetCharFormat(kSelf, DefaultChatCharFormat()), S_OK);
}

}  // namespace
