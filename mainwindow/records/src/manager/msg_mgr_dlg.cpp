#include "manager/msg_mgr_dlg.h"

#include <algorithm>
#include <utility>

#include <QCoreApplication>

#include "groupmgmt/reply_sink.h"
#include "interfaces/contact_folders.h"
#include "interfaces/contact_info.h"
#include "interfaces/group.h"
#include "interfaces/group_mgr.h"
#include "interfaces/homedeck.h"
#include "interfaces/msg_storage.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/web/contact_queries.h"
#include "manager/manager_colours.h"
#include "port/post_to_main.h"
#include "port/ui/deferred_delete.h"
#include "port/ui/winuser.h"
#include "shared/base_data.h"
#include "shared/field_read.h"
#include "shared/path_util.h"

using namespace Qt::StringLiterals;
using namespace homedeck::records;
using BaseData::ReadStr;

namespace {

constexpr COLORREF kSplitterColour = RGB(211, 230, 240);
constexpr COLORREF kFrameColour = RGB(150, 165, 178);
// Below the skin's 28-pixel caption: the toolbar, then the search row, then the panes.
constexpr CRect kToolbarPlace{8, 30, 240, 62};
constexpr int kTreeTop = 112;
constexpr int kTreeLeft = 8;
constexpr int kSplitterWidth = 10;
constexpr int kMinTreeRight = 100;
constexpr int kMinPaneWidth = 350;

QString ContactName(const ServiceSource& services, DWORD uin) {
  ComPtr<IBaseData> info;
  if (const auto contacts = FindService<IContactInfoCore>(services)) (void)contacts->GetContactInfo(uin, 3, info.put());
  return ReadStr(info.get(), u"strName");
}

}  // namespace

CMsgMgrDlg::CMsgMgrDlg(ServiceSource services)
    : CBaseDlg(kMsgMgrTemplate, nullptr),
      m_services(std::move(services)),
      m_heads(m_services),
      m_conversation(this, m_services),
      m_searchResults(this, m_services),
      m_searchSink(homedeck::groupmgmt::ReplySink<CMsgMgrDlg>::create(this, &CMsgMgrDlg::OnSearchResult)) {
  m_templateSize = CSize(760, 520);
}

CMsgMgrDlg::~CMsgMgrDlg() {
  m_searchSink->Detach();
  if (m_hWnd) DestroyWindow();
}

QString CMsgMgrDlg::Caption() const { return m_caption.IsWindowVisible() ? m_caption.GetWindowText() : QString(); }

BOOL CMsgMgrDlg::OnInitDialog() {
  CBaseDlg::OnInitDialog();
  SetWindowText(u"消息管理器"_s);
  widget()->setMinimumSize(720, 459);
  const DWORD child = WS_CHILD | WS_VISIBLE;
  (void)m_list.Create(child | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL, CRect(240, kTreeTop, 750, 510), this,
                      kIdConversationList);
  (void)m_list.SetHeadings(u"联系人,160;最后会话时间,%1"_s.arg(510 - 160));
  (void)m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
  m_list.LoadColumnInfo();
  (void)m_caption.Create({}, WS_CHILD, CRect(245, kTreeTop + 4, 700, kTreeTop + 18), this, kIdPaneCaption);
  createSearch();
  for (CDlgMsgRecord* dialog : {&m_conversation, &m_searchResults}) {
    (void)dialog->Create(kMsgRecordTemplate, this);
    (void)dialog->ShowWindow(SW_HIDE);
  }
  (void)m_tree.Create(child | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                      CRect(kTreeLeft, kTreeTop, m_treeRight, 510), this, kIdCategoryTree);
  (void)m_splitter.Create(child, CRect(m_treeRight, kTreeTop, m_treeRight + kSplitterWidth, 510), this, kIdSplitter, 0);
  m_splitter.SetSplitterColor(kSplitterColour);
  if (m_toolbar.Init(this)) m_toolbar.MoveWindow(kToolbarPlace);
  buildTree();
  SetBitMapPath(PathUtil::GetSkinDir() + u"msgmgr/"_s);
  layout();
  return TRUE;
}

// --- Navigation ---------------------------------------------------------------------------

void CMsgMgrDlg::showList(bool list) {
  (void)m_list.ShowWindow(list ? SW_SHOW : SW_HIDE);
  (void)m_conversation.ShowWindow(list ? SW_HIDE : SW_SHOW);
  (void)m_searchResults.ShowWindow(SW_HIDE);
  m_splitter.SetPanes(m_tree.GetSafeHwnd(), list ? m_list.GetSafeHwnd() : m_conversation.GetSafeHwnd());
}

void CMsgMgrDlg::showConversation(const QString& aspect, DWORD key, bool withCaption) {
  showList(false);
  m_conversation.InitData(aspect, key, 0);
  if (!withCaption) return;
  QString caption;
  if (aspect == QString::fromUtf16(MsgAspect::kBuddy)) {
    caption = u"与%1的消息记录"_s.arg(ContactName(m_services, key));
  } else if (aspect == QString::fromUtf16(MsgAspect::kGroup)) {
    ComPtr<IGroup> group;
    ComPtr<IBaseData> info;
    if (const auto groups = FindService<IGroupMgr>(m_services);
        groups && SUCCEEDED(groups->GetGroup(key, group.put())) && group)
      (void)group->GetInfo(info.put());
    const QString name = ReadStr(info.get(), u"strGroupName");
    caption = u"在[%1]的消息记录"_s.arg(info ? name : u"群(%1)"_s.arg(key));
  } else {
    caption = u"%1(%2)"_s.arg(ContactUtil::GetDiscussName(key), QString::number(key));
  }
  m_caption.SetWindowText(caption);
  (void)m_caption.ShowWindow(SW_SHOW);
}

void CMsgMgrDlg::SelectNode(HTREEITEM node) {
  if (!node) return;
  showList(true);
  m_current = node;
  (void)m_tree.SelectItem(node);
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
      (void)ContactUtil::GetBuddyList(friends);
      fillContacts({friends.begin(), friends.end()}, nullptr, true);
      break;
    }
    case kKindGroups:
      if (node == m_nodes.quitGroups)
        fillQuit(QString::fromUtf16(MsgAspect::kGroup), nullptr);
      else
        fillGroups(nullptr);
      break;
    case kKindDiscussions:
      if (node == m_nodes.quitDiscussions)
        fillQuit(QString::fromUtf16(MsgAspect::kDiscuss), nullptr);
      else
        fillDiscussions(nullptr);
      break;
    case kKindTemporary:
      fillContacts(temporaryContacts(), nullptr, false);
      break;
    case kKindSystem:
      fillSystem(nullptr);
      break;
    case kKindFolder: {
      ComPtr<IBaseArray> uins;
      if (const auto folders = FindService<IIMContactPresentationMgr>(m_services))
        (void)folders->GetContactsInFolder(key, uins.put());
      fillContacts(BaseData::DwordsOf(uins.get()), nullptr, true);
      break;
    }
    case kKindGroup:
    case kKindDiscussion:
    case kKindSystemCategory:
    case kKindTemporaryContact:
    case kKindContact:
      showConversation(AspectOfKind(kind), key, kind != kKindSystemCategory);
      break;
    default:
      return;
  }
  updateScope(kind, node);
  // A temporary contact's conversation is searched as a contact's.
  m_kind = kind == kKindTemporaryContact ? kKindContact : kind;
}

bool CMsgMgrDlg::findChildById(HTREEITEM parent, DWORD number) {
  for (HTREEITEM child = m_tree.GetChildItem(parent); child; child = m_tree.GetNextSiblingItem(child)) {
    if (m_tree.ItemHasChildren(child) && findChildById(child, number)) return true;
    if (DWORD(m_tree.GetItemData(child)) != number) continue;
    m_programmatic = true;
    (void)m_tree.Expand(parent, TVE_EXPAND);
    SelectNode(child);
    return true;
  }
  return false;
}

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
    if (!found && category == QString::fromUtf16(c.name)) found = findChildById(c.node, number);
  // A contact who is no friend is stored as one too, and listed among the temporary contacts.
  if (!found && category == QString::fromUtf16(MsgAspect::kBuddy)) found = findChildById(m_nodes.temporary, number);
  if (!found) return;
  (void)m_searchResults.ShowWindow(SW_HIDE);
  (void)m_backLinkWindow.EnableWindow(TRUE);
}

void CMsgMgrDlg::OpenListRow() {
  const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
  if (row < 0 || !m_current) return;
  (void)findChildById(m_current, DWORD(m_list.GetItemData(row)));
}

// --- Layout -------------------------------------------------------------------------------

void CMsgMgrDlg::layout() {
  if (!m_tree.GetSafeHwnd() || !m_list.GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  const int bottom = std::max(kTreeTop + 1, client.bottom - 8);
  const int paneLeft = m_treeRight + kSplitterWidth;
  const int paneRight = std::max(paneLeft + 1, client.right - 10);
  m_tree.MoveWindow(CRect(kTreeLeft, kTreeTop, m_treeRight, bottom));
  m_splitter.MoveWindow(CRect(m_treeRight, kTreeTop, paneLeft, bottom));
  m_list.MoveWindow(CRect(paneLeft, kTreeTop - 19, paneRight, bottom));
  (void)m_list.SetColumnWidth(1, paneRight - paneLeft - 162);
  const CRect pane(paneLeft, kTreeTop, paneRight, bottom);
  m_conversation.MoveWindow(pane);
  m_searchResults.MoveWindow(pane);
  m_caption.MoveWindow(CRect(pane.left + 5, pane.top - 16, pane.right - 40, pane.top - 2));
  CRect link;
  m_backLinkWindow.GetWindowRect(&link);
  m_backLinkWindow.MoveWindow(CRect(pane.right - 6 - link.Width(), pane.top - 16, pane.right - 6, pane.top - 2));
  Invalidate();
}

void CMsgMgrDlg::OnSplitterDropped(int x) {
  CWnd* pane = m_list.IsWindowVisible() ? static_cast<CWnd*>(&m_list) : static_cast<CWnd*>(&m_conversation);
  CRect paneRect;
  pane->GetWindowRect(&paneRect);
  ScreenToClient(&paneRect);
  m_treeRight = std::max(kMinTreeRight, std::min(x, int(paneRect.right) - kMinPaneWidth));
  layout();
}

// --- Messages -----------------------------------------------------------------------------

BOOL CMsgMgrDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == UINT_PTR(kIdCategoryTree) &&
      (header->code == NM_CLICK || header->code == NM_RCLICK)) {
    const POINT at = reinterpret_cast<const NMTREEVIEWW*>(lParam)->ptDrag;
    if (header->code == NM_CLICK) {
      m_focus = 0;
      SelectNode(m_tree.HitTest(at));
      return TRUE;
    }
    if (header->code == NM_RCLICK) {
      const HTREEITEM item = m_tree.HitTest(at);
      if (!item) return TRUE;
      (void)m_tree.SelectItem(item);
      onTreeRightClick(item);
      return TRUE;
    }
  }
  if (header && header->idFrom == UINT_PTR(kIdConversationList)) {
    if (header->code == NM_DBLCLK) {
      OpenListRow();
      return TRUE;
    }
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
      return LRESULT(OnOpenResult(DWORD(wParam)));
    case WM_BACK_TO_RESULTS:
      OnBackToResults();
      return 0;
    case WM_SPLITTER_MOVED: {
      if (const auto* point = reinterpret_cast<const POINT*>(lParam)) {
        POINT client = *point;
        ScreenToClient(&client);
        OnSplitterDropped(client.x);
      }
      return 0;
    }
    case WM_SIZE: {
      const LRESULT result = CBaseDlg::WindowProc(message, wParam, lParam);
      layout();
      return result;
    }
    case WM_ERASEBKGND: {
      const LRESULT result = CBaseDlg::WindowProc(message, wParam, lParam);
      if (auto* dc = reinterpret_cast<CDC*>(wParam); dc && m_tree.GetSafeHwnd()) {
        CRect tree;
        m_tree.GetWindowRect(&tree);
        ScreenToClient(&tree);
        dc->FillSolidRect(CRect(tree.left + 1, tree.top - 19, tree.right - 1, tree.top), kManagerBandColour);
        dc->Draw3dRect(CRect(7, kTreeTop, tree.right + 1, tree.bottom + 1), kFrameColour, kFrameColour);
      }
      return result;
    }
    case WM_CLOSE:
      OnBnClickedButtonClose();
      return 0;
    case WM_DESTROY:
      if (m_deleteWhenDestroyed)
        port::PostToMain(QCoreApplication::instance(), [this](QCoreApplication&) { port::ui::DeleteLater(this); });
      return CBaseDlg::WindowProc(message, wParam, lParam);
    default:
      return CBaseDlg::WindowProc(message, wParam, lParam);
  }
}

void CMsgMgrDlg::OnBnClickedButtonClose() {
  m_list.DeleteAllItems();
  if (const auto manager = FindService<IHomedeckMgr>(m_services)) (void)manager->ForgetMessageManager();
  DestroyWindow();
}

namespace homedeck::records {

CMsgMgrDlg* NewMessageManager() {
  auto* manager = new CMsgMgrDlg;
  if (!manager->Create(kMsgMgrTemplate, nullptr)) {
    delete manager;
    return nullptr;
  }
  manager->DeleteWhenDestroyed();
  return manager;
}

}  // namespace homedeck::records
