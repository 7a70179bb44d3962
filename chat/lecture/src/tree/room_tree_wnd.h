// The room and member tree of a group's side bar: one row per room, under every open room one
// row per member in it, with hover, selection, a mini card, right-click menus and a skinned
// scroll bar; a painter of its own draws the rows. It holds the group's lecture state
// (LectureModel), loads rooms and members from the group object, follows Kernel's room events
// and passes the lecture events of the model on to every room-event sink of the program.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <QPointer>

#include "module/talkpane_service.h"
#include "port/com.h"
#include "port/ui/gdi.h"
#include "port/ui/wnd.h"
#include "port/visibility.h"
#include "shared/service_source.h"
#include "talkpane/lecture/room_tree_content.h"
#include "tree/room_tree_layout.h"
#include "tree/room_tree_menus.h"
#include "tree/room_tree_painter.h"
#include "window/lesson_room.h"

class CMiniCardDlg;
class QScrollBar;
struct IBaseData;
struct IGroup;

namespace lecture {
class LectureModel;
class RoomDialogs;
class RoomListReply;
class SinkBroadcast;
class TreeEventSinks;
}  // namespace lecture

namespace lecture::TreeTimer {
inline constexpr UINT_PTR kCardMark = 1002;
inline constexpr UINT_PTR kCardShow = 1003;
inline constexpr UINT_PTR kCardHide = 1004;
inline constexpr UINT_PTR kResort = 1005;
inline constexpr UINT_PTR kLoadTicks = 1006;
inline constexpr UINT_PTR kDragPermission = 1007;
inline constexpr UINT_PTR kClickWait = 1008;
}  // namespace lecture::TreeTimer

class ZV_TEST_API CRoomTreeWnd : public CWnd, public talkpane::ILessonRoom, public talkpane::IRoomTreeContent {
 public:
  static constexpr UINT kWindowId = 34308;
  static constexpr UINT kShieldAllMsg = 1125;
  using GroupSource = std::function<ComPtr<IGroup>(DWORD owner)>;

  explicit CRoomTreeWnd(ServiceSource services = talkpane::PlatformService);
  ~CRoomTreeWnd() override;

  // The child window named "CMemberList" at (0, 0, 200, 120).
  BOOL CreateTree(CWnd* parent);
  // Where the group objects come from; by default the group manager service.
  void SetGroupSource(GroupSource source);
  // The room password, confirmation and room dialogs; none: those commands do nothing.
  void SetRoomDialogs(lecture::RoomDialogs* dialogs) { m_dialogs = dialogs; }

  // Binds the tree to a GetGroup (groupMode 1) or a discussion (0).
  void BindOwner(BOOL groupMode, DWORD ownerId);
  // Rebuilds the rooms from the group's room list; E_FAIL without a window or a group manager.
  HRESULT LoadRooms();
  // Reloads the members into their rooms; E_FAIL without a window or a group manager.
  HRESULT ReloadMembers(DWORD ownerId, LONG eventCode);
  // Asks for the lesson of the own user's room: 0 when the request went out, else 1.
  int QueryOwnRoomLessonInfo();
  // Selects the member's row, opening the way to its room and scrolling it into view; nothing
  // for a Uin in no room.
  void LocateRoomMember(DWORD uin);
  // The current room's board becomes `text` (a room change request).
  void SetRoomBoard(const QString& text);
  // Opens the way to the current room and brings the own row into view.
  void InitRoomState();
  // The root row takes the group's present name.
  void RefreshRootName();
  void SortMembers();

  lecture::LectureModel* Model() const { return m_model.get(); }
  DWORD OwnerId() const { return m_dwOwnerId; }
  // Every member of the group in load order.
  const std::vector<DWORD>& Members() const { return m_members; }
  // The rooms as the last layout left them.
  const std::vector<lecture::VisibleRoom>& Rooms() const { return m_rooms; }
  // talkpane::IRoomTreeContent
  talkpane::RoomTreeContent Content() override;
  // (display room index, member index) under a client point; lays out first.
  std::pair<int, int> HitTest(POINT client);
  int ScrollOffset() const { return m_scrollOffset; }
  int TreeHeightNow() const { return m_treeHeight; }
  std::pair<int, int> Selected() const { return m_selected; }
  const std::vector<std::pair<int, int>>& Selection() const { return m_selection; }
  std::pair<int, int> HoverPosition() const { return m_hover; }
  // The contact card shows beside a member row.
  bool CardShown() const;
  bool ClickPending() const { return m_clickPending; }
  bool DragActive() const { return m_dragActive; }
  // The display position of a member's row: (room index, item index), or (-1, -1).
  std::pair<int, int> FindMemberPosition(DWORD uin);

  // Lecture operations of the group window and its right panel.
  void StartOrEndLesson(int start, const QString& text) override;
  void JoinOrQuitLesson(int join) override;
  void SendQuestion(BYTE type) override;
  void RequestMicMode(BYTE mode);
  void RequestUpDownMic(BYTE type);
  void RequestControlMic(BYTE type);
  void SetSpeakerEnabled(int on);
  void SetMicEnabled(int on);
  BOOL IsOwnUserInLesson() override;
  void ShieldAllMembers();
  void UnshieldAllMembers();
  void LeaveLessonAndAudio();
  // Enters the room, asking for its password unless the own user is exempt.
  void EnterRoom(DWORD roomId, bool byDoubleClick);
  // Opens a chat with a member of the GetGroup (not with the own user).
  void OpenChatWith(DWORD uin);

  // A contact's status changed: a member of the group is sorted again at the next resort tick.
  void OnContactStatusEvent(DWORD uin);
  // Kernel's room events and the model's own broadcasts: 1 for another group.
  HRESULT OnRoomEvt(DWORD event, DWORD group, IBaseData* data);

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* msg) override;

 private:
  friend class lecture::RoomListReply;
  ComPtr<IGroup> GetGroup() const;
  bool HasGroupManager() const;
  void MakeModel();
  void BuildRooms(IGroup* object);
  int ClientWidth() const;
  int ClientHeight() const;
  void LayOut();
  void OnCreate();
  void OnPaint(CDC* dc);
  void OnTimer(UINT_PTR id);
  void OnMouseMove(UINT keys, POINT point);
  void OnMouseHover(POINT point);
  void OnLButtonDown(POINT point);
  void OnLButtonUp(POINT point);
  void OnSingleClick(POINT point);
  void OnDoubleClick(POINT point);
  void OnRButtonDown(POINT point);
  void EndDrag();
  void ScrollBy(int delta);
  void OnVScroll(UINT code, int position);
  void UpdateScrollBar();
  void LetCardGo();
  void ShowCard();
  DWORD SelfUin() const;
  // Whether the own user is an administrator or the owner of the group.
  bool OwnUserManages();
  // The room holding the own user, or -1.
  LONG OwnRoom() const;
  // Runs `request` on the group for the own user's room; nothing without a room or a group.
  void RequestInOwnRoom(const std::function<void(IGroup& group, DWORD room)>& request);
  lecture::RoomNode* RoomAt(int index) const;
  // The member Uin of a display position, 0 for none.
  DWORD MemberAt(std::pair<int, int> position) const;

  DWORD m_dwOwnerId = 0;
  BOOL m_bGroupMode = 1;
  bool m_bNeedResort = true;
  std::unique_ptr<lecture::LectureModel> m_model;
  std::unique_ptr<lecture::SinkBroadcast> m_broadcast;
  ComPtr<lecture::TreeEventSinks> m_sinks;
  ComPtr<lecture::RoomListReply> m_roomListReply;
  GroupSource m_groupSource;
  lecture::RoomDialogs* m_dialogs = nullptr;

  std::vector<DWORD> m_members;
  std::vector<lecture::VisibleRoom> m_rooms;
  int m_treeHeight = 0;
  int m_scrollOffset = 0;
  std::pair<int, int> m_hover{-1, -1};
  std::pair<int, int> m_lastHover{-1, -1};
  std::pair<int, int> m_selected{-1, -1};
  std::vector<std::pair<int, int>> m_selection;
  int m_selectedMember = -1;
  std::pair<DWORD, int> m_bringIntoView{DWORD(-1), -1};
  int m_loadTicks = 0;

  std::unique_ptr<CMiniCardDlg> m_card;
  bool m_cardEnabled = false;
  DWORD m_cardUin = DWORD(-1);

  bool m_clickPending = false;
  POINT m_clickPoint{};
  bool m_dragActive = false;
  DWORD m_dragMember = DWORD(-1);

  QPointer<QScrollBar> m_bar;
  ServiceSource m_services;  // where the group, settings, main window and audio services are found
  lecture::RoomTreePainter m_painter;
  lecture::RoomTreeMenus m_menus;
};
