/*
 * Opens discussion and group chats, and offers the join dialog for a group the user is not in.
 * Services and helper functions come from m_env, and replies arrive through two call-back objects
 * bound to this object from constructor to destructor. OpenGroupChatSession opens the session for
 * a member and otherwise calls ShowAddGroupDlg, which shows the dialog at once if the group's data
 * is at hand; if not, OnGroupInfoResult shows it when the reply comes.
 */
#include "misc/misc_app.h"

#include <memory>

#include "interfaces/callback_sinks.h"
#include "interfaces/chat_session.h"
#include "interfaces/discuss.h"
#include "interfaces/group_callbacks.h"
#include "interfaces/group_finger.h"
#include "interfaces/group_mgr.h"
#include "interfaces/homedeck.h"
#include "interfaces/self_stock.h"
#include "interfaces/stock.h"
#include "interfaces/talkpane_setting.h"
#include "interfaces/tray.h"
#include "joingroup/add_group_dlg.h"
#include "kernel/web/contact_queries.h"
#include "kernel/web/group_util.h"
#include "port/ui/wnd.h"
#include "shared/base_data.h"
#include "shared/misc_util.h"
#include "shared/module_log.h"

namespace sundrix {

// The keyed one-entry call-back of the group service, in the group service's form and in the
// platform's keyed result form.
template <typename Owner>
class GroupInfoCallback final
    : public ComObject<GroupInfoCallback<Owner>, SingleThreadCount, IGroupRequestCallback, IKeyedCallbackSink2> {
 public:
  using Handler = HRESULT (Owner::*)(LONG, DWORD, IBaseData*);
  // Binding nulls cuts the link to the owner: a later reply then returns 0 without a call. This
  // matters because a service can hold the call-back longer than its owner lives.
  void Bind(Owner* owner, Handler handler) {
    m_owner = owner;
    m_handler = handler;
  }
  HRESULT OnResult(LONG code, DWORD key, IBaseData* data) override {
    return m_owner && m_handler ? (m_owner->*m_handler)(code, key, data) : 0;
  }

 private:
  // Not counted, since the owner holds this call-back and a counted pointer back would keep both
  // alive. The owner must therefore unbind before it goes.
  Owner* m_owner = nullptr;
  Handler m_handler = nullptr;
  ~GroupInfoCallback() = default;
};

namespace {

using namespace Qt::StringLiterals;

constexpr LONG kSuccess = CallbackResult::Success;
constexpr UINT kMessageBoxKind = 1;

void LogAssert(const char16_t* format, DWORD value) {
  ModuleLog::Write(u"-", __LINE__, u"--", 2, u"DORASSERT", format, int(value));
}

}  // namespace

MiscAppEnvironment MiscAppEnvironment::Platform() {
  MiscAppEnvironment environment;
  environment.isGroupMember = [](DWORD groupId) {
    return GroupUtil::GetGroupMemberFlg(LookUpService, groupId) != FALSE;
  };
  environment.contactName = [](DWORD uin) { return ContactUtil::GetContactName(LookUpService, uin); };
  environment.nextRequestKey = [] { return DWORD(MiscUtil::MakeUniqueId()); };
  // One join dialog for the actions, filled anew for each group.
  environment.showJoinDialog = [dialog = std::make_shared<dialogs::CAddGroupDlg>()](const JoinGroupRequest& request) {
    // The shared pointer lets copies of this function use the same dialog. While the dialog has a
    // window it keeps the group it was filled with, and the request's values are not taken over.
    if (!dialog->GetSafeHwnd()) {
      dialog->m_groupId = request.groupId;
      dialog->m_ownerUin = request.ownerUin;
      dialog->m_ownerName = request.ownerName;
      dialog->m_groupName = request.groupName;
    }
    (void)dialog->ShowModeless();
  };
  return environment;
}

CDORIMiscApp::CDORIMiscApp()
    : m_discussionCallback(CEventSinkAdapter<CDORIMiscApp, ISinkHelper>::Make()),
      m_groupInfoCallback(GroupInfoCallback<CDORIMiscApp>::Make()) {
  // Both call-backs are bound once and serve every later request.
  m_discussionCallback->Attach(this, &CDORIMiscApp::OnCreateDiscussionResult);
  m_groupInfoCallback->Bind(this, &CDORIMiscApp::OnGroupInfoResult);
}

// A reply that arrives after this object is gone reaches nobody.
CDORIMiscApp::~CDORIMiscApp() {
  m_discussionCallback->Detach();
  m_groupInfoCallback->Bind(nullptr, nullptr);
}

// The result says nothing about the outcome, which arrives in OnCreateDiscussionResult; it is S_OK
// even without the discussion service.
HRESULT CDORIMiscApp::CreateDiscussion(IBaseData* request) {
  if (const auto discussions = FindService<IDiscussMgr>(m_env.lookUp))
    (void)discussions->CreateDiscuss(request, m_discussionCallback.get());
  return S_OK;
}

HRESULT CDORIMiscApp::OnCreateDiscussionResult(LONG code, IBaseData* result) {
  if (code != kSuccess) return E_FAIL;
  // A success without the new discussion's number opens nothing.
  DWORD discussion = 0;
  if (!result || FAILED(result->GetDword(u"dwDisUin", &discussion))) return E_FAIL;
  if (const auto sessions = FindService<IChatSessionMgr>(m_env.lookUp)) {
    ComPtr<IChatSession> session;
    (void)sessions->OpenSession(discussion, kChatSessionDiscussion, nullptr, session.Put());
  }
  return 0;
}

// Shows the dialog and returns S_OK when the group's data is there on return from the service;
// E_PENDING means no dialog has been shown yet.
HRESULT CDORIMiscApp::ShowAddGroupDlg(DWORD groupId, BSTR groupName) {
  ComPtr<IBaseArray> ids;
  if (!BaseData::CreateArray(ids.Put()) || !ids) return E_FAIL;
  (void)ids->AddDword(groupId);
  ComPtr<IBaseArray> known;
  if (!BaseData::CreateArray(known.Put()) || !known) return E_FAIL;
  if (const auto groups = FindService<IGroupMgr>(m_env.lookUp)) {
    // The key goes along with the request, 0 when no key maker is set.
    const DWORD key = m_env.nextRequestKey ? m_env.nextRequestKey() : 0;
    (void)groups->FetchGroupListInfo(ids.get(), known.get(), key, m_groupInfoCallback.get(), FALSE);
  }
  UINT count = 0;
  (void)known->GetCount(&count);
  // One group was asked for, so exactly one entry in the second array means it was answered at
  // once.
  if (count != 1) return E_PENDING;
  ComPtr<IBaseData> info;
  (void)known->GetData(0, info.Put());
  const DWORD owner = ReadDword(info.get(), u"dwGroupOwnerUin");
  // An owner of 0 is only logged; the dialog is shown all the same.
  if (owner == 0) LogAssert(u"dwGroupOwnerUin = %d", owner);
  // The name here is the caller's and may be empty, as it is when coming from
  // OpenGroupChatSession; the delayed path takes it from the reply.
  ShowJoinDialog(groupId, owner, groupName ? QString::fromUtf16(groupName) : QString());
  return S_OK;
}

// The key is not compared with the one sent, so everything shown is read from the reply itself.
HRESULT CDORIMiscApp::OnGroupInfoResult(LONG code, DWORD, IBaseData* result) {
  ComPtr<IBaseArray> results;
  UINT count = 0;
  // Anything but a success with exactly one result returns 1 and shows nothing.
  if (code != kSuccess || !result || FAILED(result->GetArray(u"arResults", results.Put())) || !results ||
      FAILED(results->GetCount(&count)) || count != 1)
    return 1;
  ComPtr<IBaseData> info;
  (void)results->GetData(0, info.Put());
  const DWORD groupId = ReadDword(info.get(), u"dwGroupId");
  if (groupId == 0) LogAssert(u"dwGroupId = %d", groupId);
  const QString groupName = ReadStr(info.get(), u"strGroupName");
  const DWORD owner = ReadDword(info.get(), u"dwGroupOwnerUin");
  if (owner == 0) LogAssert(u"dwGroupOwnerUin = %d", owner);
  constexpr DWORD kNobodyMayJoin = 3;
  // A group with this option gets a refusal box in place of the dialog. The reply still counts as
  // handled, hence 0.
  if (ReadDword(info.get(), u"dwGroupOption") == kNobodyMayJoin) {
    if (const auto homedeck = FindService<IHomedeckMgr>(m_env.lookUp))
      (void)homedeck->ShowMessageBox(u"提示"_s, u"群 [%1] 拒绝加入！"_s.arg(groupName), kMessageBoxKind,
                                     CWnd::FromHandle(m_parent));
    return 0;
  }
  ShowJoinDialog(groupId, owner, groupName);
  return 0;
}

HRESULT CDORIMiscApp::OpenGroupChatSession(DWORD groupId, HWND parent) {
  if (groupId == 0) {
    ModuleLog::Write(u"-", __LINE__, u"--", 2, u"OpenGroupChatSession", u"参数错误，GroupId(%d)小于0", int(groupId));
    return E_INVALIDARG;
  }
  // Kept in a member because the refusal box may appear only after this call has returned. Each
  // further call with a valid group replaces it.
  m_parent = parent;
  // Without a membership test the user is treated as not being a member.
  if (!m_env.isGroupMember || !m_env.isGroupMember(groupId)) {
    (void)ShowAddGroupDlg(groupId, nullptr);
    // Reported as success whether the dialog is open, still waiting for data or could not be
    // shown.
    return S_OK;
  }
  const auto sessions = FindService<IChatSessionMgr>(m_env.lookUp);
  if (!sessions) return E_INVALIDARG;
  ComPtr<IChatSession> session;
  (void)sessions->OpenSession(groupId, kChatSessionGroup, nullptr, session.Put());
  // The session pointer decides the result, not the return value of OpenSession.
  return session ? S_OK : E_INVALIDARG;
}

void CDORIMiscApp::ShowJoinDialog(DWORD groupId, DWORD ownerUin, const QString& groupName) const {
  if (!m_env.showJoinDialog) return;
  // Without a name source the dialog gets an empty owner name.
  const QString ownerName = m_env.contactName ? m_env.contactName(ownerUin) : QString();
  // The braces fill the request by position, so their order must follow the declaration of
  // JoinGroupRequest.
  m_env.showJoinDialog({groupId, ownerName, ownerUin, groupName});
}

}  // namespace sundrix
