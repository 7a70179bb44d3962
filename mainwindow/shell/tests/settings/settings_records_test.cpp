// The per-user and per-machine records of the settings key.
#include "settings_fixture.h"
#include "shared/path_util.h"

using namespace Qt::StringLiterals;

namespace homedeck_test {
namespace {

// Follows records through the settings component from three sides: what a getter returns, what
// lies in the stored array, and what a second component reads after reload(). The tests pin down
// which getters create a record with defaults, which setters refuse to work without one, and
// whether the caller gets a copy or the stored object itself. Changing m_selfUin plays the part of
// another user signing in. The small readers here drop the status and return a value, so a failed
// read shows up as a wrong value.
QString str(IBaseData* data, const char16_t* name) {
  QString text;
  (void)BaseData::GetStr(data, name, text);
  return text;
}
DWORD dword(IBaseData* data, const char16_t* name) {
  // The start value is one no test expects, so a read that leaves it untouched fails the
  // comparison.
  DWORD value = 0xDEADBEEF;
  (void)data->GetDword(name, &value);
  return value;
}
BOOL flag(IBaseData* data, const char16_t* name) {
  // -1 is neither TRUE nor FALSE, which keeps an unread flag apart from a stored FALSE.
  BOOL value = -1;
  (void)data->GetBool(name, &value);
  return value;
}
BYTE byte(IBaseData* data, const char16_t* name) {
  BYTE value = 0xEE;
  (void)data->GetByte(name, &value);
  return value;
}
ComPtr<IBaseArray> uins(std::initializer_list<DWORD> values) {
  auto array = newArray();
  for (DWORD value : values) (void)array->AddDword(value);
  return array;
}
std::vector<DWORD> valuesOf(IBaseArray* array) {
  std::vector<DWORD> values;
  UINT count = 0;
  if (!array || FAILED(array->GetCount(&count))) return values;
  for (UINT i = 0; i < count; ++i) {
    DWORD value = 0;
    // An element that does not read as a DWORD is skipped, so the result can be shorter than the
    // count and then fails the comparison with the expected list.
    if (SUCCEEDED(array->GetDword(i, &value))) values.push_back(value);
  }
  return values;
}

// GetSoundConfig makes the user's record with defaults when there is none and copies its fields
// into the caller's object. Fields it does not know, such as strCallers, stay in that object and
// do not enter the record.
TEST_F(SettingsTest, SoundSettingsBelongToTheSignedInUser) {
  auto config = newData();
  (void)config->SetStr(u"strCallers", u"kept");
  ASSERT_EQ(m_settings->GetSoundConfig(0, config.get()), S_OK);
  const QString sounds = PathUtil::GetSkinDir() + u"Sound/"_s;
  EXPECT_EQ(dword(config.get(), u"dwUin"), kSelf);
  EXPECT_EQ(flag(config.get(), u"bCloseAll"), FALSE);
  for (const char16_t* on : {u"bBuddyMsgStatus", u"bSysMsgStatus", u"bBuddyLoginStatus"})
    EXPECT_EQ(flag(config.get(), on), TRUE);
  EXPECT_EQ(str(config.get(), u"bsBuddyMsgFile"), sounds + u"msg.wav"_s);
  EXPECT_EQ(str(config.get(), u"bsSysMsgFile"), sounds + u"system.wav"_s);
  EXPECT_EQ(str(config.get(), u"bsBuddyLoginFile"), sounds + u"online.wav"_s);
  EXPECT_EQ(str(config.get(), u"strCallers"), u"kept"_s);

  // The caller's object is not the stored record: its later changes stay its own.
  (void)config->SetBool(u"bCloseAll", TRUE);
  auto fresh = newData();
  ASSERT_EQ(m_settings->GetSoundConfig(kSelf, fresh.get()), S_OK);
  EXPECT_EQ(flag(fresh.get(), u"bCloseAll"), FALSE);
  EXPECT_EQ(str(fresh.get(), u"strCallers"), u""_s);

  // The Uin argument is not used: the record is always the signed-in user's.
  auto change = newData();
  (void)change->SetBool(u"bSysMsgStatus", FALSE);
  (void)change->SetStr(u"bsSysMsgFile", u"/sounds/sys.wav");
  // The change carries two fields and is merged into the record, so bBuddyMsgStatus still reads
  // TRUE below.
  ASSERT_EQ(m_settings->SetSoundConfig(424242, change.get()), S_OK);
  reload();
  auto read = newData();
  // A new component after reload() has to take the values from the database.
  ASSERT_EQ(make()->GetSoundConfig(0, read.get()), S_OK);
  EXPECT_EQ(flag(read.get(), u"bSysMsgStatus"), FALSE);
  EXPECT_EQ(str(read.get(), u"bsSysMsgFile"), u"/sounds/sys.wav"_s);
  EXPECT_EQ(flag(read.get(), u"bBuddyMsgStatus"), TRUE);

  m_selfUin = 20002;
  // The new user has no sound record yet and the setter does not make one. The getter on the next
  // line does, which brings the stored array to two records, for 10001 and 20002.
  EXPECT_EQ(m_settings->SetSoundConfig(0, change.get()), E_FAIL);
  ASSERT_EQ(m_settings->GetSoundConfig(0, read.get()), S_OK);
  EXPECT_EQ(dword(read.get(), u"dwUin"), 20002u);
  EXPECT_EQ(countOf(storedArray(u"SoundCfg").get()), 2u);
  EXPECT_EQ(m_settings->GetSoundConfig(0, nullptr), E_POINTER);
}

TEST_F(SettingsTest, StatusAndUpdateRecordsAreMadeOnlyByTheirGetters) {
  // Setters never create a record.
  EXPECT_EQ(m_settings->SetStatusConfig(30003, FALSE, 9, 2, FALSE), E_FAIL);
  EXPECT_EQ(m_settings->SetUpdateMode(30003, 1), E_FAIL);
  EXPECT_EQ(countOf(storedArray(u"StatusCfg").get()), 0u);
  EXPECT_EQ(countOf(storedArray(u"AutoUpdateSettings").get()), 0u);

  // The outputs start at values that differ from the defaults TRUE, 5, 3, TRUE and 2, so each
  // default must really be written by the getter.
  BOOL on = -1, back = -1;
  DWORD minutes = 0;
  BYTE status = 0, mode = 0;
  ASSERT_EQ(m_settings->GetStatusConfig(30003, &on, &minutes, &status, &back), S_OK);
  EXPECT_EQ(std::tuple(on, minutes, status, back), std::tuple(TRUE, 5u, BYTE(3), TRUE));
  ASSERT_EQ(m_settings->GetUpdateMode(30003, &mode), S_OK);
  EXPECT_EQ(mode, 2);

  // The same kind of call that failed above succeeds now, because the getters have made the
  // records for 30003.
  ASSERT_EQ(m_settings->SetStatusConfig(30003, FALSE, 15, 2, FALSE), S_OK);
  ASSERT_EQ(m_settings->SetUpdateMode(30003, 0), S_OK);
  reload();
  const auto again = make();
  // Minutes 15 and status 2 come back, not the defaults 5 and 3, so a getter that finds a record
  // leaves its values alone.
  ASSERT_EQ(again->GetStatusConfig(30003, &on, &minutes, &status, &back), S_OK);
  EXPECT_EQ(std::tuple(on, minutes, status, back), std::tuple(FALSE, 15u, BYTE(2), FALSE));
  ASSERT_EQ(again->GetUpdateMode(30003, &mode), S_OK);
  EXPECT_EQ(mode, 0);
  // Another Uin has its own records.
  ASSERT_EQ(again->GetStatusConfig(40004, &on, &minutes, &status, &back), S_OK);
  EXPECT_EQ(std::tuple(on, minutes, status, back), std::tuple(TRUE, 5u, BYTE(3), TRUE));
  EXPECT_EQ(countOf(storedArray(u"StatusCfg").get()), 2u);
  // One null output is enough for E_POINTER, even with a record in place.
  EXPECT_EQ(again->GetStatusConfig(40004, &on, nullptr, &status, &back), E_POINTER);
}

// The proxy calls take no Uin, so a change made here applies to whoever is signed in.
TEST_F(SettingsTest, ProxySettingsAreOneSharedRecord) {
  ComPtr<IBaseData> agent;
  ASSERT_EQ(m_settings->GetAgentConfig(agent.Put()), S_OK);
  ASSERT_TRUE(agent);
  EXPECT_EQ(flag(agent.get(), u"bUseAgent"), FALSE);
  EXPECT_EQ(byte(agent.get(), u"cAgentType"), 0);
  EXPECT_EQ(dword(agent.get(), u"dwServer"), 0u);
  EXPECT_EQ(dword(agent.get(), u"dwPort"), 0u);
  EXPECT_EQ(str(agent.get(), u"bsName"), u""_s);
  EXPECT_EQ(str(agent.get(), u"bsPsw"), u""_s);

  // The record handed out is the stored one.
  (void)agent->SetDword(u"dwPort", 1080);
  auto change = newData();
  (void)change->SetBool(u"bUseAgent", TRUE);
  (void)change->SetStr(u"bsPsw", u"secret");
  // The change names bUseAgent and bsPsw but no port. The 1080 written straight into the
  // handed-out record must survive this merge and the reload.
  ASSERT_EQ(m_settings->SetAgentConfig(change.get()), S_OK);
  reload();
  ComPtr<IBaseData> stored;
  ASSERT_EQ(make()->GetAgentConfig(stored.Put()), S_OK);
  EXPECT_EQ(flag(stored.get(), u"bUseAgent"), TRUE);
  EXPECT_EQ(dword(stored.get(), u"dwPort"), 1080u);
  EXPECT_EQ(str(stored.get(), u"bsPsw"), u"secret"_s);
  EXPECT_EQ(m_settings->SetAgentConfig(nullptr), E_POINTER);
}

TEST_F(SettingsTest, BuddyAndVideoRecordsAreHandedOutThemselves) {
  // As with the sound record, a setter without an earlier getter fails.
  EXPECT_EQ(m_settings->SetBuddyConfig(50005, newData().get()), E_FAIL);
  ComPtr<IBaseData> buddy;
  ASSERT_EQ(m_settings->GetBuddyConfig(50005, buddy.Put()), S_OK);
  EXPECT_EQ(dword(buddy.get(), u"dwUin"), 50005u);
  EXPECT_EQ(dword(buddy.get(), u"dwType"), 1u);
  // Only "dwType" is taken from the caller.
  auto change = newData();
  (void)change->SetDword(u"dwType", 2);
  (void)change->SetDword(u"dwUin", 1);
  (void)change->SetStr(u"strOther", u"x");
  ASSERT_EQ(m_settings->SetBuddyConfig(50005, change.get()), S_OK);
  // buddy was fetched before the set call and shows the new type without being fetched again,
  // which proves that it is the stored record.
  EXPECT_EQ(dword(buddy.get(), u"dwType"), 2u);
  EXPECT_EQ(dword(buddy.get(), u"dwUin"), 50005u);
  EXPECT_EQ(str(buddy.get(), u"strOther"), u""_s);

  // Without a record, the video settings are left alone.
  auto video = newData();
  (void)video->SetByte(u"cDevice", 4);
  // Unlike the buddy setter, this one reports S_OK when there is no record, so success does not
  // mean that anything was stored.
  EXPECT_EQ(m_settings->SetVideoConfig(video.get()), S_OK);
  EXPECT_EQ(countOf(storedArray(u"VideoCfg").get()), 0u);
  ComPtr<IBaseData> stored;
  ASSERT_EQ(m_settings->GetVideoConfig(stored.Put()), S_OK);
  EXPECT_EQ(dword(stored.get(), u"dwUin"), kSelf);
  EXPECT_EQ(flag(stored.get(), u"bDefault"), TRUE);
  EXPECT_EQ(byte(stored.get(), u"cDevice"), 0);
  EXPECT_EQ(str(stored.get(), u"bsVideoDir"), PathUtil::GetSkinDir());
  // The call that did nothing before now reaches the record made by GetVideoConfig, and the
  // pointer already held sees device 4.
  ASSERT_EQ(m_settings->SetVideoConfig(video.get()), S_OK);
  EXPECT_EQ(byte(stored.get(), u"cDevice"), 4);
}

TEST_F(SettingsTest, BlockedContactsAreTheStoredListOfTheSignedInUser) {
  BOOL out = -1;
  EXPECT_EQ(m_settings->IsPutOut(7, &out), S_OK);
  // No record at all is an ordinary answer: S_OK with FALSE, not an error.
  EXPECT_EQ(out, FALSE);
  ComPtr<IBaseArray> list;
  ASSERT_EQ(m_settings->GetPutOutList(list.Put()), S_OK);
  ASSERT_TRUE(list);
  EXPECT_EQ(countOf(list.get()), 0u);
  (void)list->AddDword(7);  // a new array, not stored
  EXPECT_EQ(m_settings->IsPutOut(7, &out), S_OK);
  EXPECT_EQ(out, FALSE);

  const auto blocked = uins({7, 8});
  ASSERT_EQ(m_settings->SetPutOutList(blocked.get()), S_OK);
  (void)blocked->AddDword(9);  // stored itself
  // 9 was added to the array after SetPutOutList took it, yet it counts as blocked. A caller that
  // goes on using its array therefore changes the stored list.
  for (const auto& [uin, expected] : {std::pair{7u, TRUE}, {9u, TRUE}, {10u, FALSE}}) {
    EXPECT_EQ(m_settings->IsPutOut(uin, &out), S_OK);
    EXPECT_EQ(out, expected) << uin;
  }
  reload();
  ASSERT_EQ(make()->GetPutOutList(list.Put()), S_OK);
  EXPECT_EQ(valuesOf(list.get()), (std::vector<DWORD>{7, 8, 9}));

  // Another user sees nothing of it; a record without its list is reported.
  m_selfUin = 60006;
  EXPECT_EQ(m_settings->IsPutOut(7, &out), S_OK);
  EXPECT_EQ(out, FALSE);
  // The array is the live one, so a record made in it is seen by the component at once. This one
  // has a Uin but no list, which turns the earlier S_OK for this user into E_FAIL.
  const auto records = storedArray(u"PutoutCfg");
  ComPtr<IBaseData> bare;
  ASSERT_EQ(records->CreateData(bare.Put()), S_OK);
  (void)bare->SetDword(u"dwUin", 60006);
  EXPECT_EQ(m_settings->IsPutOut(7, &out), E_FAIL);
  EXPECT_EQ(out, FALSE);
}

TEST_F(SettingsTest, ShieldListsArePerGroupOfTheSignedInUser) {
  ComPtr<IBaseArray> list;
  int count = -1;
  BOOL shielded = -1;
  ASSERT_EQ(m_settings->GetShieldList(100, list.Put()), S_OK);
  EXPECT_EQ(countOf(list.get()), 0u);
  ASSERT_EQ(m_settings->GetShieldCount(100, &count), S_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(m_settings->IsShielded(1, 100, &shielded), S_OK);
  EXPECT_EQ(shielded, FALSE);

  const auto first = uins({1, 2, 3});
  ASSERT_EQ(m_settings->SetShieldList(100, first.get()), S_OK);
  ASSERT_EQ(m_settings->SetShieldList(200, uins({4}).get()), S_OK);
  ASSERT_EQ(m_settings->SetShieldList(100, uins({2, 5}).get()), S_OK);  // replaces
  // Groups 100 and 200 share the one record of the signed-in user. Setting group 100 twice adds no
  // second record.
  EXPECT_EQ(countOf(storedArray(u"GroupSheild").get()), 1u);

  reload();
  const auto again = make();
  // 1 was in the first list for group 100 and is gone after the replacement by 2 and 5. 4 is
  // shielded in group 200 but not in 100, and group 300 has no list at all.
  const struct {
    DWORD uin, group;
    BOOL shielded;
  } rows[] = {{2, 100, TRUE}, {5, 100, TRUE}, {1, 100, FALSE}, {4, 200, TRUE}, {4, 100, FALSE}, {2, 300, FALSE}};
  for (const auto& row : rows) {
    EXPECT_EQ(again->IsShielded(row.uin, row.group, &shielded), S_OK);
    EXPECT_EQ(shielded, row.shielded) << row.uin << " in " << row.group;
  }
  ASSERT_EQ(again->GetShieldCount(100, &count), S_OK);
  EXPECT_EQ(count, 2);
  ASSERT_EQ(again->GetShieldList(200, list.Put()), S_OK);
  EXPECT_EQ(valuesOf(list.get()), (std::vector<DWORD>{4}));

  // The same group number under another user starts empty, and setting its list leaves one record
  // for each of the two users.
  m_selfUin = 70007;
  EXPECT_EQ(again->IsShielded(2, 100, &shielded), S_OK);
  EXPECT_EQ(shielded, FALSE);
  ASSERT_EQ(again->SetShieldList(100, uins({9}).get()), S_OK);
  EXPECT_EQ(countOf(storedArray(u"GroupSheild").get()), 2u);
  EXPECT_EQ(again->SetShieldList(100, nullptr), E_POINTER);
}

}  // namespace
}  // namespace homedeck_test
