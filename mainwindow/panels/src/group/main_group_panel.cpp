/*
 * Keeps the group and discussion lists in step with the platform's events and carries out their
 * menu commands. The constructor registers sinks with the core; their events add, rename or remove
 * rows. Queue changes lead to RefreshGroupRow or RefreshDiscussRow, which collect name, waiting
 * count, receive setting and chat state, ask the row rule for a look and let ApplyLook put it on
 * the rows. Events can arrive before Create has made the windows, so handlers that touch rows
 * often test for a window first. Services are looked up anew at each use.
 */
#include "group/main_group_panel.h"

#include "cards/panel_cards.h"
#include "events/event_core.h"
#include "events/taken_notices.h"
#include "group/group_card.h"
#include "group/group_core.h"
#include "group/row_rule.h"
#include "interfaces/chat_session.h"
#include "interfaces/discuss.h"
#include "interfaces/group.h"
#include "interfaces/group_mgr.h"
#include "interfaces/homedeck.h"
#include "interfaces/msg_chain.h"
#include "interfaces/user_dialogs.h"
#include "list/list_services.h"
#include "shared/base_data.h"
#include "shared/field_read.h"

using BaseData::ReadStr;

using namespace Qt::StringLiterals;
using homedeck::group::GroupCard;
using homedeck::group::GroupCore;
using homedeck::group::RowLook;

namespace {

// A chat session is identified by number and type together, so opening, finding and closing a
// row's chat must pass the same type.
constexpr LONG kGroupSession = 1;
constexpr LONG kDiscussSession = 3;
// Discussions that arrive by event are added to this folder of the discussion list.
constexpr int kDiscussFolder = 0;

// The quit request's call-back: the outcome arrives through the group events.
class QuitGroupCallback final : public ComObject<QuitGroupCallback, SingleThreadCount, IGroupRequestCallback> {
 public:
  HRESULT OnResult(LONG, DWORD, IBaseData*) override { return S_OK; }

 private:
  // Private, so outside code can neither delete the object nor put it on the stack; its life ends
  // with its last reference.
  ~QuitGroupCallback() = default;
};

// The group object and its record; nothing when either is missing.
bool GroupInfo(GroupCore& core, DWORD group, ComPtr<IGroup>& object, ComPtr<IBaseData>& info) {
  // The chain stops at the first failure, and a success code with a null pointer counts as missing
  // too. On false, `object` may already be filled while `info` is empty, so callers use neither.
  const auto groups = core.Service<IGroupMgr>();
  return groups && SUCCEEDED(groups->GetGroup(group, object.Put())) && object &&
         SUCCEEDED(object->GetInfo(info.Put())) && info;
}

ComPtr<IDiscuss> DiscussObject(GroupCore& core, DWORD discussion) {
  const auto discussions = core.Service<IDiscussMgr>();
  ComPtr<IDiscuss> object;
  // A success code without an object still gives an empty pointer, so callers need to test only
  // the result.
  if (!discussions || FAILED(discussions->GetDiscuss(discussion, object.Put()))) return {};
  return object;
}

}  // namespace

CMainGroupPanel::CMainGroupPanel(std::shared_ptr<GroupCore> platform, std::unique_ptr<GroupCard> card)
    : CGroupPanel(std::move(platform), std::move(card)) {
  namespace ev = homedeck::events;
  m_groupSink = CreateMemberSink<CGroupEventSink<CMainGroupPanel>>(this);
  m_discussSink = CreateMemberSink<CDiscussEventSink<CMainGroupPanel>>(this);
  m_quitGroupCallback = QuitGroupCallback::Make();
  m_queueSink = CreateMemberSink<ev::CMsgChainChangeSink<CMainGroupPanel>>(this);
  m_takeSink = CreateMemberSink<ev::CMsgChainTakeSink<CMainGroupPanel>>(this);
  m_quitDiscussCallback = CreateMemberSink<ev::CDiscussOpCallbackSink<CMainGroupPanel>>(this);
  m_roomSink = CreateMemberSink<ev::CGroupRoomEventSink<CMainGroupPanel>>(this);
  // Handlers are bound before the sinks are registered below; otherwise an event could reach a
  // sink that has nowhere to send it.
  m_groupSink->m_callback1 = &CMainGroupPanel::OnGroupEvent;
  m_groupSink->m_callback2 = &CMainGroupPanel::OnGroupListEvent;
  m_discussSink->m_callback1 = &CMainGroupPanel::OnDiscussEvent;
  // Both queue notifications share one handler, which works because it counts the waiting messages
  // afresh instead of adding or subtracting.
  m_queueSink->m_callback1 = &CMainGroupPanel::OnMsgQueueChanged;
  m_queueSink->m_callback2 = &CMainGroupPanel::OnMsgQueueChanged;
  m_takeSink->m_callback1 = &CMainGroupPanel::OnMsgTaken;
  // This sink is not registered with the core; QuitDiscuss hands it over with each request.
  m_quitDiscussCallback->m_callback1 = &CMainGroupPanel::OnQuitDiscussResult;
  m_roomSink->m_callback1 = &CMainGroupPanel::OnRoomEvent;

  GroupCore& registry = GetCore();
  (void)registry.RegisterExtension(uuidof<IGroupRoomEventSink>(), nullptr, m_roomSink.get());
  (void)registry.RegisterExtension(uuidof<IIMMsgChainSink>(), nullptr, m_queueSink.get());
  (void)registry.RegisterExtension(uuidof<IGroupEventSink>(), nullptr, m_groupSink.get());
  (void)registry.RegisterExtension(uuidof<IDiscussEventSink>(), nullptr, m_discussSink.get());
  (void)registry.RegisterExtension(uuidof<IIMMsgChainReader>(), nullptr, m_takeSink.get());
  // The panel is its own target for the group menu's commands; the destructor takes this pointer
  // back as its first step.
  SetActions(this);
}

CMainGroupPanel::~CMainGroupPanel() {
  SetActions(nullptr);
  // The core is told to drop each sink before the panel lets go of its own reference, so no new
  // event is handed to a panel that is being taken apart.
  GroupCore& platform = GetCore();
  (void)platform.UnregisterExtension(uuidof<IGroupRoomEventSink>(), m_roomSink.get());
  (void)platform.UnregisterExtension(uuidof<IIMMsgChainSink>(), m_queueSink.get());
  (void)platform.UnregisterExtension(uuidof<IGroupEventSink>(), m_groupSink.get());
  (void)platform.UnregisterExtension(uuidof<IDiscussEventSink>(), m_discussSink.get());
  (void)platform.UnregisterExtension(uuidof<IIMMsgChainReader>(), m_takeSink.get());
  ReleaseCallbackSink(m_roomSink);
  ReleaseCallbackSink(m_queueSink);
  ReleaseCallbackSink(m_groupSink);
  ReleaseCallbackSink(m_discussSink);
  ReleaseCallbackSink(m_takeSink);
  ReleaseCallbackSink(m_quitDiscussCallback);
  m_quitGroupCallback.reset();
  // The discussion list is a sibling of the group list, not its child, so each window is destroyed
  // by itself. Doing it here matters: messages sent during destruction still find this class's
  // overrides and members, which are gone by the time the base destructor runs.
  if (m_discussList.GetSafeHwnd()) m_discussList.DestroyWindow();
  if (GetSafeHwnd()) DestroyWindow();
}

// --- Windows ----------------------------------------------------------------------------------

void CMainGroupPanel::Create(CWnd* parent) {
  const auto make = [parent](CContactListCtrl& list) {
    if (!list.CreateEx(0, u"ContactList"_s, {}, kListStyle, CRect(), parent, kListId)) return false;
    // This rectangle is a placeholder until Layout places the lists, and both stay hidden until
    // they are shown from outside.
    list.SetWindowPos(static_cast<const CWnd*>(nullptr), 50, 129, 179, 300, SWP_HIDEWINDOW);
    list.ShowWindow(SW_HIDE);
    return true;
  };
  // A list is loaded only after its window exists. The two creations are independent, so a failure
  // of the first does not keep the discussion list from being made.
  if (make(*this)) {
    m_owner = this;
    LoadGroups();
  }
  if (make(m_discussList)) {
    m_discussList.m_owner = this;
    (void)m_discussList.LoadDiscussions();
  }
}

void CMainGroupPanel::Layout(const CRect& area) {
  if (!GetSafeHwnd()) return;
  // The lists leave 171 units free at the top and 40 at the bottom: an area of (0, 0, 280, 600)
  // gives them (1, 171, 280, 560). Both get the same rectangle and lie over each other, so
  // visibility decides which one is seen.
  const int x = area.left + 1;
  const int y = area.top + 171;
  const CRect place(x, y, area.right, area.bottom - 40);
  MoveWindow(place, TRUE);
  if (m_discussList.GetSafeHwnd()) m_discussList.MoveWindow(place, TRUE);
}

// --- Commands ---------------------------------------------------------------------------------

HRESULT CMainGroupPanel::ShowGroupRecords(DWORD group) {
  const auto manager = GetCore().Service<IHomedeckMgr>();
  return manager ? manager->ShowMessageManager(u"群列表"_s, LONG(group)) : E_FAIL;
}

HRESULT CMainGroupPanel::OpenGroupChat(DWORD group) { return OpenChat(group, kGroupSession); }

HRESULT CMainGroupPanel::OpenDiscussChat(DWORD discussion) { return OpenChat(discussion, kDiscussSession); }

HRESULT CMainGroupPanel::QuitGroup(DWORD group) {
  const auto groups = GetCore().Service<IGroupMgr>();
  ComPtr<IGroup> object;
  if (!groups || FAILED(groups->GetGroup(group, object.Put())) || !object) return E_FAIL;
  // The result covers just the request. The row and the chat stay until a group event removes
  // them.
  return object->QuitGroup(m_quitGroupCallback.get());
}

HRESULT CMainGroupPanel::QuitDiscuss(DWORD discussion) {
  if (const ComPtr<IDiscuss> object = DiscussObject(GetCore(), discussion))
    return object->Quit(m_quitDiscussCallback.get());
  // A discussion that cannot be found is reported to the user here and answered with S_OK, so a
  // caller must not read success as proof that a quit request went out.
  if (const auto manager = GetCore().Service<IHomedeckMgr>())
    (void)manager->ShowMessageBox(u"提示"_s, u"讨论组不存在！"_s, homedeck::kBoxOk, nullptr);
  return S_OK;
}

HRESULT CMainGroupPanel::ShowGroupInfo(DWORD group) {
  const auto manager = GetCore().Service<IHomedeckMgr>();
  // ShowGroupMembers makes the same call; the first argument, 0 here and 1 there, is what tells
  // the two apart.
  return manager ? manager->ShowGroupOption(0, group, 0, {}, {}, 0) : E_FAIL;
}

HRESULT CMainGroupPanel::ShowGroupMembers(DWORD group) {
  const auto manager = GetCore().Service<IHomedeckMgr>();
  return manager ? manager->ShowGroupOption(1, group, 0, {}, {}, 0) : E_FAIL;
}

HRESULT CMainGroupPanel::FindGroup() {
  const auto finder = GetCore().Service<IContactFingerFrameMgr>();
  return finder ? finder->ShowFindDlg(1) : E_FAIL;
}

HRESULT CMainGroupPanel::SetAllGroupsRecvMsgType(BYTE value, CGroupPanel*) {
  const auto groups = GetCore().Service<IGroupMgr>();
  if (!groups) return E_FAIL;
  // The value is shifted by 5 into the range GroupRowLook tests as the common setting: 0 becomes
  // 5, where each group follows its own setting, and 2 becomes 7, which shows counts without
  // blinking.
  const HRESULT stored = groups->SetPriorRecvMsgTypeForAll(BYTE(value + 5));
  // The rows are refreshed even after a failed store, since each refresh reads the common setting
  // back from the core. The caller gets the store's result, not that of the refresh.
  if (GetSafeHwnd()) RefreshAllItems([this](DWORD group) { (void)RefreshGroupRow(group); });
  return stored;
}

HRESULT CMainGroupPanel::SetGroupRecvMsgType(DWORD group, CGroupPanel*, BYTE value) {
  const auto groups = GetCore().Service<IGroupMgr>();
  ComPtr<IGroup> object;
  if (!groups || FAILED(groups->GetGroup(group, object.Put())) || !object) return E_FAIL;
  // Unlike the setting for all groups, this value is stored unshifted. It has to be written before
  // the refresh, which reads it back from the group's record.
  const HRESULT stored = object->SetRecvMsgType(value);
  (void)RefreshGroupRow(group);
  return stored;
}

HRESULT CMainGroupPanel::SetDiscussRecvMsgType(DWORD discussion, DWORD value) {
  const ComPtr<IDiscuss> object = DiscussObject(GetCore(), discussion);
  if (!object) return E_FAIL;
  // DiscussRowLook works on the setting read back from the core, so the order of write and refresh
  // matters here as well.
  const HRESULT stored = object->SetMsgRecvType(value);
  (void)RefreshDiscussRow(discussion);
  return stored;
}

HRESULT CMainGroupPanel::CreateDiscuss() {
  const auto manager = GetCore().Service<IHomedeckMgr>();
  ComPtr<IBaseArray> preset;
  ComPtr<IBaseData> self;
  if (!manager) return E_FAIL;
  // Without both objects the picker could not be given its first member, so it is not opened at
  // all.
  if (FAILED(BaseData::CreateArray(preset.Put())) || FAILED(BaseData::CreateData(self.Put()))) return E_OUTOFMEMORY;
  (void)self->SetDword(u"dwUin", GetCore().SelfUin());
  (void)self->SetDword(u"dwGroupID", 0);
  (void)preset->AddData(self.get());
  return manager->PickForDiscussion(preset.get(), 0, nullptr);
}

// --- Rows -------------------------------------------------------------------------------------

DWORD CMainGroupPanel::Waiting(const QString& mainType, DWORD key) {
  // The pointer returned by Service is a temporary that lives until the whole expression ends, so
  // the raw pointer stays valid while the messages are counted.
  return homedeck::list::WaitingMessages(GetCore().Service<IIMMsgChainMgr>().get(), mainType, key);
}

bool CMainGroupPanel::ChatOpen(DWORD key, LONG type) {
  const auto sessions = GetCore().Service<IChatSessionMgr>();
  ComPtr<IChatSession> session;
  // Looks for a session without opening one, so a row refresh can ask this for a group whose chat
  // is closed.
  return sessions && SUCCEEDED(sessions->FindSession(key, type, session.Put())) && session;
}

HRESULT CMainGroupPanel::OpenChat(DWORD key, LONG type) {
  const auto sessions = GetCore().Service<IChatSessionMgr>();
  ComPtr<IChatSession> session;
  // A missing manager, a failed call and a success without a session all end in the same code. The
  // session reference is needed just for this test and is released on return.
  if (!sessions || FAILED(sessions->OpenSession(key, type, nullptr, session.Put())) || !session) return E_INVALIDARG;
  return S_OK;
}

void CMainGroupPanel::CloseChat(DWORD key, LONG type) {
  const auto sessions = GetCore().Service<IChatSessionMgr>();
  ComPtr<IChatSession> session;
  // Removal is requested only for a session that is found, so removal events can call this for
  // rows whose chat was never opened.
  if (sessions && SUCCEEDED(sessions->FindSession(key, type, session.Put())) && session)
    (void)sessions->RemoveSession(key, type);
}

// Every item of the id shows the name (with the count when asked) and starts or stops
// blinking; a group listed in two channels looks the same in both.
void CMainGroupPanel::ApplyLook(CContactListCtrl& list, DWORD id, const QString& name, DWORD count,
                                const RowLook& rowLook) {
  // Both values go into one arg call, which replaces the markers in a single pass. A group named
  // "Team %2" with 3 waiting messages shows as "Team %2(3)"; two chained calls would fill the
  // marker inside the name and give "Team 3(3)".
  const QString shown = rowLook.showCount ? u"%1(%2)"_s.arg(name, QString::number(count)) : name;
  for (int r = 0; r < int(list.m_folders.size()); ++r) {
    for (int i = 0; i < int(list.m_folders[r].items.size()); ++i) {
      if (list.m_folders[r].items[i].id != id) continue;
      list.SetItemText(r, i, shown);
      // The indices go in as item, folder here but as folder, item in the stop call. All are plain
      // ints, so the compiler would not notice a swap.
      if (rowLook.blink == RowLook::Blink::Start) list.StartItemFlash(i, r);
      if (rowLook.blink == RowLook::Blink::Stop) list.StopItemFlash(r, i);
    }
  }
  if (list.GetSafeHwnd()) list.Invalidate();
}

HRESULT CMainGroupPanel::RefreshGroupRow(DWORD group) {
  ComPtr<IGroup> object;
  ComPtr<IBaseData> info;
  // The record is needed before anything is changed: on failure the row keeps its old text and
  // blinking.
  if (!GroupInfo(GetCore(), group, object, info)) return E_FAIL;
  const QString name = ReadStr(info.get(), u"strGroupName");
  // A record without this field counts as 0, which under the common setting 5 means blinking for
  // waiting messages.
  BYTE own = 0;
  (void)info->GetByte(u"cReceiveMsgType", &own);
  const DWORD count = Waiting(u"group"_s, group);
  const RowLook look =
      homedeck::group::GroupRowLook(GetCore().CommonPriorRecvMsgType(), own, count, ChatOpen(group, kGroupSession));
  ApplyLook(*this, group, name, count, look);
  return S_OK;
}

HRESULT CMainGroupPanel::RefreshDiscussRow(DWORD discussion) {
  // Whether the discussion exists is not checked; a number without a row matches nothing in
  // ApplyLook, and the result is still S_OK.
  const QString name = GetCore().DiscussName(discussion);
  const DWORD count = Waiting(u"discuss"_s, discussion);
  const RowLook look = homedeck::group::DiscussRowLook(GetCore().DiscussRecvMsgType(discussion), count,
                                                       ChatOpen(discussion, kDiscussSession));
  ApplyLook(m_discussList, discussion, name, count, look);
  return S_OK;
}

void CMainGroupPanel::AddGroupRow(DWORD group, IBaseData* info) {
  // The group is the user's now: its items elsewhere carry the member flag.
  SetMemberFlag(group);
  // If the service, the group or the role cannot be had, both flags stay FALSE and the group is
  // filed as one the user does not own.
  BOOL admin = FALSE, owner = FALSE;
  if (const auto groups = GetCore().Service<IGroupMgr>()) {
    ComPtr<IGroup> object;
    if (SUCCEEDED(groups->GetGroup(group, object.Put())) && object)
      (void)object->GetMemberRole(GetCore().SelfUin(), &admin, &owner);
  }
  BYTE member = 0;
  DWORD permission = 0;
  (void)info->GetByte(u"btGroupMemberFlg", &member);
  (void)info->GetDword(u"dwPermissionFlg", &permission);
  // Ownership alone picks the channel: the user's own groups go to the first, and a group the user
  // merely administers goes to the second with the rest.
  const DWORD folder = owner ? m_firstChannel : m_secondChannel;
  AddGroupItem(int(folder), ReadStr(info, u"strGroupName"), 0, group, kGroupItem, 0, member, int(permission));
}

// --- Events -----------------------------------------------------------------------------------

HRESULT CMainGroupPanel::OnGroupEvent(LONG event, DWORD group, std::uintptr_t) {
  switch (event) {
    case 1: {
      ComPtr<IGroup> object;
      ComPtr<IBaseData> info;
      if (!GroupInfo(GetCore(), group, object, info)) return E_FAIL;
      AddGroupRow(group, info.get());
      return S_OK;
    }
    case 2:
    case 13:
      if (GetSafeHwnd()) {
        RemoveGroup(group, 0);
        CloseChat(group, kGroupSession);
      }
      return S_OK;
    case 3: {
      ComPtr<IGroup> object;
      ComPtr<IBaseData> info;
      if (!GroupInfo(GetCore(), group, object, info)) return E_FAIL;
      if (!GetSafeHwnd()) return S_OK;
      const QString name = ReadStr(info.get(), u"strGroupName");
      // The search goes on after a match, because a group can have a row in more than one channel
      // and each needs the new name.
      bool listed = false;
      for (int r = 0; r < int(m_folders.size()); ++r) {
        for (int i = 0; i < int(m_folders[r].items.size()); ++i) {
          if (m_folders[r].items[i].id != group) continue;
          SetItemText(r, i, name);
          listed = true;
        }
      }
      // A change to a group that has no row yet adds one, so the list catches up even if no
      // earlier event added it.
      if (!listed) AddGroupRow(group, info.get());
      return S_OK;
    }
    case 23:
      if (GetSafeHwnd()) {
        int folder = -1, item = -1;
        if (FindItem(group, folder, item)) InvalidateItem(item, folder, FALSE);
      }
      return S_OK;
    case 25:
      return RefreshGroupRow(group);
    default:
      return S_OK;
  }
}

HRESULT CMainGroupPanel::OnGroupListEvent(LONG event, DWORD group, IBaseData* data) {
  switch (event) {
    case 2:
      if (GetSafeHwnd() && group != 0) RemoveGroup(group, 0);
      // This runs outside the window test, so the chat is closed even when the list has not been
      // created.
      CloseChat(group, kGroupSession);
      return S_OK;
    case 13:
      if (GetSafeHwnd()) {
        // Without data, or without the field in it, the member stays 0 and the call equals the one
        // the other removal events make.
        DWORD member = 0;
        if (data) (void)data->GetDword(u"dwMemberUin", &member);
        RemoveGroup(group, member);
      }
      return S_OK;
    case 12: {
      ComPtr<IGroup> object;
      ComPtr<IBaseData> info;
      if (!GroupInfo(GetCore(), group, object, info)) return E_FAIL;
      Place first, second;
      // The qualifier is required: this class's FindGroup command without parameters hides the
      // base's lookup of the same name. The two places are filled but not used, as only the
      // question whether a row exists counts.
      if (!CGroupPanel::FindGroup(group, first, second)) AddGroupRow(group, info.get());
      return S_OK;
    }
    default:
      return S_OK;
  }
}

HRESULT CMainGroupPanel::OnDiscussEvent(LONG event, DWORD discussion, IUnknown*) {
  switch (event) {
    case DiscussEvent::kAdded: {
      const ComPtr<IDiscuss> object = DiscussObject(GetCore(), discussion);
      ComPtr<IBaseData> data;
      // The record is fetched as a test and not read: a discussion without one gets no row. The
      // name shown comes from the core.
      if (!object || FAILED(object->GetData(data.Put())) || !data) return E_FAIL;
      m_discussList.AddItem(kDiscussFolder, GetCore().DiscussName(discussion), 0, discussion,
                            CContactListCtrl::kDiscussItem, 0, 0, 0);
      return S_OK;
    }
    case DiscussEvent::kInfoChanged: {
      const ComPtr<IDiscuss> object = DiscussObject(GetCore(), discussion);
      ComPtr<IBaseData> data;
      if (!object || FAILED(object->GetData(data.Put())) || !data) return E_FAIL;
      const QString name = ReadStr(data.get(), u"strDiscussName");
      if (m_discussList.GetSafeHwnd()) {
        int folder = -1, item = -1;
        // A discussion that is not listed yet is added under its new name instead of being
        // renamed.
        if (m_discussList.FindItem(discussion, folder, item))
          m_discussList.SetItemText(folder, item, name);
        else
          m_discussList.AddItem(kDiscussFolder, name, 0, discussion, CContactListCtrl::kDiscussItem, 0, 0, 0);
      }
      // Comes last because the rename wrote the bare name. With setting 2 and two waiting
      // messages, this turns "Name" back into "Name(2)".
      return RefreshDiscussRow(discussion);
    }
    case DiscussEvent::kRemoved:
      if (m_discussList.GetSafeHwnd() && discussion != 0) {
        int folder = -1, item = -1;
        if (m_discussList.FindItem(discussion, folder, item)) m_discussList.RemoveAt(folder, item);
      }
      // Placed after the row's removal and outside its test, so the chat also closes when there is
      // no list window or no such row.
      CloseChat(discussion, kDiscussSession);
      return S_OK;
    default:
      return S_OK;
  }
}

HRESULT CMainGroupPanel::OnMsgQueueChanged(BSTR mainType, BSTR, BSTR key, DWORD, DWORD) {
  bool number = false;
  // Keys arrive as text. One that is not wholly an unsigned number, such as "12a" or an empty one,
  // leaves `number` false and is ignored, so it cannot pass for id 0.
  const DWORD id = ToQString(key, true).toUInt(&number);
  if (!number) return S_OK;
  const QString type = ToQString(mainType, true);
  if (type == u"group"_s) return RefreshGroupRow(id);
  if (type == u"discuss"_s) return RefreshDiscussRow(id);
  return S_OK;
}

HRESULT CMainGroupPanel::OnMsgTaken(BSTR mainType, BSTR subType, BSTR, IBaseArray* items) {
  homedeck::events::EventCore* notices = GetCore().Notices();
  // Without a notices core the messages are accepted and nothing is shown.
  return notices ? homedeck::events::ShowGroupNotices(*notices, mainType, subType, items) : S_OK;
}

HRESULT CMainGroupPanel::OnRoomEvent(DWORD event, DWORD, IBaseData* data) {
  homedeck::events::EventCore* notices = GetCore().Notices();
  return notices ? homedeck::events::OnLessonEvent(*notices, event, data) : S_OK;
}

HRESULT CMainGroupPanel::OnQuitDiscussResult(LONG code, DWORD discussion, IBaseData*) {
  const auto manager = GetCore().Service<IHomedeckMgr>();
  if (!manager) return S_OK;
  // The success text is tied to code -2; every other code, 0 included, brings up the failure text.
  if (code != -2) {
    (void)manager->ShowMessageBox(u"提示"_s, u"退出讨论组失败"_s, homedeck::kBoxOk, nullptr);
    return S_OK;
  }
  QString name;
  if (const ComPtr<IDiscuss> object = DiscussObject(GetCore(), discussion)) {
    BStr stored;
    if (SUCCEEDED(object->GetName(stored.Put()))) name = stored.ToQString();
  }
  // After quitting, the discussion or its name may no longer be readable; the message then shows
  // the number, so 40012 appears as "40012" after the colon.
  if (name.isEmpty()) name = QString::number(discussion);
  (void)manager->ShowMessageBox(u"提示"_s, u"你已成功退出讨论组:%1"_s.arg(name), homedeck::kBoxOk, nullptr);
  return S_OK;
}

namespace homedeck {

std::unique_ptr<CMainGroupPanel> NewMainGroupPanel() {
  // The panel shares the core and is the sole owner of the card. Its sinks are registered as soon
  // as this returns, while its windows wait for Create.
  return std::make_unique<CMainGroupPanel>(group::NewPlatformGroupCore(), cards::NewGroupPanelCard());
}

}  // namespace homedeck
