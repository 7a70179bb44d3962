// The message manager's window: navigation and layout, the search and its scope boxes, and
// export and deletion of a node's history with the tree's context menu.
#include "manager/msg_mgr_dlg.h"

#include <algorithm>
#include <set>
#include <utility>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "common/ask_user.h"
#include "groupmgmt/reply_sink.h"
#include "interfaces/chat_session.h"
#include "interfaces/contact_folders.h"
#include "interfaces/contact_info.h"
#include "interfaces/discuss.h"
#include "interfaces/group.h"
#include "interfaces/group_mgr.h"
#include "interfaces/homedeck.h"
#include "interfaces/msg_storage.h"
#include "interfaces/storage_file.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/web/contact_queries.h"
#include "lookkit/menu_xp.h"
#include "manager/category_fills.h"
#include "manager/manager_colours.h"
#include "manager/search_terms.h"
#include "port/bstr.h"
#include "port/post_to_main.h"
#include "port/ui/after_base.h"
#include "port/ui/deferred_delete.h"
#include "port/ui/dialog_service.h"
#include "port/ui/winuser.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/field_read.h"
#include "shared/path_util.h"
#include "storage/config.h"
#include "storage/file_view.h"
#include "view/record_markup.h"

using namespace Qt::StringLiterals;
using namespace homedeck::records;
using BaseData::ReadDword;
using BaseData::ReadStr;

namespace {

constexpr COLORREF kSplitterColour = RGB(211, 230, 240);
constexpr COLORREF kFrameColour = RGB(150, 165, 178);
// Below the skin's 28-pixel caption: the toolbar, then the search row, then the panes.
constexpr CRect kToolbarPlace{8, 30, 240, 62};
// The painting of the frame, the layout and the created controls share these numbers, so the
// tree's place must be changed here and not in one of them.
constexpr int kTreeTop = 112;
constexpr int kTreeLeft = 8;
constexpr int kSplitterWidth = 10;
// The limits OnSplitterDropped applies. The pane's 350 is measured from the tree's right edge and
// so includes the splitter's 10.
constexpr int kMinTreeRight = 100;
constexpr int kMinPaneWidth = 350;

QString ContactName(const ServiceSource& services, DWORD uin) {
  ComPtr<IBaseData> info;
  if (const auto contacts = FindService<IContactInfoCore>(services)) (void)contacts->GetContactInfo(uin, 3, info.Put());
  return ReadStr(info.get(), u"strName");
}

constexpr COLORREF kLinkColour = RGB(0, 0, 255);

// OnRefresh and UpdateScope use a kind as an index, so these entries need the order of the kinds:
// root, friends, groups, discussions, temporary contacts, system messages.
const char16_t* const kScopeCategories[] = {
    u"全部", MsgAspect::kBuddy, MsgAspect::kGroup, MsgAspect::kDiscuss, MsgAspect::kTempSession, u"系统消息"};

// The result tells an unreadable folder (false, `uins` unchanged) from an empty one (true, no
// numbers).
bool FolderContacts(const ServiceSource& services, DWORD folder, std::vector<DWORD>& uins) {
  const auto presentation = FindService<IIMContactPresentationMgr>(services);
  ComPtr<IBaseArray> found;
  if (!presentation || FAILED(presentation->GetContactsInFolder(folder, found.Put())) || !found) return false;
  uins = BaseData::DwordsOf(found.get());
  return true;
}

// The members of a group or discussion as (name, Uin).
std::vector<std::pair<QString, DWORD>> Members(const ServiceSource& services, int kind, DWORD number) {
  ComPtr<IBaseArray> list;
  if (kind == kKindGroup) {
    ComPtr<IGroup> group;
    if (const auto groups = FindService<IGroupMgr>(services);
        groups && SUCCEEDED(groups->GetGroup(number, group.Put())) && group)
      (void)group->GetMemberList(list.Put());
  } else {
    ComPtr<IDiscuss> discussion;
    if (const auto discussions = FindService<IDiscussMgr>(services);
        discussions && SUCCEEDED(discussions->GetDiscuss(number, discussion.Put())) && discussion)
      (void)discussion->GetMemberList(list.Put());
  }
  // Stays empty when the service, the group or discussion, or its member list cannot be had; the
  // scope box then offers just the whole conversation.
  std::vector<std::pair<QString, DWORD>> members;
  UINT count = 0;
  if (!list || FAILED(list->GetCount(&count))) return members;
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> member;
    DWORD uin = 0;
    // Takes an element as a data object when it is one and as a bare number otherwise. In the
    // second case the name has to be looked up, for groups too.
    if (SUCCEEDED(list->GetData(i, member.Put())) && member) {
      uin = kind == kKindGroup ? ReadDword(member.get(), u"dwUin") : ReadDword(member.get(), u"dwMemUin");
      const QString name =
          kind == kKindGroup ? ReadStr(member.get(), u"strName") : ContactUtil::GetContactName(services, uin);
      members.emplace_back(name, uin);
    } else if (SUCCEEDED(list->GetDword(i, &uin))) {
      members.emplace_back(ContactUtil::GetContactName(services, uin), uin);
    }
  }
  return members;
}

// A new export file at `path` holding the byte-order mark the history's exports start with.
ComPtr<IFile> NewExportFile(const QString& path) {
  // The storage wants the path below its own root, without a leading slash: "/home/a/log.txt"
  // becomes "OSRoot:home/a/log.txt". A path that is nothing but slashes leaves no name and gives a
  // null file.
  QString rest = QFileInfo(path).absoluteFilePath();
  while (rest.startsWith(u'/')) rest.remove(0, 1);
  ComPtr<IFile> file;
  if (rest.isEmpty() ||
      !StorageBase::File::CreateFileW(u"OSRoot:"_s + rest, FileOpen::Create | FileOpen::ReadWrite, file.Put()))
    return {};
  static const char kBom[] = "\xEF\xBB\xBF";
  // The length is given as 3 to leave out the literal's closing zero byte.
  CBuffer bom(kBom, 3);
  // Null stands for a file that could not be made as well as for one that could not be written, so
  // the caller needs one test.
  if (FAILED(file->Write(bom.GetBuffer()))) return {};
  return file;
}

QString DeleteQuestion(int kind) {
  switch (kind) {
    case kKindRoot:
      return u"你确定删除所有记录吗?"_s;
    case kKindGroup:
      return u"您确定删除选中群的所有消息记录吗?"_s;
    case kKindDiscussion:
      return u"您确定删除选中讨论组的所有消息记录吗?"_s;
    case kKindTemporaryContact:
    case kKindContact:
      return u"您确定删除选中联系人的所有消息记录吗?"_s;
    case kKindSystemCategory:
      return u"您确定删除选中系统消息的所有消息记录吗?"_s;
    // The remaining categories and the contact folders share this wording.
    default:
      return u"您确认要删除所选分组的所有记录信息?"_s;
  }
}

void DeleteConversations(IMsgStorage* storage, const QString& aspect, const std::vector<DWORD>& keys) {
  ComPtr<IMsgAspect> found;
  if (storage->OpenAspect(BStr(aspect).get(), found.Put()) != S_OK || !found) return;
  // The result of each deletion is dropped, so one conversation that cannot be deleted does not
  // keep the others from being tried.
  for (const DWORD key : keys) (void)found->DeleteRecordList(LONG(key), FALSE);
}

QString MenuText(UINT command) {
  switch (command) {
    case kMenuExport:
      return DOR::LoadStringW(u"MsgMgrMenuExport"_s);
    case kMenuDelete:
      return DOR::LoadStringW(u"MsgMgrMenuDel"_s);
    case kMenuRefresh:
      return DOR::LoadStringW(u"MsgMgrMenuRefresh"_s);
    case kMenuViewGroup:
      return DOR::LoadStringW(u"MsgMgrMenuViewGroup"_s);
    case kMenuViewContact:
    case kMenuViewTemporary:
      return DOR::LoadStringW(u"MsgMgrMenuViewContact"_s);
    // The four chat commands share one text; what they open differs in RunMenuCommand.
    default:
      return DOR::LoadStringW(u"MsgMgrMenuSendMsg"_s);
  }
}

}  // namespace

// `services` is moved into m_services first, so the later initialisers read the member, which must
// be declared ahead of them. m_fills works on this dialog's tree, list and pictures, and the sink
// turns the history's replies into calls of OnSearchResult.
CMsgMgrDlg::CMsgMgrDlg(ServiceSource services)
    : CBaseDlg(kMsgMgrTemplate, nullptr),
      m_services(std::move(services)),
      m_heads(m_services),
      m_fills(m_services, m_tree, m_list, m_heads),
      m_conversation(this, m_services),
      m_searchResults(this, m_services),
      m_searchSink(homedeck::groupmgmt::ReplySink<CMsgMgrDlg>::Make(this, &CMsgMgrDlg::OnSearchResult)) {
  m_templateSize = CSize(760, 520);
}

CMsgMgrDlg::~CMsgMgrDlg() {
  // Cut off first, so that a reply still on its way does not call into an object being destroyed.
  m_searchSink->Detach();
  // Done here, while the members that handle the window's last messages still exist.
  if (m_hWnd) DestroyWindow();
}

// A hidden caption counts as none, whatever text it still holds.
QString CMsgMgrDlg::Caption() const { return m_caption.IsWindowVisible() ? m_caption.GetWindowText() : QString(); }

// Creates the controls before filling the tree, because BuildTree ends in SelectNode, which uses
// the list, both record dialogs, the splitter, the scope box and the link back. The rectangles
// given here are provisional; Layout at the end fits them to the real client area.
BOOL CMsgMgrDlg::OnInitDialog() {
  CBaseDlg::OnInitDialog();
  SetWindowText(u"消息管理器"_s);
  Widget()->setMinimumSize(720, 459);
  const DWORD child = WS_CHILD | WS_VISIBLE;
  (void)m_list.Create(child | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL, CRect(240, kTreeTop, 750, 510), this,
                      kIdConversationList);
  (void)m_list.SetHeadings(u"联系人,160;最后会话时间,%1"_s.arg(510 - 160));
  (void)m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
  m_list.LoadColumnInfo();
  (void)m_caption.Create({}, WS_CHILD, CRect(245, kTreeTop + 4, 700, kTreeTop + 18), this, kIdPaneCaption);
  CreateSearch();
  // Two dialogs of the same kind: one shows a conversation, the other keeps the search results, so
  // that the way back needs no second search.
  for (CDlgMsgRecord* dialog : {&m_conversation, &m_searchResults}) {
    (void)dialog->Create(kMsgRecordTemplate, this);
    (void)dialog->ShowWindow(SW_HIDE);
  }
  (void)m_tree.Create(child | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                      CRect(kTreeLeft, kTreeTop, m_treeRight, 510), this, kIdCategoryTree);
  (void)m_splitter.Create(child, CRect(m_treeRight, kTreeTop, m_treeRight + kSplitterWidth, 510), this, kIdSplitter, 0);
  m_splitter.SetSplitterColor(kSplitterColour);
  if (m_toolbar.Init(this)) m_toolbar.MoveWindow(kToolbarPlace);
  BuildTree();
  SetBitMapPath(PathUtil::GetSkinDir() + u"msgmgr/"_s);
  Layout();
  return TRUE;
}

// --- Navigation ---------------------------------------------------------------------------

void CMsgMgrDlg::ShowList(bool list) {
  (void)m_list.ShowWindow(list ? SW_SHOW : SW_HIDE);
  (void)m_conversation.ShowWindow(list ? SW_HIDE : SW_SHOW);
  (void)m_searchResults.ShowWindow(SW_HIDE);
  // The splitter must be told which window is now on its right, since list and conversation take
  // turns there.
  m_splitter.SetPanes(m_tree.GetSafeHwnd(), list ? m_list.GetSafeHwnd() : m_conversation.GetSafeHwnd());
}

// Switches to the record dialog and loads the conversation. An aspect that is neither a contact's
// nor a group's is captioned as a discussion, so a caller with some other aspect must pass
// `withCaption` as false, as SelectNode does for system messages.
void CMsgMgrDlg::ShowConversation(const QString& aspect, DWORD key, bool withCaption) {
  ShowList(false);
  m_conversation.InitData(aspect, key, 0);
  if (!withCaption) return;
  QString caption;
  if (aspect == QString::fromUtf16(MsgAspect::kBuddy)) {
    caption = u"与%1的消息记录"_s.arg(ContactName(m_services, key));
  } else if (aspect == QString::fromUtf16(MsgAspect::kGroup)) {
    ComPtr<IGroup> group;
    ComPtr<IBaseData> info;
    if (const auto groups = FindService<IGroupMgr>(m_services);
        groups && SUCCEEDED(groups->GetGroup(key, group.Put())) && group)
      (void)group->GetInfo(info.Put());
    const QString name = ReadStr(info.get(), u"strGroupName");
    // Without the group's data its number stands in: key 12345 gives "在[群(12345)]的消息记录".
    caption = u"在[%1]的消息记录"_s.arg(info ? name : u"群(%1)"_s.arg(key));
  } else {
    // Both arguments go into one arg call, which fills them in a single pass; a "%2" inside a
    // discussion's name is therefore left alone.
    caption = u"%1(%2)"_s.arg(ContactUtil::GetDiscussName(m_services, key), QString::number(key));
  }
  m_caption.SetWindowText(caption);
  (void)m_caption.ShowWindow(SW_SHOW);
}

// The one place where a node becomes current: it resets the right side, fills the list for a
// category or opens the conversation for a single contact, group, discussion or system category,
// and then brings the search scope into line. A null node, as from a click beside the items,
// changes nothing.
void CMsgMgrDlg::SelectNode(HTREEITEM node) {
  if (!node) return;
  ShowList(true);
  // OpenListRow looks for a row's node below this one, so it must match the list's content.
  m_current = node;
  (void)m_tree.SelectItem(node);
  // The flag works for one call. Code that selects a node itself sets it just before, so that the
  // caption is not cleared; a click by the user clears it. This must precede the switch, where
  // ShowConversation writes a new caption.
  if (!m_programmatic) {
    m_caption.SetWindowText({});
    (void)m_caption.ShowWindow(SW_HIDE);
  }
  m_programmatic = false;
  (void)m_backLinkWindow.EnableWindow(FALSE);
  (void)m_backLinkWindow.ShowWindow(SW_HIDE);
  m_list.DeleteAllItems();
  const DWORD key = DWORD(m_tree.GetItemData(node));
  const int kind = KindOfNode(m_tree, m_nodes, node);
  switch (kind) {
    case kKindRoot:
      break;
    case kKindFriends: {
      std::set<DWORD> friends;
      (void)ContactUtil::GetBuddyList(m_services, friends);
      m_fills.FillContacts({friends.begin(), friends.end()}, nullptr, true);
      break;
    }
    case kKindGroups:
      // The node for groups the user has left has the same kind as the groups' own node, so only
      // the handle tells them apart. The discussions below work the same way.
      if (node == m_nodes.quitGroups)
        m_fills.FillQuit(QString::fromUtf16(MsgAspect::kGroup), nullptr);
      else
        m_fills.FillGroups(nullptr);
      break;
    case kKindDiscussions:
      if (node == m_nodes.quitDiscussions)
        m_fills.FillQuit(QString::fromUtf16(MsgAspect::kDiscuss), nullptr);
      else
        m_fills.FillDiscussions(nullptr);
      break;
    case kKindTemporary:
      m_fills.FillContacts(m_fills.TemporaryContacts(), nullptr, false);
      break;
    case kKindSystem:
      m_fills.FillSystem(nullptr);
      break;
    case kKindFolder: {
      ComPtr<IBaseArray> uins;
      if (const auto folders = FindService<IIMContactPresentationMgr>(m_services))
        (void)folders->GetContactsInFolder(key, uins.Put());
      m_fills.FillContacts(BaseData::DwordsOf(uins.get()), nullptr, true);
      break;
    }
    case kKindGroup:
    case kKindDiscussion:
    case kKindSystemCategory:
    case kKindTemporaryContact:
    case kKindContact:
      // Undoes the ShowList(true) from above, as these nodes have records to show and no rows.
      ShowConversation(AspectOfKind(kind), key, kind != kKindSystemCategory);
      break;
    // Leaving here keeps the previous scope and m_kind.
    default:
      return;
  }
  // Gets the kind as it is, while m_kind below takes the adjusted one, which OnSearch and
  // DeleteListRow read later.
  UpdateScope(kind, node);
  // A temporary contact's conversation is searched as a contact's.
  m_kind = kind == kKindTemporaryContact ? kKindContact : kind;
}

// Searches depth first below `parent` and selects the first node carrying the number. The result
// tells the callers whether to try elsewhere.
bool CMsgMgrDlg::SelectChildByNumber(HTREEITEM parent, DWORD number) {
  for (HTREEITEM child = m_tree.GetChildItem(parent); child; child = m_tree.GetNextSiblingItem(child)) {
    // Descends before comparing, so a contact inside a folder is preferred to that folder when
    // both carry the same number.
    if (m_tree.ItemHasChildren(child) && SelectChildByNumber(child, number)) return true;
    if (DWORD(m_tree.GetItemData(child)) != number) continue;
    // Must be set right before SelectNode, which consumes it.
    m_programmatic = true;
    (void)m_tree.Expand(parent, TVE_EXPAND);
    SelectNode(child);
    return true;
  }
  return false;
}

// Maps the name of an aspect to its category node and looks for the number there. When nothing is
// found the view stays as it was.
void CMsgMgrDlg::LocateConversation(const QString& category, DWORD number) {
  const struct {
    const char16_t* name;
    HTREEITEM node;
  } categories[] = {{MsgAspect::kBuddy, m_nodes.friends},
                    {MsgAspect::kGroup, m_nodes.groups},
                    {MsgAspect::kDiscuss, m_nodes.discussions},
                    {MsgAspect::kTempSession, m_nodes.temporary},
                    {u"系统消息", m_nodes.system}};
  bool found = false;
  for (const auto& c : categories)
    if (!found && category == QString::fromUtf16(c.name)) found = SelectChildByNumber(c.node, number);
  // A contact who is no friend is stored as one too, and listed among the temporary contacts.
  if (!found && category == QString::fromUtf16(MsgAspect::kBuddy))
    found = SelectChildByNumber(m_nodes.temporary, number);
  // On success the link back is enabled again, which SelectNode has just disabled.
  if (!found) return;
  (void)m_searchResults.ShowWindow(SW_HIDE);
  (void)m_backLinkWindow.EnableWindow(TRUE);
}

void CMsgMgrDlg::OpenListRow() {
  // Starting from -1 searches from the first row. The row's data is the same number as the data of
  // its tree node, which is how the node is found.
  const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
  if (row < 0 || !m_current) return;
  (void)SelectChildByNumber(m_current, DWORD(m_list.GetItemData(row)));
}

// --- Layout -------------------------------------------------------------------------------

void CMsgMgrDlg::Layout() {
  // Size messages can arrive while OnInitDialog is still creating controls; there is nothing to
  // place until both exist.
  if (!m_tree.GetSafeHwnd() || !m_list.GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  // The two max calls keep each pane at least one pixel high and wide when the window is very
  // small.
  const int bottom = std::max(kTreeTop + 1, client.bottom - 8);
  const int paneLeft = m_treeRight + kSplitterWidth;
  const int paneRight = std::max(paneLeft + 1, client.right - 10);
  m_tree.MoveWindow(CRect(kTreeLeft, kTreeTop, m_treeRight, bottom));
  m_splitter.MoveWindow(CRect(m_treeRight, kTreeTop, paneLeft, bottom));
  // The list reaches up over the caption strip, which lies 16 to 2 pixels above the record
  // dialogs. Its second column gets what the first column's 160 and 2 more pixels leave: a pane
  // 500 wide gives it 338.
  m_list.MoveWindow(CRect(paneLeft, kTreeTop - 19, paneRight, bottom));
  (void)m_list.SetColumnWidth(1, paneRight - paneLeft - 162);
  const CRect pane(paneLeft, kTreeTop, paneRight, bottom);
  m_conversation.MoveWindow(pane);
  m_searchResults.MoveWindow(pane);
  m_caption.MoveWindow(CRect(pane.left + 5, pane.top - 16, pane.right - 40, pane.top - 2));
  // Only the width is taken from this rectangle, so its screen coordinates do no harm. The link is
  // then set 6 pixels from the right edge: 80 wide in a pane ending at 740, it runs from 654 to
  // 734.
  CRect link;
  m_backLinkWindow.GetWindowRect(&link);
  m_backLinkWindow.MoveWindow(CRect(pane.right - 6 - link.Width(), pane.top - 16, pane.right - 6, pane.top - 2));
  Invalidate();
}

void CMsgMgrDlg::OnSplitterDropped(int x) {
  // Layout gives the conversation and the search results the same rectangle, so the conversation
  // can stand for both, even while hidden.
  CWnd* pane = m_list.IsWindowVisible() ? static_cast<CWnd*>(&m_list) : static_cast<CWnd*>(&m_conversation);
  CRect paneRect;
  pane->GetWindowRect(&paneRect);
  ScreenToClient(&paneRect);
  // With the pane's right edge at 750, a drop at 600 is held at 400 and one at 50 is raised to
  // 100. The tree's minimum is applied last and wins when both cannot be met.
  m_treeRight = std::max(kMinTreeRight, std::min(x, int(paneRect.right) - kMinPaneWidth));
  Layout();
}

// --- Messages -----------------------------------------------------------------------------

BOOL CMsgMgrDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == UINT_PTR(kIdCategoryTree) &&
      (header->code == NM_CLICK || header->code == NM_RCLICK)) {
    // The cast needs the tree to send the larger NMTREEVIEWW with both click codes, with the place
    // of the click in ptDrag.
    const POINT at = reinterpret_cast<const NMTREEVIEWW*>(lParam)->ptDrag;
    if (header->code == NM_CLICK) {
      // 0 means the tree was clicked last, 1 the right side. OnToolbarDelete goes by it.
      m_focus = 0;
      SelectNode(m_tree.HitTest(at));
      return TRUE;
    }
    if (header->code == NM_RCLICK) {
      const HTREEITEM item = m_tree.HitTest(at);
      // A right click highlights the item but does not go through SelectNode, so the right side
      // keeps its content while the menu acts on the item.
      if (!item) return TRUE;
      (void)m_tree.SelectItem(item);
      OnTreeRightClick(item);
      return TRUE;
    }
  }
  if (header && header->idFrom == UINT_PTR(kIdConversationList)) {
    if (header->code == NM_DBLCLK) {
      OpenListRow();
      return TRUE;
    }
    // Only noted here; the base class still gets the message.
    if (header->code == NM_CLICK) m_focus = 1;
  }
  return CBaseDlg::OnNotify(wParam, lParam, result);
}

BOOL CMsgMgrDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case kToolExport:
      OnToolbarExport();
      return TRUE;
    case kToolDelete:
      OnToolbarDelete();
      return TRUE;
    case kToolRefresh:
      OnRefresh();
      return TRUE;
    case kIdSearchButton:
      if (HIWORD(DWORD(wParam)) == BN_CLICKED) OnSearch();
      return TRUE;
    case IDCANCEL:  // Escape closes as the close button does; Enter closes nothing
      OnBnClickedButtonClose();
      return TRUE;
    case IDOK:
      return TRUE;
    default:
      return CBaseDlg::OnCommand(wParam, lParam);
  }
}

BOOL CMsgMgrDlg::PreTranslateMessage(MSG* msg) {
  // Enter in the search edit searches; Enter never closes the window.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
    if (msg->hwnd && msg->hwnd == m_searchEdit.GetSafeHwnd()) OnSearch();
    return TRUE;
  }
  return CBaseDlg::PreTranslateMessage(msg);
}

LRESULT CMsgMgrDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_RECORD_CLICKED:
      m_focus = 1;
      return 0;
    case WM_RECORD_OPENRESULT:
      // wParam carries the number of the record that was clicked in the results.
      return LRESULT(OnOpenResult(DWORD(wParam)));
    case WM_BACK_TO_RESULTS:
      OnBackToResults();
      return 0;
    case WM_SPLITTER_MOVED: {
      // lParam points to the place of the drop in screen coordinates; the layout needs client
      // coordinates.
      if (const auto* point = reinterpret_cast<const POINT*>(lParam)) {
        POINT client = *point;
        ScreenToClient(&client);
        OnSplitterDropped(client.x);
      }
      return 0;
    }
    case WM_SIZE:
      // The base's handling is an argument and so has run before Layout can be called with the new
      // size.
      return port::ui::AfterBase(CBaseDlg::WindowProc(message, wParam, lParam), [&] { Layout(); });
    case WM_ERASEBKGND:
      return port::ui::AfterBase(CBaseDlg::WindowProc(message, wParam, lParam), [&] {
        if (auto* dc = reinterpret_cast<CDC*>(wParam); dc && m_tree.GetSafeHwnd()) {
          CRect tree;
          m_tree.GetWindowRect(&tree);
          ScreenToClient(&tree);
          // Paints the 19-pixel strip above the tree, one pixel in from either side.
          dc->FillSolidRect(CRect(tree.left + 1, tree.top - 19, tree.right - 1, tree.top), kManagerBandColour);
          // The tree starts at 8, so the frame at 7 lies one pixel outside it, as it does on the
          // right and at the bottom, where the tree's own window would otherwise cover it.
          dc->Draw3dRect(CRect(7, kTreeTop, tree.right + 1, tree.bottom + 1), kFrameColour, kFrameColour);
        }
      });
    case WM_CLOSE:
      OnBnClickedButtonClose();
      return 0;
    case WM_DESTROY:
      // The deletion is posted instead of done here, because this call and the base's handling of
      // the message below still use the object.
      if (m_deleteWhenDestroyed)
        port::PostToMain(QCoreApplication::instance(), [this](QCoreApplication&) { port::ui::DeleteLater(this); });
      return CBaseDlg::WindowProc(message, wParam, lParam);
    default:
      return CBaseDlg::WindowProc(message, wParam, lParam);
  }
}

// The service is told to forget the manager before the window goes, since destroying the window
// may also start the deletion of this object.
void CMsgMgrDlg::OnBnClickedButtonClose() {
  m_list.DeleteAllItems();
  if (const auto manager = FindService<IHomedeckMgr>(m_services)) (void)manager->ForgetMessageManager();
  DestroyWindow();
}

// --- Tree ---------------------------------------------------------------------------------

void CMsgMgrDlg::BuildTree() {
  // The fill makes new nodes, so the handles kept from before are replaced, and selecting the root
  // points m_current at a living node again.
  m_nodes = m_fills.FillTree();
  SelectNode(m_nodes.root);
}

// Remembers the selected node by kind and number, rebuilds the tree and finds the node again. If
// it no longer exists, the root selected by BuildTree stays selected.
void CMsgMgrDlg::OnRefresh() {
  const HTREEITEM selected = m_tree.GetSelectedItem();
  if (!selected) return;
  const int kind = KindOfNode(m_tree, m_nodes, selected);
  const DWORD number = DWORD(m_tree.GetItemData(selected));
  // Read before the rebuild, as the old handles mean nothing afterwards. The kind alone would not
  // do, since these two nodes share it with their categories.
  const bool quitNode = selected == m_nodes.quitGroups || selected == m_nodes.quitDiscussions;
  const bool quitGroups = selected == m_nodes.quitGroups;
  BuildTree();
  // A category node is only selected again: its list is not refilled.
  if (kind >= kKindRoot && kind <= kKindSystem) {
    // Indexed by kind, so the order must be that of the kinds from root to system messages.
    const HTREEITEM categories[] = {m_nodes.root,        m_nodes.friends,   m_nodes.groups,
                                    m_nodes.discussions, m_nodes.temporary, m_nodes.system};
    (void)m_tree.SelectItem(quitNode ? (quitGroups ? m_nodes.quitGroups : m_nodes.quitDiscussions) : categories[kind]);
    return;
  }
  if (kind == kKindFolder) {
    // Compares the folders directly instead of calling SelectChildByNumber, which would look into
    // them first and might stop at a contact with the folder's number.
    for (HTREEITEM folder = m_tree.GetChildItem(m_nodes.friends); folder; folder = m_tree.GetNextSiblingItem(folder))
      if (DWORD(m_tree.GetItemData(folder)) == number) {
        m_programmatic = true;
        SelectNode(folder);
        return;
      }
    return;
  }
  // Any other node is found again by its number under its category.
  const std::pair<int, HTREEITEM> categoryOf[] = {{kKindGroup, m_nodes.groups},
                                                  {kKindDiscussion, m_nodes.discussions},
                                                  {kKindTemporaryContact, m_nodes.temporary},
                                                  {kKindSystemCategory, m_nodes.system},
                                                  {kKindContact, m_nodes.friends}};
  for (const auto& [nodeKind, category] : categoryOf)
    if (kind == nodeKind) (void)SelectChildByNumber(category, number);
}

// --- Search -------------------------------------------------------------------------------

void CMsgMgrDlg::CreateSearch() {
  const DWORD child = WS_CHILD | WS_VISIBLE;
  (void)m_scope.Create(child | CBS_DROPDOWNLIST, CRect(8, 66, 108, 220), this, kIdSearchScope);
  (void)m_range.Create(child | CBS_DROPDOWNLIST, CRect(114, 66, 214, 220), this, kIdSearchRange);
  (void)m_searchEdit.Create(child | WS_TABSTOP | ES_AUTOHSCROLL, CRect(220, 66, 400, 88), this, kIdSearchEdit);
  // Limits the text that can be typed to 20 characters.
  m_searchEdit.SetLimitText(20);
  (void)m_searchButton.Create({}, child, CRect(406, 64, 466, 90), this, kIdSearchButton);
  const QString skin = PathUtil::GetSkinDir() + u"msgmgr/"_s;
  (void)m_searchButton.SetBitmaps(skin + u"search-n.bmp"_s, skin + u"search-h.bmp"_s, skin + u"search-d.bmp"_s);
  (void)m_backLinkWindow.Create(u"返回搜索结果"_s, WS_CHILD, CRect(0, 0, 80, 14), this, kIdBackToResults);
  (void)m_backLink.Attach(m_backLinkWindow.GetSafeHwnd(), 1);
  m_backLink.SetCorlor(kLinkColour, kLinkColour, kManagerBandColour);
  // WindowProc turns this message into OnBackToResults.
  m_backLink.SetNotify(1, WM_BACK_TO_RESULTS, 0);
  (void)m_backLinkWindow.EnableWindow(FALSE);
  (void)m_tip.Create(this);
  ResetScope(0);
}

// Refills both boxes; `selected` is a category kind used directly as the index of the scope entry.
void CMsgMgrDlg::ResetScope(int selected) {
  m_scope.ResetContent();
  for (const char16_t* category : kScopeCategories) (void)m_scope.AddString(QString::fromUtf16(category));
  (void)m_scope.SetCurSel(selected);
  m_range.ResetContent();
  for (const char16_t* range : kSearchRanges) (void)m_range.AddString(QString::fromUtf16(range));
  (void)m_range.SetCurSel(0);
}

void CMsgMgrDlg::ReplaceScopeEntry(const QString& text, DWORD data) {
  // From the end towards the start, because a deletion moves the entries behind it up by one.
  for (int i = m_scope.GetCount() - 1; i >= 0; --i)
    if (m_scope.GetLBText(i) == text) (void)m_scope.DeleteString(UINT(i));
  const int at = m_scope.AddString(text);
  (void)m_scope.SetItemData(at, data);
  (void)m_scope.SetCurSel(at);
}

// Fits the scope box to the node just selected: folders and contacts get an entry added to what is
// there, groups and discussions replace the whole content, and categories bring back the plain
// category list.
void CMsgMgrDlg::UpdateScope(int kind, HTREEITEM node) {
  const DWORD key = DWORD(m_tree.GetItemData(node));
  switch (kind) {
    case kKindFolder:
      ReplaceScopeEntry(u"当前分组"_s, key);
      return;
    case kKindContact:
    case kKindTemporaryContact:
      ReplaceScopeEntry(u"当前联系人"_s, key);
      return;
    case kKindGroup:
    case kKindDiscussion: {
      m_scope.ResetContent();
      (void)m_scope.SetItemData(m_scope.AddString(kind == kKindGroup ? u"当前群"_s : u"当前讨论组"_s), key);
      // Added after the entry for the whole conversation, which has to stay at index 0 for
      // OnSearch. Each member entry carries the member's number, entry 0 that of the group or
      // discussion.
      for (const auto& [name, uin] : Members(m_services, kind, key))
        (void)m_scope.SetItemData(m_scope.AddString(name), uin);
      (void)m_scope.SetCurSel(0);
      return;
    }
    case kKindSystemCategory:
      ResetScope(kKindSystem);
      return;
    default:
      // A kind outside this range leaves the box unchanged.
      if (kind >= kKindRoot && kind <= kKindSystem) ResetScope(kind);
  }
}

// Runs in two halves: this one clears and shows the results pane and sends the query, and
// OnSearchResult fills the pane when the reply comes through the sink.
void CMsgMgrDlg::OnSearch() {
  m_resultCaption.clear();
  const QString text = m_searchEdit.GetWindowText();
  if (text.isEmpty()) {
    CRect edit;
    m_searchEdit.GetWindowRect(&edit);
    const POINT at{edit.left + 20, edit.top};
    m_tip.SetShowDelay(1);
    m_tip.SetTimerHide(2000);
    m_tip.Show(DOR::LoadStringW(u"MsgMgrSearchNULL"_s), FALSE, &at);
    return;
  }
  (void)m_list.ShowWindow(SW_HIDE);
  (void)m_conversation.ShowWindow(SW_HIDE);
  // Cleared at once, so that hits of the previous search are not taken for those of the new one.
  m_searchResults.RecordList().ResetContent();
  (void)m_searchResults.ShowWindow(SW_SHOW);
  (void)m_backLinkWindow.ShowWindow(SW_SHOW);
  m_splitter.SetPanes(m_tree.GetSafeHwnd(), m_searchResults.GetSafeHwnd());
  const auto storage = FindService<IMsgStorage>(m_services);
  if (!storage) return;
  // Set before the call to the history, because the reply is displayed with this text.
  m_searchText = text;
  // Negative when nothing is selected; the item must not be asked for then, so an empty text and 0
  // are passed.
  const int chosen = m_scope.GetCurSel();
  const SearchScope scope = ScopeOf(
      m_kind, chosen >= 0 ? m_scope.GetLBText(chosen) : QString(), chosen >= 0 ? DWORD(m_scope.GetItemData(chosen)) : 0,
      m_scope.GetCount() > 0 ? DWORD(m_scope.GetItemData(0)) : 0, chosen == 0,
      [this](DWORD folder, std::vector<DWORD>& uins) { return FolderContacts(m_services, folder, uins); });
  if (!scope.valid) return;
  // The chosen range, counted back from the present moment, becomes the earliest time to search
  // from.
  const LONG since = SearchStart(QDateTime::currentDateTime(), m_range.GetCurrentText());
  // Held in a local because the call below takes a plain pointer to it; null stands for a scope
  // without particular keys.
  const ComPtr<IBaseArray> keys = scope.keys.empty() ? ComPtr<IBaseArray>() : BaseData::DwordArray(scope.keys);
  (void)storage->Search(BStr(text).get(), scope.aspect.isEmpty() ? nullptr : BStr(scope.aspect).get(), keys.get(),
                        scope.sender, 0, m_searchSink->Plain(), since);
  (void)m_backLinkWindow.EnableWindow(FALSE);
}

void CMsgMgrDlg::OnSearchResult(LONG code, IBaseData* reply) {
  // A reply with a different code is left unshown.
  if (code != -2) return;
  ComPtr<IBaseArray> found;
  if (reply) (void)reply->GetArray(u"arrdwID", found.Put());
  const std::vector<DWORD> ids = BaseData::DwordsOf(found.get());
  QString caption;
  if (!ids.empty()) {
    caption = u"已搜索到%1条消息记录"_s.arg(ids.size());
    m_searchResults.ShowSearchResult(&ids, m_searchText);
    // OnSearch has emptied this caption and it is filled for hits alone, so it is blank again
    // after a search that found nothing.
    m_resultCaption = caption;
  } else {
    caption = u"没有找到相关文字"_s;
    m_searchResults.LoadEmptyHtml();
    if (FindService<IHomedeckMgr>(m_services)) (void)AskUser(m_services, caption, homedeck::kBoxOk, this);
  }
  m_caption.SetWindowText(caption);
  (void)m_caption.ShowWindow(SW_SHOW);
}

// The results dialog was merely hidden and still has its rows, so showing it and its caption is
// enough. The link is disabled because the results are now in view.
void CMsgMgrDlg::OnBackToResults() {
  (void)m_conversation.ShowWindow(SW_HIDE);
  (void)m_list.ShowWindow(SW_HIDE);
  (void)m_searchResults.ShowWindow(SW_SHOW);
  (void)m_backLinkWindow.EnableWindow(FALSE);
  m_caption.SetWindowText(m_resultCaption);
  (void)m_caption.ShowWindow(SW_SHOW);
}

HRESULT CMsgMgrDlg::OnOpenResult(DWORD id) {
  const auto storage = FindService<IMsgStorage>(m_services);
  if (!storage) return E_FAIL;
  BStr aspectName, listName;
  LONG key = 0;
  // Turns the record's number into the aspect and key of its conversation, which the tree and the
  // record dialog work with.
  const HRESULT read = storage->GetRecordById(LONG(id), aspectName.Put(), &key, listName.Put(), nullptr, nullptr);
  if (read != S_OK) return read;
  const QString aspect = aspectName.ToQString();
  // This may run through SelectNode, which hides the link back; the calls after it set the windows
  // to their final state, also when no node was found.
  LocateConversation(aspect, DWORD(key));
  (void)m_conversation.ShowWindow(SW_SHOW);
  (void)m_searchResults.ShowWindow(SW_HIDE);
  (void)m_backLinkWindow.ShowWindow(SW_SHOW);
  (void)m_backLinkWindow.EnableWindow(TRUE);
  ComPtr<IMsgAspect> found;
  ComPtr<IMsgRecordList> list;
  ComPtr<IBaseArray> ids;
  if (storage->OpenAspect(BStr(aspect).get(), found.Put()) != S_OK || !found ||
      found->OpenRecordList(key, list.Put()) != S_OK || !list || FAILED(list->GetRecordIds(ids.Put())))
    return S_OK;
  const std::vector<DWORD> all = BaseData::DwordsOf(ids.get());
  const auto at = std::find(all.begin(), all.end(), id);
  // Repeated here for the case that no node was found and so nothing was loaded on the way.
  m_conversation.InitData(aspect, DWORD(key), 0);
  // A record missing from the list has no page to turn to; the conversation stays as loaded.
  if (at == all.end()) return S_OK;
  // The page of the record dialog that holds the record: the last page holds the last records.
  const int total = int(all.size());
  const int pages = PageCount(total, kRecordsPerPage);
  // If a page held 20 records, 45 records would fill 3 pages with the short page in front. The
  // record at index 10 has 34 after it, 34 / 20 is 1, and 3 - 1 gives page 2.
  const int fromEnd = total - 1 - int(at - all.begin());
  m_conversation.SetCurPage(pages - fromEnd / kRecordsPerPage);
  return S_OK;
}

// --- Export and deletion ------------------------------------------------------------------

// The conversations a category of contacts spans, all under "我的好友"; nothing when the
// folder's contacts cannot be read.
std::optional<std::vector<DWORD>> CMsgMgrDlg::KeysOfKind(int kind, HTREEITEM node) const {
  if (kind == kKindFriends) {
    std::set<DWORD> friends;
    (void)ContactUtil::GetBuddyList(m_services, friends);
    return std::vector<DWORD>(friends.begin(), friends.end());
  }
  if (kind == kKindTemporary) return m_fills.TemporaryContacts();
  // For other kinds there is no set of contacts, which the caller sees as nothing and not as an
  // empty list.
  if (kind != kKindFolder) return std::nullopt;
  const auto presentation = FindService<IIMContactPresentationMgr>(m_services);
  ComPtr<IBaseArray> uins;
  if (!presentation || FAILED(presentation->GetContactsInFolder(DWORD(m_tree.GetItemData(node)), uins.Put())))
    return std::nullopt;
  return BaseData::DwordsOf(uins.get());
}

// Asks for a file and exports in one of two ways: sets of contacts go into a file opened here,
// while the root, the remaining categories and single conversations are written by the history to
// a path. One message reports either outcome.
void CMsgMgrDlg::ExportRecord(HTREEITEM node, int kind) {
  if (!node || kind < kKindRoot || kind > kKindContact) return;
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  const QString suggested = m_tree.GetItemText(node) + u".txt"_s;
  const auto chosen =
      port::ui::SaveFile(GetSafeHwnd(), documents.isEmpty() ? suggested : QDir(documents).filePath(suggested),
                         u"文本文件(*.txt)|*.txt||"_s);
  // The window may have been closed while the save dialog was open, so this test comes before any
  // further use of members.
  if (chosen.OwnerGone() || chosen->isEmpty()) return;
  QString path = *chosen;
  // "log" becomes "log.txt", while "log.csv" keeps its ending.
  if (QFileInfo(path).suffix().isEmpty()) path += u".txt"_s;
  const auto storage = FindService<IMsgStorage>(m_services);
  if (!storage) return;

  bool written = false;
  const QString aspect = AspectOfKind(kind);
  if (kind == kKindFriends || kind == kKindTemporary || kind == kKindFolder) {
    // When the keys cannot be read no file is made, and the null file then also keeps `*keys`
    // below from being evaluated.
    const auto keys = KeysOfKind(kind, node);
    const ComPtr<IFile> file = keys ? NewExportFile(path) : ComPtr<IFile>();
    written = file && SUCCEEDED(storage->ExportRecordLists(BStr(aspect).get(), BaseData::DwordArray(*keys).get(),
                                                           file.get(), 0));
  } else {
    // The history writes these files itself and answers success even when it could not: the
    // file it leaves behind tells.
    (void)QFile::remove(path);
    HRESULT result = E_FAIL;
    // A category's node is exported with key 0; a single conversation passes the number stored in
    // its node.
    if (kind == kKindRoot)
      result = storage->ExportAll(BStr(path).get());
    else
      result = storage->ExportRecordList(BStr(aspect).get(), kind <= kKindSystem ? 0 : LONG(m_tree.GetItemData(node)),
                                         BStr(path).get());
    // The file is a proof only because any older one at this path was removed before the export.
    written = SUCCEEDED(result) && QFileInfo(path).isFile();
  }
  (void)AskUser(m_services, written ? u"导出成功!"_s : u"导出失败!"_s, homedeck::kBoxOk, this);
}

void CMsgMgrDlg::DeleteRecord(int kind, HTREEITEM node) {
  if (kind < kKindRoot || kind > kKindContact) return;
  const auto storage = FindService<IMsgStorage>(m_services);
  if (!storage) return;
  // The user is asked once here, whatever the kind; the helpers called below delete without
  // asking.
  if (!AskUser(m_services, DeleteQuestion(kind), homedeck::kBoxYesNo, this)) return;
  switch (kind) {
    case kKindRoot:
      (void)storage->DeleteAllRecords();
      return;
    case kKindFriends:
    case kKindGroups:
    case kKindDiscussions:
    case kKindSystem:
      (void)storage->DeleteAspect(BStr(AspectOfKind(kind)).get(), FALSE);
      return;
    case kKindTemporary:
    case kKindFolder:
      // Deleted key by key, as a folder is just a part of the contacts. When its contacts cannot
      // be read, nothing is deleted.
      if (const auto keys = KeysOfKind(kind, node)) DeleteConversations(storage.get(), AspectOfKind(kind), *keys);
      return;
    default:
      DeleteConversation(AspectOfKind(kind), node);
  }
}

void CMsgMgrDlg::DeleteConversation(const QString& aspect, HTREEITEM node) {
  const auto storage = FindService<IMsgStorage>(m_services);
  if (!storage || !node) return;
  const DWORD key = DWORD(m_tree.GetItemData(node));
  DeleteConversations(storage.get(), aspect, {key});
  // Loads the conversation anew, so that the record dialog does not go on showing what was
  // deleted.
  m_conversation.InitData(aspect, key, 0);
}

void CMsgMgrDlg::DeleteListRow() {
  const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
  // The rows belong to the category shown: a group row is a group's conversation.
  const QString aspect = AspectOfKind(m_kind);
  const auto storage = FindService<IMsgStorage>(m_services);
  // Tested before the question, so that the user is not asked about a deletion that cannot be
  // carried out. The aspect is empty for a kind that has none.
  if (row < 0 || aspect.isEmpty() || !storage) return;
  if (!AskUser(m_services, u"您确定删除选中联系人的所有消息记录吗?"_s, homedeck::kBoxYesNo, this)) return;
  DeleteConversations(storage.get(), aspect, {DWORD(m_list.GetItemData(row))});
}

// The commands depend on where the node hangs, not on its kind. Export, delete and refresh come
// with each node; chat and view commands are added for single conversations.
std::vector<UINT> CMsgMgrDlg::MenuCommands(HTREEITEM node) const {
  std::vector<UINT> commands{kMenuExport, kMenuDelete, kMenuRefresh};
  const HTREEITEM parent = m_tree.GetParentItem(node);
  // The node for groups the user has left is a collection and not a group, so it gets no chat.
  // Groups below it have it as their parent and so keep to the three common commands.
  if (parent == m_nodes.groups && node != m_nodes.quitGroups)
    commands.insert(commands.end(), {kMenuChatGroup, kMenuViewGroup});
  if (parent == m_nodes.discussions && node != m_nodes.quitDiscussions) commands.push_back(kMenuChatDiscussion);
  if (parent == m_nodes.temporary) commands.insert(commands.end(), {kMenuChatTemporary, kMenuViewTemporary});
  // Contacts lie two levels below the friends' node, inside a folder; a folder itself does not
  // match.
  if (parent && m_tree.GetParentItem(parent) == m_nodes.friends)
    commands.insert(commands.end(), {kMenuChatContact, kMenuViewContact});
  return commands;
}

void CMsgMgrDlg::RunMenuCommand(UINT command, HTREEITEM node) {
  const int kind = KindOfNode(m_tree, m_nodes, node);
  const DWORD number = DWORD(m_tree.GetItemData(node));
  // The session is received only because the call asks for a place to put it; it is released when
  // the lambda returns.
  const auto openChat = [this, number](LONG type, IBaseData* context) {
    ComPtr<IChatSession> session;
    if (const auto sessions = FindService<IChatSessionMgr>(m_services))
      (void)sessions->OpenSession(number, type, context, session.Put());
  };
  switch (command) {
    case kMenuExport:
      ExportRecord(node, kind);
      break;
    case kMenuDelete:
      DeleteRecord(kind, node);
      break;
    case kMenuRefresh:
      OnRefresh();
      break;
    case kMenuChatContact:
      openChat(0, nullptr);
      break;
    case kMenuChatTemporary: {
      ComPtr<IBaseData> context;
      // A temporary chat needs a context naming the other side, so without the data object no chat
      // is opened.
      if (BaseData::CreateData(context.Put())) {
        (void)context->SetDword(u"dwToUin", number);
        openChat(2, context.get());
      }
      break;
    }
    case kMenuChatGroup:
      openChat(1, nullptr);
      break;
    case kMenuChatDiscussion:
      openChat(3, nullptr);
      break;
    case kMenuViewGroup:
      if (const auto manager = FindService<IHomedeckMgr>(m_services))
        (void)manager->ShowGroupOption(0, number, 0, {}, {}, 0);
      break;
    case kMenuViewContact:
    case kMenuViewTemporary:
      if (const auto manager = FindService<IHomedeckMgr>(m_services)) (void)manager->ShowContactInfo(number, 1);
      break;
    // Reached with command 0 when the menu was closed without a choice.
    default:
      break;
  }
}

void CMsgMgrDlg::OnTreeRightClick(HTREEITEM node) {
  CMenuXP menu;
  if (!menu.CreatePopupMenu()) return;
  // The menu is built anew for each click, since the commands depend on the node.
  for (const UINT command : MenuCommands(node))
    menu.AppendODMenu(MF_STRING, new CMenuXPText(command, MenuText(command)));
  POINT at{};
  (void)GetCursorPos(&at);
  // TPM_RETURNCMD makes the call return the chosen command instead of posting it, so it can be run
  // on the node that was clicked.
  RunMenuCommand(UINT(*menu.TrackPopupMenu(TPM_LEFTBUTTON | TPM_RETURNCMD, at.x, at.y, this)), node);
}

void CMsgMgrDlg::OnToolbarExport() {
  // The kind is the menu's: groups and discussions the user has left are exported alike.
  if (const HTREEITEM node = m_tree.GetSelectedItem()) ExportRecord(node, KindOfNode(m_tree, m_nodes, node));
}

void CMsgMgrDlg::OnToolbarDelete() {
  // After a click in the tree the selected node is meant. Otherwise the deletion goes to the pane
  // on the right, found by asking which one is visible.
  if (m_focus == 0) {
    if (const HTREEITEM node = m_tree.GetSelectedItem()) DeleteRecord(KindOfNode(m_tree, m_nodes, node), node);
    return;
  }
  if (m_conversation.IsWindowVisible()) m_conversation.DeleteSelectRecord();
  if (m_searchResults.IsWindowVisible()) m_searchResults.DeleteSelectRecord();
  if (m_list.IsWindowVisible()) DeleteListRow();
}

namespace homedeck::records {

// Gives a finished window or null. On success the object deletes itself after its window is
// destroyed, so the caller must not delete it.
CMsgMgrDlg* NewMessageManager() {
  auto* manager = new CMsgMgrDlg;
  if (!manager->Create(kMsgMgrTemplate, nullptr)) {
    delete manager;
    return nullptr;
  }
  // Set only after the window exists; until then the object belongs to this function, which
  // deletes it when the creation fails.
  manager->DeleteWhenDestroyed();
  return manager;
}

}  // namespace homedeck::records
