// The session stand-ins of session_fakes.h, part of libzv_ui_fakes.so: every class answers from
// SessionState().
#include "testing/ui/session_fakes.h"

#include <span>

#include "interfaces/abuse_report.h"
#include "interfaces/contact_finder.h"
#include "interfaces/user_dialogs.h"
#include "port/bstr.h"
#include "shared/class_table.h"
#include "testing/stubs/homedeck_setting_stubs.h"
#include "testing/stubs/served_component.h"

namespace testing_ui {

SessionFakeState& SessionState() {
  static SessionFakeState state;
  return state;
}

// Also lets go of the message packs and sinks held in sent and profileRequests. Sessions already
// handed out live on and record into the fresh state.
void ResetSessionState() { SessionState() = SessionFakeState(); }

namespace {

using testing_stubs::ServedComponent;

// The common end of every SendMsg() here. The kind is 0 for buddies, 1 for groups, 2 for temporary
// sessions and 3 for discussions. The send is recorded even if sendAnswer is a failure, and the
// sink is kept but not called, so a test delivers the send result itself.
HRESULT Record(LONG kind, DWORD key, IIMMsgPack* pack, ISendResultSink* sink) {
  SessionState().sent.push_back({kind, key, ComPtr<IIMMsgPack>(pack), ComPtr<ISendResultSink>(sink)});
  return SessionState().sendAnswer;
}

// One class serves buddies, groups and discussions; the kind alone tells them apart. It holds no
// other data, so two sessions with the same kind and key behave alike.
class FakeSession final : public ComObject<FakeSession, SingleThreadCount, ISession> {
 public:
  FakeSession(LONG kind, DWORD key) : m_kind(kind), m_key(key) {}
  HRESULT SendMsg(IIMMsgPack* pack, ISendResultSink* sink) override { return Record(m_kind, m_key, pack, sink); }
  // Leaves sent untouched, so a sink removed here is still held by the record of its send.
  HRESULT RemoveSendSink(ISendResultSink*) override { return S_OK; }
  HRESULT SetId(DWORD) override { return E_NOTIMPL; }
  HRESULT OnRecvMsg(IBaseData*, DWORD) override { return E_NOTIMPL; }
  HRESULT OnPicturesReady(IBaseData*) override { return E_NOTIMPL; }
  HRESULT SendPrepared(IBaseData*) override { return E_NOTIMPL; }

 private:
  ~FakeSession() = default;
  LONG m_kind;
  DWORD m_key;
};

// Makes a new session for each call, so callers must not expect the same pointer twice for one
// key. Refusals are looked up by kind and key together: {1, 500} in noSession blocks group 500 but
// not buddy 500. *session is null after such a refusal.
HRESULT SessionOf(LONG kind, DWORD key, ISession** session) {
  if (!session) return E_INVALIDARG;
  *session = nullptr;
  if (SessionState().noSession.contains({kind, key})) return E_FAIL;
  *session = FakeSession::Make(kind, key).Detach();
  return S_OK;
}

class FakeBuddySessions final
    : public ComObject<FakeBuddySessions, SingleThreadCount, IBuddySessionMgr, ServedComponent> {
 public:
  HRESULT GetSession(DWORD uin, ISession** session) override { return SessionOf(0, uin, session); }

 private:
  ~FakeBuddySessions() = default;
};

class FakeGroupSessions final
    : public ComObject<FakeGroupSessions, SingleThreadCount, IGroupSessionMgr, ServedComponent> {
 public:
  HRESULT GetSession(DWORD group, ISession** session) override { return SessionOf(1, group, session); }
  // Reports success without noting anything; a later GetSession() for the same group still works.
  HRESULT RemoveSession(DWORD) override { return S_OK; }

 private:
  ~FakeGroupSessions() = default;
};

class FakeDiscussSessions final
    : public ComObject<FakeDiscussSessions, SingleThreadCount, IDiscussSessionMgr, ServedComponent> {
 public:
  // The kind is 3 because 2 belongs to FakeTempSession.
  HRESULT GetSession(DWORD discussion, ISession** session) override { return SessionOf(3, discussion, session); }

 private:
  ~FakeDiscussSessions() = default;
};

class FakeTempSession final : public ComObject<FakeTempSession, SingleThreadCount, ITempSession> {
 public:
  explicit FakeTempSession(DWORD uin) : m_uin(uin) {}
  // dwRootUin is read from the state at the time of the call, so a change made after the session
  // was handed out shows. With tempSessions mapping 20 to 10, the session for 20 reports dwToUin
  // 20 and dwRootUin 10.
  HRESULT GetSessionInfo(IBaseData** info) override {
    if (!info || !BaseData::CreateData(info)) return E_FAIL;
    (void)(*info)->SetDword(u"dwToUin", m_uin);
    (void)(*info)->SetDword(u"dwRootUin", SessionState().tempSessions[m_uin]);
    return S_OK;
  }
  HRESULT Reserved2() override { return E_NOTIMPL; }
  HRESULT GetSessionState(LONG* state) override {
    if (state) *state = kTempSessionValid;
    return S_OK;
  }
  // Sends through Record() like the other sessions, so all kinds share one ordered list. The DWORD
  // argument is not recorded.
  HRESULT SendMsg(IIMMsgPack* pack, DWORD, ISendResultSink* sink) override { return Record(2, m_uin, pack, sink); }
  HRESULT RemoveSendSink(ISendResultSink*) override { return S_OK; }
  HRESULT Reserved6() override { return E_NOTIMPL; }

 private:
  ~FakeTempSession() = default;
  DWORD m_uin;
};

class FakeTempSessions final : public ComObject<FakeTempSessions, SingleThreadCount, ITempSessionMgr, ServedComponent> {
 public:
  // The look-up is logged before the check, so misses appear in tempLookUps as well. A null info,
  // or one without dwToUin, counts as uin 0. A session is given just for uins that the test
  // entered in tempSessions.
  HRESULT GetSession(IBaseData* info, ITempSession** session) override {
    if (!session) return E_INVALIDARG;
    *session = nullptr;
    DWORD uin = 0;
    if (info) (void)info->GetDword(u"dwToUin", &uin);
    SessionState().tempLookUps.push_back(uin);
    if (!SessionState().tempSessions.contains(uin)) return E_FAIL;
    *session = FakeTempSession::Make(uin).Detach();
    return S_OK;
  }
  HRESULT SetRefuseMsg(DWORD) override { return E_NOTIMPL; }
  HRESULT GetRefuseMsg(DWORD*) override { return E_NOTIMPL; }

 private:
  ~FakeTempSessions() = default;
};

class FakeShieldSettings final
    : public ComObject<FakeShieldSettings, SingleThreadCount, testing_stubs::HomedeckSettingStub, ServedComponent> {
 public:
  // A group without a list shields no one. With the list {11, 12} for group 7, uin 11 is shielded
  // in group 7 but not in group 8.
  HRESULT IsShielded(DWORD uin, DWORD group, BOOL* shielded) override {
    const auto list = SessionState().shieldLists.find(group);
    *shielded = list != SessionState().shieldLists.end() && std::ranges::count(list->second, uin) ? TRUE : FALSE;
    return S_OK;
  }
  // Fails for a group without a list but gives an empty array for an empty list, whereas
  // GetShieldCount() gives 0 for both. The group is tested first, so no array is created for an
  // unknown one.
  HRESULT GetShieldList(DWORD group, IBaseArray** out) override {
    const auto list = SessionState().shieldLists.find(group);
    if (list == SessionState().shieldLists.end() || !BaseData::CreateArray(out)) return E_FAIL;
    for (const DWORD uin : list->second) (void)(*out)->AddDword(uin);
    return S_OK;
  }
  // Replaces the group's list and creates the entry if needed, so after storing an empty list
  // GetShieldList() succeeds for that group.
  HRESULT SetShieldList(DWORD group, IBaseArray* list) override {
    SessionState().shieldLists[group] = BaseData::DwordsOf(list);
    return S_OK;
  }
  HRESULT GetShieldCount(DWORD group, int* count) override {
    const auto list = SessionState().shieldLists.find(group);
    *count = list == SessionState().shieldLists.end() ? 0 : int(list->second.size());
    return S_OK;
  }
  HRESULT GetSpeakerSize(DWORD* size) override { return answer(SessionState().speakerSize, size); }
  HRESULT GetMicrophoneSize(DWORD* size) override { return answer(SessionState().microphoneSize, size); }

 private:
  // An unset optional means that no size was ever stored, and it fails. A stored 0 is a real value
  // and is returned with S_OK.
  static HRESULT answer(const std::optional<DWORD>& stored, DWORD* size) {
    if (!stored || !size) return E_FAIL;
    *size = *stored;
    return S_OK;
  }
  ~FakeShieldSettings() = default;
};

class FakeReports final : public ComObject<FakeReports, SingleThreadCount, ISpitefulReport, ServedComponent> {
 public:
  HRESULT Report(BYTE kind, DWORD id, HWND) override {
    SessionState().reports.push_back({kind, id});
    return S_OK;
  }

 private:
  ~FakeReports() = default;
};

class FakeFinder final : public ComObject<FakeFinder, SingleThreadCount, IContactFingerMgr, ServedComponent> {
 public:
  // Keeps the sink with the account, so a test can answer the request later; nothing is reported
  // from here. A null account is recorded as an empty string, and the request is logged even when
  // findAnswer is a failure.
  HRESULT FindByAccount(BSTR account, IKeyedSinkBase* sink) override {
    SessionState().profileRequests.emplace_back(account ? QString::fromUtf16(account) : QString(),
                                                ComPtr<IKeyedSinkBase>(sink));
    return SessionState().findAnswer;
  }
  HRESULT SearchByConditions(IBaseData*, ISinkHelper*) override { return E_NOTIMPL; }
  HRESULT CancelSearchByConditions(ISinkHelper*) override { return E_NOTIMPL; }
  HRESULT GetFoundUsersInfo(IBaseArray*, ISinkHelper*) override { return E_NOTIMPL; }
  HRESULT CancelGetFoundUsersInfo(ISinkHelper*) override { return E_NOTIMPL; }
  HRESULT GetStrangersInfo(IBaseArray*, IKeyedSinkBase*) override { return E_NOTIMPL; }
  HRESULT CancelGetStrangersInfo(IKeyedSinkBase*) override { return E_NOTIMPL; }

 private:
  ~FakeFinder() = default;
};

using ComModule::CreateServed;

// Passes on the object held in the state instead of making one, so addBuddy has to be set before
// the class is requested.
HRESULT ServeAddBuddy(REFIID riid, void** object) { return SessionState().addBuddy->QueryInterface(riid, object); }

// FakeSession and FakeTempSession have no rows because they are not created by class id; callers
// get them from GetSession() of the managers listed here.
const ComModule::ServedClass kSessionClasses[] = {
    {&CLSID_FakeBuddySessions, u"FakeBuddySessions", CreateServed<FakeBuddySessions>},
    {&CLSID_FakeGroupSessions, u"FakeGroupSessions", CreateServed<FakeGroupSessions>},
    {&CLSID_FakeDiscussSessions, u"FakeDiscussSessions", CreateServed<FakeDiscussSessions>},
    {&CLSID_FakeTempSessions, u"FakeTempSessions", CreateServed<FakeTempSessions>},
    {&CLSID_FakeShieldSettings, u"FakeShieldSettings", CreateServed<FakeShieldSettings>},
    {&CLSID_FakeReports, u"FakeReports", CreateServed<FakeReports>},
    {&CLSID_FakeAddBuddy, u"FakeAddBuddy", ServeAddBuddy},
    {&CLSID_FakeFinder, u"FakeFinder", CreateServed<FakeFinder>},
};

}  // namespace

std::span<const ComModule::ServedClass> SessionFakeClasses() { return kSessionClasses; }

}  // namespace testing_ui
