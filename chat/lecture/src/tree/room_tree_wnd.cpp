/*
 * Runs the room tree window: it loads rooms and members from the group object into the model's
 * tree, lays them out as rows and turns mouse, keys and timers into selection, scrolling, drags
 * and requests. BindOwner has to come first, as it makes the model; LoadRooms then builds the
 * rooms and ReloadMembers fills them. Events reach OnRoomEvt through TreeEventSinks, go to the
 * model and end in a sort and a repaint. Positions are pairs of display room and member index into
 * m_rooms, which LayOut makes anew, so a pair holds only until the tree changes. Dialogs and menus
 * run nested loops, after which nodes are looked up again.
 */
#include "tree/room_tree_wnd.h"

#include <algorithm>
#include <utility>

#include <QScrollBar>
#include <QWidget>

#include "common/vec_sink.h"
#include "homedeck/mini_card_dlg.h"
#include "interfaces/audio_center.h"
#include "interfaces/audio_device.h"
#include "interfaces/group.h"
#include "interfaces/group_mgr.h"
#include "interfaces/homedeck.h"
#include "interfaces/homedeck_setting.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/web/contact_queries.h"
#include "kernel/web/group_util.h"
#include "model/group_reply_sink.h"
#include "model/lecture_events.h"
#include "model/lecture_model.h"
#include "model/room_user_order.h"
#include "port/ui/commctrl.h"
#include "port/ui/nested_loop.h"
#include "shared/base_data.h"
#include "shared/field_read.h"
#include "shared/module_log.h"
#include "tree/lecture_members.h"
#include "tree/room_dialogs.h"
#include "tree/room_tree_sinks.h"
#include "tree/scroll_actions.h"
#include "tree/shield_list.h"
#include "widgetry/skin_bar.h"

using namespace Qt::StringLiterals;
using namespace lecture;
using namespace BaseData;

namespace {
// During a drag the tree scrolls while the pointer is this close to its upper or lower edge.
constexpr int kDragScrollBand = 20;
// How long a released button waits for a second click before it counts as a single one.
constexpr UINT kClickWaitMs = 300;
}  // namespace

namespace lecture {

// Hands the model's lecture events to every room-event sink of the program, the tree's own
// among them.
class SinkBroadcast final : public LectureBroadcast {
 public:
  explicit SinkBroadcast(DWORD owner) : m_owner(owner) {}
  // The tree's own listener is among the receivers, so a broadcast comes back into
  // CRoomTreeWnd::OnRoomEvt, possibly while an outer call of it is still running.
  void Broadcast(DWORD event, IBaseData* data) override {
    for (IGroupRoomEventSink* sink : CVecSink<IGroupRoomEventSink>())
      (void)sink->OnGroupRoomEvent(event, m_owner, data);
  }

 private:
  DWORD m_owner;
};

// The answer to the tree's room-list refresh: the rooms are built again once the list arrived.
class RoomListReply final : public ComObject<RoomListReply, SingleThreadCount, IGroupRequestCallback> {
 public:
  explicit RoomListReply(CRoomTreeWnd* tree) : m_tree(tree) {}
  // Called when the tree goes away: the group object may still answer later, and OnResult then
  // finds no tree and returns.
  void Detach() { m_tree = nullptr; }
  HRESULT OnResult(LONG result, DWORD group, IBaseData*) override;

 private:
  ~RoomListReply() override = default;
  CRoomTreeWnd* m_tree;
};

}  // namespace lecture

// The painter and the menus receive *this while the window is still being constructed, so their
// constructors may store the reference but must not call the tree. The menus ask GetGroup at each
// use and so follow a later BindOwner.
CRoomTreeWnd::CRoomTreeWnd(ServiceSource services)
    : m_services(std::move(services)),
      m_painter(*this, m_services),
      m_menus(*this, m_services, [this] { return GetGroup(); }) {}

// Events are cut off first, so none arrives at a half-destroyed tree. The model goes next, while
// the window handle and the members its callbacks use still exist, and the window goes last.
CRoomTreeWnd::~CRoomTreeWnd() {
  if (m_sinks) {
    m_sinks->Unregister();
    m_sinks->Detach();
  }
  if (m_roomListReply) m_roomListReply->Detach();
  m_model.reset();
  if (m_hWnd) DestroyWindow();
}

BOOL CRoomTreeWnd::CreateTree(CWnd* parent) {
  return CreateEx(0, {}, u"CMemberList"_s,
                  WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_VSCROLL | WS_TABSTOP,
                  RECT{0, 0, 200, 120}, parent, kWindowId);
}

void CRoomTreeWnd::SetGroupSource(GroupSource source) { m_groupSource = std::move(source); }

// A source set by SetGroupSource takes precedence over the group manager. Null when there is no
// manager or it does not know the group, so callers have to test the result.
ComPtr<IGroup> CRoomTreeWnd::GetGroup() const {
  if (m_groupSource) return m_groupSource(m_dwOwnerId);
  const ComPtr<IGroupMgr> groups = FindService<IGroupMgr>(m_services);
  ComPtr<IGroup> object;
  if (!groups || FAILED(groups->GetGroup(m_dwOwnerId, object.Put()))) return {};
  return object;
}

// Tells a missing way to reach groups, which LoadRooms and ReloadMembers report as E_FAIL, from a
// group that cannot be found, which they answer with S_OK.
bool CRoomTreeWnd::HasGroupManager() const { return m_groupSource || FindService<IGroupMgr>(m_services); }

DWORD CRoomTreeWnd::SelfUin() const { return ContactUtil::GetSelfUin(m_services); }

// The signed result keeps "in no room", -1, apart from room 0, which is a valid id.
LONG CRoomTreeWnd::OwnRoom() const {
  const RoomNode* room = m_model ? m_model->Tree().FindRoomOfMember(SelfUin()) : nullptr;
  return room ? LONG(room->info.dwRoomId) : -1;
}

void CRoomTreeWnd::OnCreate() {
  m_sinks = TreeEventSinks::Make(this);
  m_sinks->Register();
  m_bar = MakeListScrollBar(this, [this] { return m_scrollOffset; });
}

// Builds the model with callbacks into this window, so the model reaches the group, the contacts
// and the notices without knowing the tree. The owner id must be set before, because it is copied
// into the links and the broadcast.
void CRoomTreeWnd::MakeModel() {
  LectureLinks links;
  links.ownerId = m_dwOwnerId;
  links.selfUin = SelfUin();
  links.group = [this] { return GetGroup(); };
  links.contactStatus = [this](DWORD uin) {
    const WORD status = MemberStatus(m_services, uin);
    // The model gets status 255 as 0; painting and sorting here use the status as it comes.
    return status == 255 ? WORD(0) : status;
  };
  links.contactName = [this](DWORD uin) { return ContactUtil::GetContactNameEx(m_services, uin); };
  links.showLectureNotice = [this](DWORD number, IBaseData* notice) {
    if (const auto homedeck = FindService<IHomedeckMgr>(m_services))
      (void)homedeck->ShowLectureNotice(number, notice, this);
  };
  links.closeLectureNotice = [this](DWORD number) {
    if (const auto homedeck = FindService<IHomedeckMgr>(m_services)) (void)homedeck->CloseLectureNotice(number);
  };
  m_broadcast = std::make_unique<SinkBroadcast>(m_dwOwnerId);
  // The links carry a plain pointer; m_broadcast keeps the object.
  links.broadcast = m_broadcast.get();
  links.window = m_hWnd;
  // The model calls this after a change of its own: members are put in order before the repaint
  // shows them.
  links.changed = [this] {
    SortMembers();
    Invalidate();
  };
  m_model = std::make_unique<LectureModel>(std::move(links));
  m_model->SetAudioDevices(FindService<IAudioDeviceMgr>(m_services).get());
  m_model->SetAudioCenter(FindService<IAudioCenter>(m_services).get());
}

// Binds the window to another group or conversation. The model is replaced, and the room tree with
// it, so rooms and members have to be loaded again afterwards.
void CRoomTreeWnd::BindOwner(BOOL groupMode, DWORD ownerId) {
  m_dwOwnerId = ownerId;
  MakeModel();
  m_members.clear();
  m_selectedMember = -1;
  m_bGroupMode = groupMode ? 1 : 0;
  if (m_bGroupMode) {
    // In group mode without a group object the method ends before it enables the card or starts
    // the card timer.
    if (!GetGroup()) return;
    m_cardEnabled = true;
  } else {
    m_cardEnabled = false;
  }
  SetTimer(TreeTimer::kCardMark, 500);
}

void CRoomTreeWnd::RefreshRootName() {
  if (!m_model) return;
  // The root shows the group's name and not a room name of its own, as BuildRooms also sets it.
  if (RoomNode* root = m_model->Tree().Root())
    root->info.strRoomName = GroupUtil::GetGroupName(m_services, m_dwOwnerId);
  Invalidate();
}

// Shows the rooms in two steps: the list the group object already holds is built at once, and
// RoomListReply builds it again when the fetched one arrives. E_FAIL means the window is not
// ready; an unknown group is S_OK and changes nothing.
HRESULT CRoomTreeWnd::LoadRooms() {
  if (!m_hWnd || !m_model || !HasGroupManager()) return E_FAIL;
  const ComPtr<IGroup> object = GetGroup();
  if (!object) return S_OK;
  // One reply object serves all refreshes, so the destructor has a single one to detach.
  if (!m_roomListReply) m_roomListReply = RoomListReply::Make(this);
  (void)object->FetchRoomList(m_roomListReply.get());
  BuildRooms(object.get());
  return S_OK;
}

HRESULT RoomListReply::OnResult(LONG result, DWORD group, IBaseData*) {
  // The tree may have been bound to another group since the request; an answer for the old one is
  // dropped.
  if (!m_tree || result != GroupResult::Success || group != m_tree->OwnerId()) return S_OK;
  if (const ComPtr<IGroup> object = m_tree->GetGroup()) {
    // Rooms come before members, because ReloadMembers places each member by looking its room up
    // in the tree.
    m_tree->BuildRooms(object.get());
    (void)m_tree->ReloadMembers(group, 0);
  }
  return S_OK;
}

// Reads the group's room list into a fresh tree: collect the records, sort them by id, insert them
// one by one. Members of rooms below the root are not kept; ReloadMembers fills them in again.
void CRoomTreeWnd::BuildRooms(IGroup* object) {
  RoomTree& tree = m_model->Tree();
  // The root keeps its members; everything below it goes.
  std::vector<DWORD> rootMembers;
  // Copied before Clear, which takes the root node and its member list away.
  if (tree.Root()) rootMembers = tree.Root()->info.members;
  tree.Clear();
  ComPtr<IBaseArray> list;
  std::vector<ComPtr<IBaseData>> rooms;
  if (SUCCEEDED(object->GetRoomList(list.Put())) && list) {
    UINT count = 0;
    (void)list->GetCount(&count);
    for (UINT i = 0; i < count; ++i) {
      ComPtr<IBaseData> room;
      if (SUCCEEDED(list->GetData(i, room.Put())) && room) rooms.push_back(room);
    }
  }
  // A parent's id is its child's id without the lowest byte and so is smaller. In ascending order,
  // 0, 1, 0x0102, each parent is in the tree before its sub-rooms are inserted.
  std::ranges::stable_sort(rooms, {}, [](const ComPtr<IBaseData>& room) { return ReadDword(room.get(), u"dwRoomId"); });
  for (const ComPtr<IBaseData>& data : rooms) {
    RoomInfo room;
    room.dwRoomId = ReadDword(data.get(), u"dwRoomId");
    room.dwGroupId = m_dwOwnerId;
    // The low byte is the room's number within its parent: 0x0102 lies in room 1, and room 1 in
    // room 0.
    room.dwParentRoomId = room.dwRoomId >> 8;
    room.strRoomName = ReadStr(data.get(), u"strRoomName");
    room.strPassWord = ReadStr(data.get(), u"strPassWord");
    room.wRoomMaxUserCount = ReadWord(data.get(), u"wRoomMaxUserCount");
    room.wMicOrderTime = ReadWord(data.get(), u"wMicOrderTime");
    room.wChatInterval = ReadWord(data.get(), u"wChatInterval");
    // Room 0 starts open and the others closed; InitRoomState opens the way to the current room.
    room.collapsed = room.dwRoomId != 0;
    // Noted before the insertion: the first room to go in becomes the root, and it alone gets the
    // group's name and the saved members.
    const bool first = !tree.Root();
    if (tree.InsertRoomNode(room) && first) {
      tree.Root()->info.strRoomName = GroupUtil::GetGroupName(m_services, m_dwOwnerId);
      tree.Root()->info.members = rootMembers;
    }
  }
  Invalidate();
}

// Refills every room from the group's member list. Neither parameter is used. The fetch has no
// callback; what is read below is the list the group object holds when asked.
HRESULT CRoomTreeWnd::ReloadMembers(DWORD, LONG) {
  if (!m_hWnd || !m_model || !HasGroupManager()) return E_FAIL;
  const ComPtr<IGroup> object = GetGroup();
  if (!object) return S_OK;
  (void)object->FetchAllMembersInfo(nullptr);
  ComPtr<IBaseArray> list;
  if (FAILED(object->GetMemberList(list.Put())) || !list) return S_OK;
  // Cleared only after the list was obtained, so a failure above leaves the shown members as they
  // were.
  m_members.clear();
  m_model->Tree().Walk([](RoomNode& node) {
    node.info.members.clear();
    return true;
  });
  UINT count = 0;
  (void)list->GetCount(&count);
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> member;
    if (FAILED(list->GetData(i, member.Put())) || !member) continue;
    const DWORD uin = ReadDword(member.get(), u"dwUin");
    // A member whose room is not in the tree appears in no row but is still counted in m_members,
    // which the shielding commands use.
    if (RoomNode* room = m_model->Tree().FindRoomNode(ReadDword(member.get(), u"dwGroupMemRoomId")))
      room->info.members.push_back(uin);
    m_members.push_back(uin);
  }
  SortMembers();
  Invalidate();
  // Starts the ticks that repaint while data is still coming in and then hand over to the regular
  // resort timer.
  SetTimer(TreeTimer::kLoadTicks, 1000);
  return S_OK;
}

// Reports success as 0 and failure, including a missing model, as 1.
int CRoomTreeWnd::QueryOwnRoomLessonInfo() {
  if (!m_model) return 1;
  return m_model->QueryOwnRoomLessonInfo() ? 0 : 1;
}

// Sorts the members of each room that can show, going down from the root with a list of pending
// nodes. The current room follows the order of its lesson's users; elsewhere entries are made up
// from the group roles and the same sort is applied. The member lists are reordered in place, so
// member indices taken earlier may then name someone else.
void CRoomTreeWnd::SortMembers() {
  if (!m_model) return;
  const RoomUserFacts facts{SelfUin(), [this](DWORD uin) { return MemberStatus(m_services, uin); },
                            [this](DWORD uin) { return ContactUtil::GetContactNameEx(m_services, uin); }};
  const ComPtr<IGroup> object = GetGroup();
  const DWORD current = m_model->Lesson().dwRoomId;
  std::vector<RoomNode*> pending;
  if (RoomNode* root = m_model->Tree().Root()) pending.push_back(root);
  while (!pending.empty()) {
    RoomNode* node = pending.back();
    pending.pop_back();
    std::vector<DWORD>& items = node->info.members;
    if (node->info.dwRoomId == current) {
      // The current room follows its users' order.
      std::vector<RoomUserEntry> users = m_model->Lesson().arrayRoomUserList;
      SortRoomUsers(users, facts);
      // Lists of different length mean that users and members are out of step; the room then keeps
      // its order.
      if (users.size() == items.size())
        for (size_t i = 0; i < users.size(); ++i) {
          // Brings each user to place i by a swap, searching from i on so that placed members
          // stay. For members A, B, C and user order C, A, B: C swaps with A to give C, B, A, then
          // A swaps with B to give C, A, B.
          const auto found = std::find(items.begin() + long(i), items.end(), users[i].dwGroupMemUin);
          if (found != items.end()) std::iter_swap(items.begin() + long(i), found);
        }
    } else {
      std::vector<RoomUserEntry> entries;
      for (DWORD uin : items) {
        BOOL admin = FALSE;
        BOOL owner = FALSE;
        if (object) (void)object->GetMemberRole(uin, &admin, &owner);
        // The owner role wins if both flags are set. Outside the current room nobody has a lesson
        // state, so role, status and name are left to decide.
        entries.push_back({uin, owner ? kRoleOwner : admin ? kRoleAdmin : kRoleMember, kNotInLesson});
      }
      SortRoomUsers(entries, facts);
      // One entry was made per member, so both lists have the same length and the sorted order can
      // be written straight back.
      for (size_t i = 0; i < entries.size(); ++i) items[i] = entries[i].dwGroupMemUin;
    }
    // The closed room itself has been sorted; its sub-rooms show no rows and are left out.
    if (node->info.collapsed) continue;
    for (auto& child : node->children)
      if (child) pending.push_back(child.get());
  }
}

// Opens the rooms down to the current lesson's room and asks for the own row to be scrolled into
// view. The scrolling itself is done by the next LayOut.
void CRoomTreeWnd::InitRoomState() {
  RoomNode* root = m_model ? m_model->Tree().Root() : nullptr;
  if (!root) {
    ModuleLog::Write(u"-", 0, u"--", 2, u"InitRoomState", u"InitRoomState m_phead==NULL");
    return;
  }
  const DWORD current = m_model->Lesson().dwRoomId;
  for (RoomNode* node : RoomsHolding(m_model->Tree(), current)) {
    ModuleLog::Write(u"-", 0, u"--", 2, u"InitRoomState", u"InitRoomState RomeID=%d, RomeName=%s",
                     int(node->info.dwRoomId), BaseData::Wide(node->info.strRoomName));
    node->info.collapsed = false;
  }
  if (const RoomNode* room = m_model->Tree().FindRoomNode(current)) {
    const auto& items = room->info.members;
    const auto own = std::find(items.begin(), items.end(), SelfUin());
    if (own != items.end()) m_bringIntoView = {current, int(own - items.begin())};
  }
  Invalidate();
}

// Notes that the order may have changed and leaves the work to the kResort timer, so a burst of
// status events costs one sort. Contacts who are not in this group are ignored.
void CRoomTreeWnd::OnContactStatusEvent(DWORD uin) {
  const ComPtr<IGroup> object = m_hWnd ? GetGroup() : nullptr;
  ComPtr<IBaseData> member;
  if (object && SUCCEEDED(object->GetMember(uin, member.Put())) && member) m_bNeedResort = true;
}

void CRoomTreeWnd::LocateRoomMember(DWORD uin) {
  RoomNode* room = m_model ? m_model->Tree().FindRoomOfMember(uin) : nullptr;
  if (!room) return;
  const auto& items = room->info.members;
  const int item = int(std::find(items.begin(), items.end(), uin) - items.begin());
  // Has to be set, and the rooms below opened, before FindMemberPosition: that lays out the tree
  // and uses up the request. In a still closed room the member would have no row, and the request
  // would be lost.
  m_bringIntoView = {room->info.dwRoomId, item};
  for (RoomNode* node : RoomsHolding(m_model->Tree(), room->info.dwRoomId)) node->info.collapsed = false;
  m_selected = FindMemberPosition(uin);
  m_selection.assign(1, m_selected);
  Invalidate();
}

void CRoomTreeWnd::SetRoomBoard(const QString& text) {
  if (m_model) (void)m_model->SetRoomBoard(text);
}

// The model takes the event first, so the sort and repaint work on its new state. Events of other
// groups reach the model too but do not repaint here. Returns 1 when there is no model or window.
HRESULT CRoomTreeWnd::OnRoomEvt(DWORD event, DWORD group, IBaseData* data) {
  if (!m_model || !m_hWnd) return 1;
  const HRESULT handled = m_model->OnRoomEvt(event, group, data);
  // The model's own broadcast of a new room-lesson state: the way to the room opens.
  if (event == LectureEvent::kRoomLesson && group == m_dwOwnerId) InitRoomState();
  if (group == m_dwOwnerId) {
    SortMembers();
    Invalidate();
  }
  return handled;
}

// --- Layout and scrolling -------------------------------------------------------------------

int CRoomTreeWnd::ClientHeight() const { return Widget() ? Widget()->height() : 0; }

int CRoomTreeWnd::ClientWidth() const { return ListClientWidth(*this, m_bar); }

// Brings m_rooms, the tree height, the scroll offset and the scroll bar in line with the tree. Run
// it before using any row index or rectangle, since m_rooms points at nodes that a rebuild frees.
// A pending request to show a member is answered here, between the two passes.
void CRoomTreeWnd::LayOut() {
  RoomNode* root = m_model ? m_model->Tree().Root() : nullptr;
  m_rooms = LayOutRooms(root, ClientWidth());
  const int client = ClientHeight();
  m_treeHeight = TreeHeight(m_rooms, client);
  UpdateScrollBar();
  if (m_bringIntoView.second >= 0) {
    for (const VisibleRoom& room : m_rooms)
      if (room.node->info.dwRoomId == m_bringIntoView.first && m_bringIntoView.second < int(room.items.size()))
        m_scrollOffset =
            ClampScroll(std::min(room.items[m_bringIntoView.second].top, m_treeHeight - client), m_treeHeight, client);
    // Dropped even if the member was not found, so an old request cannot move the view later.
    m_bringIntoView = {DWORD(-1), -1};
    UpdateScrollBar();
  }
  // A bar that came or went changes the width the rows get.
  m_rooms = LayOutRooms(root, ClientWidth());
}

void CRoomTreeWnd::UpdateScrollBar() {
  const int client = ClientHeight();
  // Closing a room can leave the offset past the end: offset 300 in a tree now 400 high with a
  // client of 200 becomes 200.
  m_scrollOffset = ClampScroll(m_scrollOffset, m_treeHeight, client);
  ShowListScrollBar(m_bar, m_treeHeight, client, m_scrollOffset, kTreeRowHeight);
}

void CRoomTreeWnd::ScrollBy(int delta) {
  if (!MoveListOffset(m_scrollOffset, delta, m_treeHeight, ClientHeight())) return;
  UpdateScrollBar();
  Invalidate();
}

void CRoomTreeWnd::OnVScroll(UINT code, int position) {
  // The step is worked out from the tree height, which has to match the rooms as they are now.
  LayOut();
  if (const auto step = ListScrollStep(code, position, m_scrollOffset, m_treeHeight)) ScrollBy(*step);
}

// Lays out first, so the returned pair fits m_rooms until the tree changes again.
std::pair<int, int> CRoomTreeWnd::HitTest(POINT client) {
  LayOut();
  return HitTestRooms(m_rooms, client, m_scrollOffset);
}

std::pair<int, int> CRoomTreeWnd::FindMemberPosition(DWORD uin) {
  LayOut();
  for (int r = 0; r < int(m_rooms.size()); ++r) {
    // Searches the node's members and not the laid-out items, so a member of a closed room in the
    // list is found although no row shows.
    const auto& items = m_rooms[r].node->info.members;
    const auto found = std::find(items.begin(), items.end(), uin);
    if (found != items.end()) return {r, int(found - items.begin())};
  }
  return {-1, -1};
}

RoomNode* CRoomTreeWnd::RoomAt(int index) const {
  return index >= 0 && index < int(m_rooms.size()) ? m_rooms[index].node : nullptr;
}

// Returns 0 for a room row, for no row and for an index past the end, which can happen when
// members left since the position was stored.
DWORD CRoomTreeWnd::MemberAt(std::pair<int, int> position) const {
  const RoomNode* room = RoomAt(position.first);
  if (!room || position.second < 0 || position.second >= int(room->info.members.size())) return 0;
  return room->info.members[position.second];
}

void CRoomTreeWnd::OnPaint(CDC* dc) {
  LayOut();
  // Roles are drawn in group mode alone, so the group is not asked for otherwise. The local
  // pointer keeps it alive for the whole paint.
  const ComPtr<IGroup> object = m_bGroupMode ? GetGroup() : nullptr;
  m_painter.Paint(dc, CRect(0, 0, ClientWidth(), ClientHeight()), m_bGroupMode, object.get());
}

talkpane::RoomTreeContent CRoomTreeWnd::Content() {
  // The rows as a paint would show them now: a rebuild since the last paint let the old rooms go.
  LayOut();
  talkpane::RoomTreeContent content;
  content.members = m_members;
  for (const lecture::VisibleRoom& room : m_rooms) {
    if (!room.node) continue;
    // Rows are kept in tree coordinates; taking off the scroll offset gives the place in the
    // client, which is negative for rows scrolled out above.
    const QRect row(room.row.left, room.row.top - m_scrollOffset, room.row.Width(), room.row.Height());
    content.rooms.push_back({room.node->info.dwRoomId, room.node->info.strRoomName, room.node->info.members, row});
  }
  return content;
}

// --- Timers ---------------------------------------------------------------------------------

void CRoomTreeWnd::OnTimer(UINT_PTR id) {
  // Window timers repeat until killed, so the cases meant to run once kill theirs before acting.
  switch (id) {
    case TreeTimer::kCardMark: {
      POINT cursor{};
      (void)::GetCursorPos(&cursor);
      ScreenToClient(&cursor);
      CRect client;
      GetClientRect(&client);
      // With the pointer outside the window the card is no longer marked as pending.
      if (!client.PtInRect(cursor) && m_card) m_card->SetPending(false);
      break;
    }
    case TreeTimer::kCardShow:
      KillTimer(id);
      ShowCard();
      break;
    case TreeTimer::kCardHide:
      KillTimer(id);
      // If the pointer has moved onto the card, the card stays.
      if (m_card && !m_card->IsHovered()) m_card->Hide();
      break;
    case TreeTimer::kResort:
      // Clears the mark while testing it, so a status event that comes later marks the next tick.
      if (std::exchange(m_bNeedResort, false)) {
        SortMembers();
        Invalidate();
      }
      break;
    case TreeTimer::kLoadTicks:
      // The first ticks, one second apart, just repaint. The tick that finds the count at 3 ends
      // this timer, sorts once more and starts the kResort timer.
      if (m_loadTicks < 3) {
        Invalidate();
        ++m_loadTicks;
        break;
      }
      KillTimer(id);
      m_bNeedResort = false;
      SortMembers();
      Invalidate();
      SetTimer(TreeTimer::kResort, 1000);
      break;
    case TreeTimer::kDragPermission: {
      KillTimer(id);
      // A press held until this timer fires becomes a drag, provided the own user is the group's
      // owner or an admin.
      if (OwnUserManages()) m_dragActive = true;
      break;
    }
    case TreeTimer::kClickWait:
      KillTimer(id);
      // No second click came in time, so the stored release is now carried out as a single click.
      if (std::exchange(m_clickPending, false)) OnSingleClick(m_clickPoint);
      break;
    default:
      break;
  }
}

bool CRoomTreeWnd::OwnUserManages() {
  const ComPtr<IGroup> object = GetGroup();
  BOOL admin = FALSE;
  BOOL owner = FALSE;
  if (!object || FAILED(object->GetSelfRole(&admin, &owner))) return false;
  return admin || owner;
}

// --- Mouse and keys -------------------------------------------------------------------------
// Hover with the mini card, the wait that tells a single click from a double click, dragging a
// member to another room, the menus, and the arrow and Enter keys.

void CRoomTreeWnd::OnMouseMove(UINT keys, POINT point) {
  // Asked for again on each move, because a tracking request ends once its hover or leave message
  // has been sent. A hover is reported after 10 milliseconds at rest.
  TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_LEAVE, GetSafeHwnd(), 10};
  (void)::TrackMouseEvent(&track);
  const std::pair<int, int> under = HitTest(point);
  if ((keys & MK_LBUTTON) && m_dragActive) {
    (void)::SetCursor(::LoadCursor(nullptr, under.first >= 0 ? IDC_SIZEALL : IDC_HAND));
    const int client = ClientHeight();
    // Each move inside the edge band scrolls one row: in a client 200 high, y below 20 scrolls up
    // and y above 180 scrolls down. Hover marks and the card are left alone during a drag.
    if (point.y < kDragScrollBand)
      ScrollBy(-kTreeRowHeight);
    else if (point.y > client - kDragScrollBand)
      ScrollBy(kTreeRowHeight);
    return;
  }
  // m_lastHover follows the pointer at once, while m_hover, the marked row, is set when the
  // pointer rests. ShowCard uses m_lastHover.
  if (under != m_lastHover) {
    m_lastHover = under;
    Invalidate();
  }
  // The mark goes when the pointer is off the rows, on another member, or has moved from a member
  // to a room row. Between two room rows it stays until the next hover sets it anew.
  const bool leaveHover =
      under.first < 0 || (under.second >= 0 && under != m_hover) || (under.second < 0 && m_hover.second >= 0);
  if (leaveHover && m_hover != std::pair{-1, -1}) {
    m_hover = {-1, -1};
    Invalidate();
  }
}

void CRoomTreeWnd::OnMouseHover(POINT point) {
  const std::pair<int, int> under = HitTest(point);
  if (under.first < 0) {
    // No member has this value, so resting on the same member again brings the card back.
    m_cardUin = DWORD(-1);
    return;
  }
  m_hover = under;
  // Arrow and Enter keys start from the hovered row from now on; the drawn selection stays where
  // it was.
  m_selected = under;
  if (under.second >= 0) m_selectedMember = under.second;
  if (under.second < 0) {
    if (m_card && m_card->IsVisible()) m_card->Hide();
    Invalidate();
    return;
  }
  // Hit-testing gives a row the 4 pixels above it; there the card is let go.
  const CRect row = m_rooms[under.first].items[under.second];
  // The rows are in tree coordinates, hence the scroll offset. For a row from 28 to 54, tree y =
  // 25 is hit as 29 but lies outside the rectangle.
  if (!row.PtInRect(POINT{point.x, point.y + m_scrollOffset})) {
    LetCardGo();
    m_cardUin = DWORD(-1);
    Invalidate();
    return;
  }
  const DWORD uin = MemberAt(under);
  // Hover messages keep coming while the pointer rests; comparing with m_cardUin stops them from
  // restarting the card for the same member.
  if (m_bGroupMode && m_cardEnabled && uin != m_cardUin) {
    if (!m_card) {
      m_card = std::make_unique<CMiniCardDlg>();
      (void)m_card->Create();
    }
    if (m_card->IsVisible()) m_card->Hide();
    m_card->SetUin(uin);
    m_card->Refresh(TRUE);
    // The card is filled now and shown half a second later, unless LetCardGo stops the timer
    // first.
    SetTimer(TreeTimer::kCardShow, 500);
    m_card->SetPending(true);
    m_cardUin = uin;
  }
  Invalidate();
}

bool CRoomTreeWnd::CardShown() const { return m_card && m_card->IsVisible(); }

void CRoomTreeWnd::ShowCard() {
  // Rooms may have closed or members left during the wait, so both indices are checked against the
  // present rows.
  if (!m_card || m_lastHover.second < 0 || m_lastHover.first >= int(m_rooms.size())) return;
  const VisibleRoom& room = m_rooms[m_lastHover.first];
  if (m_lastHover.second >= int(room.items.size())) return;
  CRect anchor = room.items[m_lastHover.second];
  // From tree to client and then to screen coordinates; the right edge is widened to the client's
  // so that the card is placed against the full row.
  anchor.OffsetRect(0, -m_scrollOffset);
  anchor.right = ClientWidth();
  ClientToScreen(&anchor);
  m_card->ShowBeside(anchor.top, anchor);
}

// Hides a visible card after a delay, which gives the pointer time to reach it, and cancels one
// still waiting to appear.
void CRoomTreeWnd::LetCardGo() {
  if (m_card && m_card->IsVisible()) SetTimer(TreeTimer::kCardHide, 500);
  KillTimer(TreeTimer::kCardShow);
}

void CRoomTreeWnd::OnLButtonDown(POINT point) {
  const std::pair<int, int> under = HitTest(point);
  // Only member rows can be dragged; a press on a room row starts no timer.
  if (under.second < 0) return;
  m_dragMember = MemberAt(under);
  SetTimer(TreeTimer::kDragPermission, 500);
}

void CRoomTreeWnd::OnLButtonUp(POINT point) {
  if (m_clickPending) {
    // The second release of a double click, which WM_LBUTTONDBLCLK handled.
    m_clickPending = false;
    KillTimer(TreeTimer::kClickWait);
    return;
  }
  // The click waits for kClickWait to run out, so that a double click on a room enters it without
  // also opening or closing its row.
  m_clickPending = true;
  m_clickPoint = point;
  SetTimer(TreeTimer::kClickWait, kClickWaitMs);
}

// Selects the row and then does one of two things: during a drag it moves the dragged member to
// the room under the pointer, otherwise a click on a room row opens or closes it. A click beside
// the rows stores (-1, -1), which paints as no selection.
void CRoomTreeWnd::OnSingleClick(POINT point) {
  LetCardGo();
  m_selection.clear();
  const std::pair<int, int> under = HitTest(point);
  m_selected = under;
  m_selection.push_back(under);
  if (under.second >= 0) m_selectedMember = under.second;
  RoomNode* room = RoomAt(under.first);
  if (room && m_dragActive) {
    m_dragActive = false;
    // Found anew by the member's number, since the tree may have been rebuilt after the press.
    const RoomNode* from = m_model ? m_model->Tree().FindRoomOfMember(m_dragMember) : nullptr;
    const ComPtr<IGroup> object = GetGroup();
    // Dropping on a member row of the member's own room moves nothing.
    if (from && object && !(under.second >= 0 && from == room))
      (void)object->AdmAllocateUserToRoom(m_dragMember, room->info.dwRoomId, from->info.dwRoomId,
                                          m_model->SinkFor(&LectureModel::OnAllocateUserReply));
  } else if (room && under.second < 0) {
    const DWORD current = m_model->Lesson().dwRoomId;
    // A room with a password opens and closes by click only if the current lesson's room is that
    // room or lies below it.
    if (room->info.strPassWord.isEmpty() || SubtreeHolds(*room, current)) room->info.collapsed = !room->info.collapsed;
  }
  EndDrag();
  Invalidate();
}

void CRoomTreeWnd::EndDrag() {
  KillTimer(TreeTimer::kDragPermission);
  m_dragActive = false;
  m_dragMember = DWORD(-1);
}

// A room row enters the room and a member row opens the chat. The true passed to EnterRoom spares
// the group's owner the password.
void CRoomTreeWnd::OnDoubleClick(POINT point) {
  const std::pair<int, int> under = HitTest(point);
  m_selected = under;
  RoomNode* room = RoomAt(under.first);
  if (!room) return;
  if (under.second < 0)
    EnterRoom(room->info.dwRoomId, true);
  else
    OpenChatWith(MemberAt(under));
}

// Takes the arrow keys and Enter before normal dispatch; TRUE keeps them from being handled again.
// Other messages go to the base class.
BOOL CRoomTreeWnd::PreTranslateMessage(MSG* msg) {
  if (msg->message != WM_KEYDOWN) return CWnd::PreTranslateMessage(msg);
  switch (UINT(msg->wParam)) {
    case VK_UP:
    case VK_DOWN: {
      const RoomNode* room = RoomAt(m_selected.first);
      const int count = room ? int(room->info.members.size()) : 0;
      // The index stops at both ends: with 3 members, Down goes from -1 to 0 and on to 2, and Up
      // stops at 0.
      if (msg->wParam == VK_UP && m_selectedMember > 0) --m_selectedMember;
      if (msg->wParam == VK_DOWN && m_selectedMember < count - 1) ++m_selectedMember;
      // m_selectedMember may stem from a longer list in another room; an index past this room's
      // end selects nothing.
      if (room && m_selectedMember >= 0 && m_selectedMember < count) {
        m_selected = {m_selected.first, m_selectedMember};
        m_selection.assign(1, m_selected);
      }
      Invalidate();
      return TRUE;
    }
    case VK_RETURN:
      // Enter opens the chat of the selected row's member.
      if (const DWORD uin = MemberAt(m_selected)) OpenChatWith(uin);
      return TRUE;
    default:
      return CWnd::PreTranslateMessage(msg);
  }
}

void CRoomTreeWnd::OnRButtonDown(POINT point) {
  m_selection.clear();
  const std::pair<int, int> under = HitTest(point);
  m_selected = under;
  m_selection.push_back(under);
  const RoomNode* room = RoomAt(under.first);
  POINT screen = point;
  ClientToScreen(&screen);
  // The menu runs its own loop, in which this window can be destroyed; the guard tells afterwards
  // whether it may still be touched.
  const port::ui::LoopGuard menus(this);
  if (room && under.second < 0)
    m_menus.ShowRoomMenu(*room, screen, m_dialogs);
  else if (room)
    m_menus.ShowMemberMenu(*room, MemberAt(under), screen, m_bGroupMode);
  if (menus.OwnerAlive()) Invalidate();
}

// --- Shielding ------------------------------------------------------------------------------

void CRoomTreeWnd::ShieldAllMembers() {
  const ComPtr<IHomedeckSetting> settings = FindService<IHomedeckSetting>(m_services);
  if (!settings) return;
  int count = 0;
  (void)settings->GetShieldCount(m_dwOwnerId, &count);
  // With everyone but the own user shielded nothing is left to do: 5 members and a count of 4 end
  // here.
  if (count >= int(m_members.size()) - 1) return;
  std::vector<DWORD> others = m_members;
  // Works on a copy, as m_members must keep the own user.
  std::erase(others, SelfUin());
  StoreShieldList(settings.get(), m_dwOwnerId, others);
  Invalidate();
}

void CRoomTreeWnd::UnshieldAllMembers() {
  const ComPtr<IHomedeckSetting> settings = FindService<IHomedeckSetting>(m_services);
  if (!settings) return;
  StoreShieldList(settings.get(), m_dwOwnerId, {});
  Invalidate();
}

// --- Rooms and chats ------------------------------------------------------------------------

void CRoomTreeWnd::EnterRoom(DWORD roomId, bool byDoubleClick) {
  // Enters a room in fixed steps: password, check that the room still exists, question about
  // leaving a running lesson, quitting that lesson, closing the voice link, and last the request
  // to enter. A refusal at any question leaves everything as it was.
  const RoomNode* node = m_model ? m_model->Tree().FindRoomNode(roomId) : nullptr;
  const ComPtr<IGroup> object = GetGroup();
  if (!node || !object) return;
  // Copied because the password dialog can outlive the node; the text is also sent along with the
  // request.
  const QString password = node->info.strPassWord;
  const MemberRights own = RightsOf(object.get(), SelfUin());
  // An admin never needs the password; the owner is spared it on a double click but not from the
  // menu.
  const bool exempt = own.admin || (byDoubleClick && own.owner);
  if (!password.isEmpty() && !exempt && (!m_dialogs || !m_dialogs->AskPassword(this, password))) return;
  // The dialog ran its own loop: the room may be gone.
  node = m_model->Tree().FindRoomNode(roomId);
  // Nothing to do if the own user is already in the room.
  if (!node || std::find(node->info.members.begin(), node->info.members.end(), SelfUin()) != node->info.members.end())
    return;
  const bool inClass = IsOwnUserInLesson();
  if (inClass) {
    const auto homedeck = FindService<IHomedeckMgr>(m_services);
    // Without this service the question cannot be asked, and the lesson is not left unasked.
    if (!homedeck) return;
    const auto asked = port::ui::RunNested(this, [&homedeck, this] {
      return homedeck->ShowMessageBox(u"提示："_s, u"你在课堂中，进入其他房间会退出原来的课堂，是否继续?"_s,
                                      homedeck::kBoxYesNo, this);
    });
    if (asked.OwnerGone() || *asked != S_OK) return;
  }
  // The teacher quits as well, even when the room-user entry does not count as being in the
  // lesson. This request goes out before the one to enter, while the own room is still the old
  // one.
  if (SelfUin() == m_model->Lesson().dwTeacherUin || inClass) {
    const LONG from = OwnRoom();
    if (from < 0) return;
    (void)object->QuitLesson(DWORD(from), m_model->SinkFor(&LectureModel::OnQuitLessonReply));
  }
  if (m_model->MicState() != kMicOff) m_model->CloseVoiceLink();
  (void)object->UserEnterRoom(SelfUin(), roomId, BaseData::Wide(password),
                              m_model->SinkFor(&LectureModel::OnEnterRoomReply));
}

void CRoomTreeWnd::OpenChatWith(DWORD uin) { OpenMemberChat(m_services, uin, m_bGroupMode ? 1 : 2, m_dwOwnerId); }

// --- Lesson, microphone and questions -------------------------------------------------------

void CRoomTreeWnd::RequestInOwnRoom(const std::function<void(IGroup& group, DWORD room)>& request) {
  // OwnRoom gives -1 without a model, so a request that runs can use m_model without testing it.
  // The lambdas passed in below rely on that.
  const LONG room = OwnRoom();
  const ComPtr<IGroup> object = GetGroup();
  // Without a room there is no lesson, microphone or question to ask about.
  if (room < 0 || !object) return;
  request(*object, DWORD(room));
}

void CRoomTreeWnd::StartOrEndLesson(int start, const QString& text) {
  RequestInOwnRoom([&](IGroup& group, DWORD room) {
    // Values other than 0 and 1 are ignored.
    if (start != 0 && start != 1) return;
    const LPCWSTR board = BaseData::Wide(text);
    if (start == 1) {
      // The argument is true when btMicMode is 0; joining a lesson passes false in either mode.
      // The link is opened before the request goes out.
      m_model->OpenVoiceLink(m_model->Lesson().btMicMode == 0);
      (void)group.AdmStartLesson(room, board, m_model->SinkFor(&LectureModel::OnStartLessonReply));
    } else {
      m_model->CloseVoiceLink();
      (void)group.AdmEndLesson(room, board, m_model->SinkFor(&LectureModel::OnEndLessonReply));
    }
  });
}

void CRoomTreeWnd::JoinOrQuitLesson(int join) {
  RequestInOwnRoom([&](IGroup& group, DWORD room) {
    if (join == 1) {
      // Joining needs a connection, so an offline user gets a message instead of a request.
      // Quitting has no such test.
      if (!SelfOnline(m_services)) {
        if (const auto homedeck = FindService<IHomedeckMgr>(m_services))
          (void)homedeck->ShowMessageBox(u"提示："_s, u"您已经离线，请重新登陆后再尝试此操作"_s, homedeck::kBoxOk,
                                         this);
        return;
      }
      m_model->OpenVoiceLink(false);
      (void)group.JoinLesson(room, m_model->SinkFor(&LectureModel::OnJoinLessonReply));
    } else if (join == 0) {
      m_model->CloseVoiceLink();
      (void)group.QuitLesson(room, m_model->SinkFor(&LectureModel::OnQuitLessonReply));
    }
  });
}

void CRoomTreeWnd::SendQuestion(BYTE type) {
  RequestInOwnRoom([&](IGroup& group, DWORD room) {
    (void)group.UserQuestion(room, type, u"问题描述", m_model->SinkFor(&LectureModel::OnQuestionReply));
  });
}

void CRoomTreeWnd::RequestMicMode(BYTE mode) {
  RequestInOwnRoom([&](IGroup& group, DWORD room) {
    (void)group.AdmSetMicMode(room, mode, m_model->SinkFor(&LectureModel::OnSetMicModeReply));
  });
}

void CRoomTreeWnd::RequestUpDownMic(BYTE type) {
  RequestInOwnRoom([&](IGroup& group, DWORD room) {
    (void)group.UpDownMic(room, type, m_model->SinkFor(&LectureModel::OnUpDownMicReply));
  });
}

void CRoomTreeWnd::RequestControlMic(BYTE type) {
  RequestInOwnRoom([&](IGroup& group, DWORD room) {
    (void)group.AdmCtrlMic(room, type, m_model->SinkFor(&LectureModel::OnControlMicReply));
  });
}

void CRoomTreeWnd::SetSpeakerEnabled(int on) {
  if (!m_model) return;
  // The model keeps the setting even if there is no device manager to act on it.
  m_model->SetSpeakerEnabled(on != 0);
  IAudioDeviceMgr* devices = m_model->AudioDevices();
  if (!devices) return;
  if (on == 1)
    (void)devices->OpenSoundOutPutDevice(m_hWnd, 0, 0, 0, 0);
  else
    (void)devices->CloseSoundOutPutDevice();
}

void CRoomTreeWnd::SetMicEnabled(int on) {
  IAudioDeviceMgr* devices = m_model ? m_model->AudioDevices() : nullptr;
  // Without a device manager the model's microphone setting is left as it was.
  if (!devices) return;
  if (on != 1) {
    (void)devices->CloseSoundInPutDevice();
    m_model->SetMicEnabled(false);
    return;
  }
  const RoomUserEntry* own = m_model->FindRoomUser(SelfUin());
  // The device is opened now only for someone who is speaking; the setting below is stored for
  // listeners too.
  if (own && (own->dwRoomUserStatus == kSpeaking || own->dwRoomUserStatus == kQuestionerSpeaking))
    (void)devices->OpenSoundInPutDevice(0, 0, 0, 0);
  m_model->SetMicEnabled(true);
}

BOOL CRoomTreeWnd::IsOwnUserInLesson() {
  const RoomUserEntry* own = m_model ? m_model->FindRoomUser(SelfUin()) : nullptr;
  // Someone without an entry in the current room counts as not in a lesson.
  return own && own->dwRoomUserStatus != kNotInLesson;
}

void CRoomTreeWnd::LeaveLessonAndAudio() {
  if (m_model) m_model->LeaveLessonAndAudio();
}

// --- Messages -------------------------------------------------------------------------------

LRESULT CRoomTreeWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Read with sign, since a position can be negative left of or above the client. Messages that
  // carry no position do not use it.
  const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_CREATE:
      OnCreate();
      break;
    case WM_PAINT:
      // The device context to paint into comes in wParam; without one nothing is drawn.
      if (auto* dc = reinterpret_cast<CDC*>(wParam)) OnPaint(dc);
      return 0;
    case WM_ERASEBKGND:
      // Reported as erased, because the paint fills the whole client itself.
      return 1;
    case WM_TIMER:
      OnTimer(UINT_PTR(wParam));
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(UINT(wParam), point);
      return 0;
    case WM_MOUSEHOVER:
      OnMouseHover(point);
      return 0;
    case WM_MOUSELEAVE:
      // Both positions are cleared, so the mark vanishes and a card timer still running finds no
      // member.
      m_hover = m_lastHover = {-1, -1};
      Invalidate();
      return 0;
    case WM_MOUSEWHEEL:
      LayOut();
      // One message moves one row, however far the wheel turned: a delta of -120 scrolls 26 pixels
      // down. The layout before it supplies the current height for the limits.
      ScrollBy(SHORT(HIWORD(DWORD(wParam))) <= 0 ? kTreeRowHeight : -kTreeRowHeight);
      return TRUE;
    case WM_VSCROLL:
      OnVScroll(LOWORD(DWORD(wParam)), int(HIWORD(DWORD(wParam))));
      return 0;
    case WM_LBUTTONDOWN:
      OnLButtonDown(point);
      break;
    case WM_LBUTTONUP:
      OnLButtonUp(point);
      break;
    case WM_LBUTTONDBLCLK:
      OnDoubleClick(point);
      break;
    case WM_RBUTTONDOWN:
      OnRButtonDown(point);
      return 0;
    case WM_NOTIFY: {
      LRESULT result = 0;
      // Custom drawing of the scroll bar is answered here; other notifications go on to the base
      // class.
      if (widgetry::ForwardScrollCustomDraw(reinterpret_cast<NMHDR*>(lParam), &result)) return result;
      break;
    }
    case kShieldAllMsg:
      if (wParam)
        ShieldAllMembers();
      else
        UnshieldAllMembers();
      return 0;
    case kCreateRoomMsg:
      // wParam is the address of a RoomEditRecord read during this call, so the sender must keep
      // the record alive until the message has been handled.
      if (m_model && wParam) (void)m_model->CreateRoom(*reinterpret_cast<const RoomEditRecord*>(wParam));
      return 0;
    case kModifyRoomMsg:
      // The same kind of record as for creating; lParam adds a value cut down to 16 bits.
      if (m_model && wParam) (void)m_model->ModifyRoom(*reinterpret_cast<const RoomEditRecord*>(wParam), WORD(lParam));
      return 0;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
