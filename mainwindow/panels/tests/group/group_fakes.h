// Stand-ins for everything the group panel reaches: the platform core (services, event
// registrations, own Uin and status, the shared receive setting, texts), the group and
// discussion services, message chains, chat sessions, the main-window manager, the
// miscellaneous application and the find dialog. They share one recorded state.
#pragma once

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <QString>

#include "group/group_card.h"
#include "group/group_core.h"
#include "interfaces/chat_session.h"
#include "interfaces/contact_status.h"
#include "interfaces/discuss.h"
#include "interfaces/group.h"
#include "interfaces/group_mgr.h"
#include "interfaces/homedeck.h"
#include "interfaces/msg_chain.h"
#include "interfaces/sundrix.h"
#include "interfaces/user_dialogs.h"
#include "port/bstr.h"
#include "shared/base_data.h"
#include "testing/stubs/fake_chains.h"
#include "testing/stubs/fake_chat_sessions.h"
#include "testing/stubs/fake_contact_status.h"
#include "testing/stubs/fake_discuss.h"
#include "testing/stubs/fake_group.h"
#include "testing/stubs/fake_group_mgr.h"
#include "testing/stubs/fake_homedeck.h"
#include "testing/stubs/fake_misc_app.h"
#include "testing/stubs/group_stubs.h"

namespace group_test {

// The default for State::self, and so the account that is entered as a member of each built group.
inline constexpr DWORD kSelf = 10000;

// One group as a test describes it. MakeGroupMgr copies most fields into the group's data under
// their keys, while admin and owner go to the own account's member entry.
struct GroupRecord {
  QString name;
  BYTE member = 1;
  DWORD permission = 1;
  std::vector<DWORD> channels;
  BYTE receive = 0;
  bool admin = false;
  bool owner = false;
};

using Channel = testing_stubs::FakeGroupMgr::Channel;

// The single place where tests set up input and read back effects. The callbacks below hold the
// shared_ptr by value, so the state lives as long as any service built from it.
struct State {
  DWORD self = kSelf;
  WORD selfStatus = 1;
  // The shared receive setting. CommonPriorRecvMsgType reads it, and a change made through the
  // group service is written back here and also logged in storedCommon.
  BYTE common = 5;
  bool groupService = true;
  // Copied into the group service when that is made, so a later change reaches only services
  // fetched afterwards. Records in groups are looked up on each request instead.
  std::vector<Channel> channels;
  std::map<DWORD, GroupRecord> groups;
  std::vector<BYTE> storedCommon;
  // Pairs of group number and receive type, in the order they were set.
  std::vector<std::pair<DWORD, BYTE>> storedOwn;
  std::vector<DWORD> quitGroups;

  std::map<DWORD, QString> discussions;
  std::map<DWORD, DWORD> discussSettings;
  std::vector<DWORD> quitDiscussions;
  // The callback handed over with the last quit request. It is held here so that a test can answer
  // the request later, at a moment of its choosing.
  ComPtr<IKeyedSinkBase> quitDiscussCallback;

  ComPtr<testing_stubs::FakeChains> chains = testing_stubs::FakeChains::Make();  // the waiting messages
  ComPtr<testing_stubs::FakeChatSessions> sessions = testing_stubs::FakeChatSessions::Make();

  // The statuses by group number (`others`); a group without one: the call fails.
  ComPtr<testing_stubs::FakeContactStatus> statuses = testing_stubs::FakeContactStatus::Make(std::nullopt);
  ComPtr<testing_stubs::FakeHomedeck> manager = testing_stubs::FakeHomedeck::Make();
  ComPtr<testing_stubs::FakeMiscApp> misc = testing_stubs::FakeMiscApp::Make();
  std::vector<LONG> finds;
  int createPages = 0;

  // Only the extension points are noted, not the sinks, so a test can compare the points but can't
  // reach a sink through this list.
  std::vector<GUID> registered;
  std::vector<GUID> unregistered;
};

inline ComPtr<IBaseData> NewData() {
  ComPtr<IBaseData> data;
  (void)BaseData::CreateData(data.Put());
  return data;
}

inline ComPtr<IBaseArray> NewArray() {
  ComPtr<IBaseArray> array;
  (void)BaseData::CreateArray(array.Put());
  return array;
}

inline LPCWSTR W(const QString& text) { return BaseData::Wide(text); }

// The group service over the shared state: groups are built afresh from their records on each
// request, so later record changes show.
inline ComPtr<testing_stubs::FakeGroupMgr> MakeGroupMgr(const std::shared_ptr<State>& state) {
  auto groups = testing_stubs::FakeGroupMgr::Make();
  // Returns null for a number without a record, which lets a test show the panel a group that the
  // service doesn't know.
  groups->makeGroup = [state](DWORD group) -> ComPtr<IGroup> {
    const auto found = state->groups.find(group);
    if (found == state->groups.end()) return {};
    const GroupRecord& record = found->second;
    auto fake = testing_stubs::FakeGroup::Make(group);
    fake->info = NewData();
    (void)fake->info->SetStr(u"strGroupName", W(record.name));
    (void)fake->info->SetByte(u"btGroupMemberFlg", record.member);
    (void)fake->info->SetDword(u"dwPermissionFlg", record.permission);
    (void)fake->info->SetByte(u"cReceiveMsgType", record.receive);
    // The array is set even when the record has no channels, so the panel then reads an empty list
    // and not an absent field.
    ComPtr<IBaseArray> channels = NewArray();
    for (DWORD channel : record.channels) {
      ComPtr<IBaseData> entry = NewData();
      (void)entry->SetDword(u"dwChannelUin", channel);
      (void)channels->AddData(entry.get());
    }
    (void)fake->info->SetArray(u"arrChnlAndPrio", channels.get());
    // The own account is the only member, carrying the record's admin and owner flags. That is
    // what decides the rights the panel sees.
    fake->members = {{state->self, {}, 0, record.admin, record.owner}};
    // Quitting is only noted. The record stays, so groupNumbers goes on listing the group until
    // the test erases it.
    fake->onQuit = [state, group] { state->quitGroups.push_back(group); };
    // Logs the change and also writes it to the record, so the next group object built for this
    // number reports the new type. The at() call throws if the test has erased the record in the
    // meantime.
    fake->onReceiveType = [state, group](BYTE type) {
      state->storedOwn.emplace_back(group, type);
      state->groups.at(group).receive = type;
    };
    return fake;
  };
  // Walks a std::map, so the numbers come out in ascending order whatever the order of insertion.
  groups->groupNumbers = [state] {
    std::vector<DWORD> numbers;
    for (const auto& [number, record] : state->groups) numbers.push_back(number);
    return numbers;
  };
  groups->channels = state->channels;
  groups->onCommonType = [state](BYTE type) {
    state->storedCommon.push_back(type);
    state->common = type;
  };
  return groups;
}

// The discussion service over the shared state: each request builds the discussion afresh.
inline ComPtr<testing_stubs::FakeDiscussMgr> MakeDiscussMgr(const std::shared_ptr<State>& state) {
  auto discussions = testing_stubs::FakeDiscussMgr::Make();
  discussions->makeDiscuss = [state](DWORD id) -> ComPtr<IDiscuss> {
    const auto found = state->discussions.find(id);
    if (found == state->discussions.end()) return {};
    auto discussion = testing_stubs::FakeDiscuss::Make(id, found->second);
    // Captures a plain pointer because the lambda is stored in the very object it points to. A
    // ComPtr would make the object hold itself and it would never be released.
    discussion->onQuit = [state, id, fake = discussion.get()] {
      state->quitDiscussions.push_back(id);
      // Copies the callback out of the discussion object, which is built afresh per request and
      // may be gone by the time the test wants to answer.
      state->quitDiscussCallback = fake->quitCallback;
    };
    // Keeps only the latest setting per discussion, in the map that DiscussRecvMsgType reads.
    discussion->onReceiveType = [state, id](DWORD type) { state->discussSettings[id] = type; };
    return discussion;
  };
  discussions->discussIds = [state] {
    std::vector<DWORD> ids;
    for (const auto& [id, name] : state->discussions) ids.push_back(id);
    return ids;
  };
  return discussions;
}

// The preset (Uin, group) records of every discussion pick the manager was asked for.
inline std::vector<std::pair<DWORD, DWORD>> DiscussionPicks(const testing_stubs::FakeHomedeck& manager) {
  // Records from several picks end up in one flat list, in the order of the requests, so the
  // border between two picks isn't visible.
  std::vector<std::pair<DWORD, DWORD>> picks;
  for (const ComPtr<IBaseArray>& preset : manager.discussionPresets) {
    UINT count = 0;
    // A pick without a preset, or one whose count can't be read, adds nothing to the result.
    if (!preset || FAILED(preset->GetCount(&count))) continue;
    for (UINT i = 0; i < count; ++i) {
      ComPtr<IBaseData> record;
      // Both start at 0 because the results of the reads below are ignored.
      DWORD uin = 0, group = 0;
      if (FAILED(preset->GetData(i, record.Put())) || !record) continue;
      (void)record->GetDword(u"dwUin", &uin);
      (void)record->GetDword(u"dwGroupID", &group);
      picks.emplace_back(uin, group);
    }
  }
  return picks;
}

// Reference counted with a private destructor, so it is created through Make and goes away with
// its last reference. It outlives no state, since it shares ownership of it.
class FakeFinder final : public ComObject<FakeFinder, SingleThreadCount, IContactFingerFrameMgr> {
 public:
  explicit FakeFinder(std::shared_ptr<State> state) : m_state(std::move(state)) {}
  HRESULT ShowFindDlg(LONG page) override {
    m_state->finds.push_back(page);
    return S_OK;
  }

 private:
  std::shared_ptr<State> m_state;
  ~FakeFinder() = default;
};

// The panel's only way to the platform during a test. Answers come from the shared state at the
// time of the call, so a test can change status, settings or names between two steps.
class FakeGroupCore final : public homedeck::group::GroupCore {
 public:
  explicit FakeGroupCore(std::shared_ptr<State> state) : m_state(std::move(state)) {}

  // Clears the output first, so a failed lookup leaves null. With groupService off, the group
  // manager falls through to E_NOTFOUND like an unknown interface. Group and discussion managers
  // are built on each call, whereas the chains, sessions, statuses and main-window manager are the
  // state's own objects, which tests can inspect.
  HRESULT GetService(REFIID riid, void** service) override {
    *service = nullptr;
    if (riid == uuidof<IGroupMgr>() && m_state->groupService) return serve<IGroupMgr>(MakeGroupMgr(m_state), service);
    if (riid == uuidof<IContactStatusMgr>()) return serve<IContactStatusMgr>(m_state->statuses, service);
    if (riid == uuidof<IDiscussMgr>()) return serve<IDiscussMgr>(MakeDiscussMgr(m_state), service);
    if (riid == uuidof<IIMMsgChainMgr>()) return serve<IIMMsgChainMgr>(m_state->chains, service);
    if (riid == uuidof<IChatSessionMgr>()) return serve<IChatSessionMgr>(m_state->sessions, service);
    if (riid == uuidof<IHomedeckMgr>()) return serve<IHomedeckMgr>(m_state->manager, service);
    if (riid == uuidof<IMiscApp>()) return serve<IMiscApp>(m_state->misc, service);
    if (riid == uuidof<IContactFingerFrameMgr>())
      return serve<IContactFingerFrameMgr>(FakeFinder::Make(m_state), service);
    return E_NOTFOUND;
  }
  bool RegisterExtension(REFGUID point, IBaseData*, IUnknown*) override {
    m_state->registered.push_back(point);
    return true;
  }
  bool UnregisterExtension(REFGUID point, IUnknown*) override {
    m_state->unregistered.push_back(point);
    return true;
  }
  DWORD SelfUin() override { return m_state->self; }
  WORD SelfStatus() override { return m_state->selfStatus; }
  BYTE CommonPriorRecvMsgType() override { return m_state->common; }
  // A discussion without a setting reads as 0, the same as one explicitly set to 0.
  DWORD DiscussRecvMsgType(DWORD discussion) override {
    const auto found = m_state->discussSettings.find(discussion);
    return found == m_state->discussSettings.end() ? 0 : found->second;
  }
  QString DiscussName(DWORD discussion) override {
    const auto found = m_state->discussions.find(discussion);
    return found == m_state->discussions.end() ? QString() : found->second;
  }
  // The key stands for its text, so menus are read by key.
  QString Text(const QString& key) override { return key; }
  void GotoCreateGroup() override { ++m_state->createPages; }
  // No event core exists here, so the caller gets null and has to cope without one.
  homedeck::events::EventCore* Notices() override { return nullptr; }

 private:
  template <typename I, typename Fake>
  static HRESULT serve(ComPtr<Fake> fake, void** service) {
    *service = static_cast<I*>(fake.Detach());
    return S_OK;
  }
  std::shared_ptr<State> m_state;
};

// A card that records what the panel asks of it; the test sets whether the pointer is on it.
class RecordingCard final : public homedeck::group::GroupCard {
 public:
  // Kept apart from the card and shared with the test, so it can still be read after the panel has
  // destroyed its card. Two cards given the same log would also share their state.
  struct Log {
    bool created = false;
    bool visible = false;
    bool pointerOver = false;
    bool pending = true;  // as a new card
    std::vector<DWORD> refreshed;
    std::vector<CRect> shownBeside;
    std::vector<int> shownTops;
    int hides = 0;
  };
  explicit RecordingCard(std::shared_ptr<Log> log) : m_log(std::move(log)) {}
  bool Exists() const override { return m_log->created; }
  void Create() override { m_log->created = true; }
  bool IsVisible() const override { return m_log->visible; }
  // Counts each call, including one on a card that is already hidden, so tests can detect a
  // needless hide.
  void Hide() override {
    m_log->visible = false;
    ++m_log->hides;
  }
  void Refresh(DWORD group) override { m_log->refreshed.push_back(group); }
  // Top and anchor are stored together, so equal indexes in the two lists belong to the same call.
  void ShowBeside(int top, const CRect& anchor) override {
    m_log->visible = true;
    m_log->shownTops.push_back(top);
    m_log->shownBeside.push_back(anchor);
  }
  bool PointerOver() const override { return m_log->pointerOver; }
  // Keeps only the latest value, so an earlier change that was taken back leaves no trace.
  void SetPending(bool pending) override { m_log->pending = pending; }

 private:
  std::shared_ptr<Log> m_log;
};

}  // namespace group_test
