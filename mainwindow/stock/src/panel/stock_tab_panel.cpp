/*
 * Runs the strip of folder tabs and keeps it and the stock sheet in step with the folder service.
 * User actions arrive as messages in WindowProc and become requests to the service; the answers
 * come back through the add, rename and delete sinks, and folder changes through the folder sink.
 * m_tabs owns the tab buttons, and each carries its folder number, by which replies and events
 * find it. A folder being added has a tab numbered kNewFolder until the reply brings the real
 * number. The menu, the message box and the requests all depend on m_core.
 */
#include "panel/stock_tab_panel.h"

#include <algorithm>
#include <optional>

#include "events/panel_sinks.h"
#include "interfaces/homedeck.h"
#include "interfaces/self_stock.h"
#include "lists/stock_list_rules.h"
#include "lookkit/drawing.h"
#include "lookkit/menu_xp.h"
#include "panel/own_stock_sheet.h"
#include "panel/panel_sinks.h"
#include "panel/stock_panel_core.h"
#include "port/bstr.h"
#include "port/ui/gdi.h"
#include "port/ui/nested_loop.h"
#include "shared/base_data.h"
#include "shared/field_read.h"
#include "widgetry/messages.h"
#include "widgetry/self_stock_tab_button.h"

using namespace Qt::StringLiterals;
using homedeck::events::CRequestSink;
using homedeck::stock::CFolderEventSink;
using homedeck::stock::kDefaultFolder;

namespace {

// Marks the tab of a folder that the service does not hold yet.
constexpr DWORD kNewFolder = DWORD(-1);
constexpr int kMaxFolders = 10;
// Reply codes are compared for equality. Success is itself negative, so SUCCEEDED would read it as
// a failure.
constexpr LONG kSuccess = -2;
constexpr LONG kTimedOut = -5;
// With TPM_RETURNCMD the tracking call gives back the chosen command, and OpenMenu acts on it
// itself.
constexpr UINT kTrack = TPM_LEFTALIGN | TPM_RETURNCMD | TPM_NONOTIFY;
constexpr DWORD kTabStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;

// The default folder and the managed folders 64 to 127 are neither deleted nor renamed.
bool FolderIsFixed(DWORD folder) { return folder == kDefaultFolder || (folder >= 64 && folder <= 127); }

// The value comes out of a message, so the pointer has to pass OwnsTab before it is followed.
CSelfStockTabButton* TabIn(LPARAM value) { return reinterpret_cast<CSelfStockTabButton*>(value); }

// The reply's "dwFolderID", or `fallback` without a result object or field.
DWORD ReplyFolder(IBaseData* result, DWORD fallback) {
  return result ? BaseData::ReadDword(result, u"dwFolderID", fallback) : fallback;
}

}  // namespace

CStockTabPanel::CStockTabPanel(std::shared_ptr<homedeck::stock::StockPanelCore> core)
    : m_core(std::move(core)),
      m_renameSink(CreateMemberSink<CRequestSink<CStockTabPanel>>(this)),
      m_addSink(CreateMemberSink<CRequestSink<CStockTabPanel>>(this)),
      m_deleteSink(CreateMemberSink<CRequestSink<CStockTabPanel>>(this)),
      m_folderSink(CreateMemberSink<CFolderEventSink<CStockTabPanel>>(this)) {
  // Without a maker m_sheet stays null, which the methods below test for before they use it.
  if (const auto& maker = homedeck::stock::GetOwnStockSheetMaker()) m_sheet = maker(*this);
  m_renameSink->m_callback1 = &CStockTabPanel::OnRenameReply;
  m_addSink->m_callback1 = &CStockTabPanel::OnAddReply;
  m_deleteSink->m_callback1 = &CStockTabPanel::OnDeleteReply;
  m_folderSink->m_callback1 = &CStockTabPanel::OnFolderChanged;
  // Registered last, when the callbacks are in place, since an event may come from now on.
  m_core->RegisterExtension(uuidof<ISelfStockFolderSink>(), nullptr, m_folderSink.get());
}

CStockTabPanel::~CStockTabPanel() {
  // The event registration ends first and the sinks are released next, before the sheet and the
  // tabs go, because the handlers behind them touch both.
  m_core->UnregisterExtension(uuidof<ISelfStockFolderSink>(), m_folderSink.get());
  ReleaseCallbackSink(m_renameSink);
  ReleaseCallbackSink(m_addSink);
  ReleaseCallbackSink(m_deleteSink);
  ReleaseCallbackSink(m_folderSink);
  // The sheet's window is created under the panel's parent, so it does not go down with the
  // panel's own window.
  if (m_sheet && m_sheet->Window() && m_sheet->Window()->GetSafeHwnd()) m_sheet->Window()->DestroyWindow();
  m_sheet.reset();
  for (CSelfStockTabButton* tab : m_tabs) {
    if (tab->GetSafeHwnd()) tab->DestroyWindow();
    delete tab;
  }
  m_tabs.clear();
  if (GetSafeHwnd()) DestroyWindow();
}

BOOL CStockTabPanel::Create(const CRect& rect, CWnd* parent) {
  // Only the strip's own window decides the result; the tabs are made even when there is no sheet.
  if (!CreateEx(0, u"StockTabPanel"_s, u"StockTabPanel"_s, kTabStyle, rect, parent, kId)) return FALSE;
  if (m_sheet && m_sheet->CreateSheet(CRect(0, 0, 1, 1), parent)) {
    (void)m_sheet->AddPage(kDefaultFolder);
    (void)m_sheet->ShowPage(kDefaultFolder, true);
  }
  AddKnownFolderTabs();
  LayoutTabs();
  return TRUE;
}

// The folder service reports changes only: the default folder it makes at start and a list kept from the
// last run never come as events, so the folders it already holds get their tabs here, the default one pushed.
void CStockTabPanel::AddKnownFolderTabs() {
  const auto folders = m_core->Service<ISelfStockFolder>();
  ComPtr<IBaseArray> ids;
  if (!folders || FAILED(folders->GetFolderIdList(ids.Put())) || !ids) return;
  for (const DWORD folder : BaseData::DwordsOf(ids.get())) {
    ComPtr<IBaseData> record;
    // A folder that has a tab already gets no second one, and a folder without a readable record
    // is passed over while the rest go on.
    if (TabOf(folder) || FAILED(folders->GetFolder(folder, record.Put())) || !record) continue;
    m_tabs.push_back(MakeTab(BaseData::ReadStr(record.get(), u"strFolderName"), folder));
  }
  if (CSelfStockTabButton* tab = TabOf(kDefaultFolder)) tab->SetPushState();
}

CSelfStockTabButton* CStockTabPanel::GetPushedTab() const {
  for (CSelfStockTabButton* tab : m_tabs)
    if (tab->GetPushState()) return tab;
  return nullptr;
}

void CStockTabPanel::ShowStockInCurrentPage(const StockEntry& key) {
  if (m_sheet) m_sheet->SelectStock(key);
}

bool CStockTabPanel::CanEditFolders() {
  const auto stocks = m_core->Service<ISelfStockMgr>();
  const auto folders = m_core->Service<ISelfStockFolder>();
  if (!stocks || !folders) return false;
  // The starting values stand for "not allowed", so an output that a call leaves untouched refuses
  // the edit instead of permitting it.
  BOOL stocksBusy = TRUE;
  BOOL foldersBusy = TRUE;
  BOOL updated = FALSE;
  if (FAILED(stocks->IsBusy(&stocksBusy)) || FAILED(folders->IsBusy(&foldersBusy)) ||
      FAILED(folders->IsFolderListUpdated(&updated)))
    return false;
  return !stocksBusy && !foldersBusy && updated;
}

// The code is an index into the texts: 0 too many folders, 1 and 2 adding failed or timed out, 3
// and 4 the same for deleting, 5 and 6 for renaming, 7 the service is busy or its list is not up
// to date. A code outside 0 to 7 gets the general failure text, so new texts belong at the end.
void CStockTabPanel::FolderMessage(int code) {
  static const QString texts[] = {
      u"分组超过最大数量,不能再添加分组!"_s,
      u"添加分组操作失败!"_s,
      u"添加分组操作超时!"_s,
      u"删除分组操作失败!"_s,
      u"删除分组操作超时!"_s,
      u"重命名分组操作失败!"_s,
      u"重命名分组操作超时!"_s,
      u"上个自选股操作未完成或未更新最新分组到本地之前,不能进行分组操作!"_s,
  };
  const QString text = code >= 0 && code < int(std::size(texts)) ? texts[code] : u"分组操作失败!"_s;
  (void)m_core->MessageBox(text, homedeck::kBoxOk);
}

// Makes the button for the next free place but does not add it to m_tabs; the caller must do that,
// since m_tabs is what owns and deletes it. With two tabs present n is 2, and the new one spans
// kTabLeft + 2 * kTabWidth to kTabLeft + 3 * kTabWidth.
CSelfStockTabButton* CStockTabPanel::MakeTab(const QString& text, DWORD folder) {
  const int n = int(m_tabs.size());
  auto* tab = new CSelfStockTabButton();
  const CRect place(kTabLeft + kTabWidth * n, 0, kTabLeft + kTabWidth * (n + 1), kTabHeight);
  tab->Create(text, kTabStyle, place, this, kFirstTabId + UINT(n));
  tab->SetDefaultFont();
  tab->SetTextColor(RGB(255, 255, 255));
  tab->SetHasHand(FALSE);
  tab->SetDrawStyle(true);
  tab->SetBitmaps(lookkit::SkinPath(u"Stock\\TabPanel\\Button_Normal.bmp"_s),
                  lookkit::SkinPath(u"Stock\\TabPanel\\Button_Hover.bmp"_s),
                  lookkit::SkinPath(u"Stock\\TabPanel\\Button_Click.bmp"_s));
  tab->SetData(folder);
  return tab;
}

void CStockTabPanel::LayoutTabs() {
  int k = 0;
  for (CSelfStockTabButton* tab : m_tabs) {
    // Hidden tabs take no place, so the visible ones close up. The tab's own style bit is read,
    // which stays set while a parent window is hidden, so the layout also works then.
    if (!tab->GetSafeHwnd() || !(tab->GetStyle() & WS_VISIBLE)) continue;
    tab->MoveWindow(kTabLeft + kTabWidth * k, 0, kTabWidth, kTabHeight);
    ++k;
  }
}

CSelfStockTabButton* CStockTabPanel::TabOf(DWORD folder) const {
  const auto found =
      std::find_if(m_tabs.begin(), m_tabs.end(), [folder](auto* tab) { return tab->GetData() == folder; });
  return found == m_tabs.end() ? nullptr : *found;
}

bool CStockTabPanel::OwnsTab(const CSelfStockTabButton* tab) const {
  // Compares addresses only and never follows `tab`, so a pointer to a deleted tab can be asked
  // about.
  return tab && std::find(m_tabs.begin(), m_tabs.end(), tab) != m_tabs.end();
}

void CStockTabPanel::RemoveTabOf(DWORD folder) {
  const auto found =
      std::find_if(m_tabs.begin(), m_tabs.end(), [folder](auto* tab) { return tab->GetData() == folder; });
  if (found != m_tabs.end()) {
    CSelfStockTabButton* tab = *found;
    // What is needed from the tab and its place is read now, as the delete and the erase below end
    // the use of both.
    const bool pushed = tab->GetPushState() != 0;
    const bool first = found == m_tabs.begin();
    CSelfStockTabButton* left = first ? nullptr : *(found - 1);
    if (tab->GetSafeHwnd()) tab->DestroyWindow();
    delete tab;
    m_tabs.erase(found);
    // Comes after the erase, so that code walking m_tabs in response does not meet the deleted
    // tab. If the first tab was the pushed one, no other is pushed here.
    if (pushed && left) left->SetPushState();
  }
  LayoutTabs();
  // Runs also when no tab was found, so that a page does not stay behind alone.
  if (m_sheet) m_sheet->RemovePage(folder);
}

void CStockTabPanel::RefreshTabText(DWORD folder) {
  const auto folders = m_core->Service<ISelfStockFolder>();
  ComPtr<IBaseData> record;
  if (!folders || FAILED(folders->GetFolder(folder, record.Put())) || !record) return;
  if (CSelfStockTabButton* tab = TabOf(folder)) tab->SetButtonText(BaseData::ReadStr(record.get(), u"strFolderName"));
}

// The event carries only a folder number, so the kind of change is worked out from the state: no
// record means the folder is gone, a record with a tab means its name may have changed, and a
// record without a tab means a new folder. A new tab needs the strip's window as its parent, so
// none is made before Create.
HRESULT CStockTabPanel::OnFolderChanged(DWORD folder) {
  const auto folders = m_core->Service<ISelfStockFolder>();
  if (!folders) return E_FAIL;
  ComPtr<IBaseData> record;
  if (FAILED(folders->GetFolder(folder, record.Put())) || !record) {
    RemoveTabOf(folder);
  } else if (TabOf(folder)) {
    RefreshTabText(folder);
  } else if (GetSafeHwnd()) {
    m_tabs.push_back(MakeTab(BaseData::ReadStr(record.get(), u"strFolderName"), folder));
    LayoutTabs();
  }
  return S_OK;
}

void CStockTabPanel::TabClicked(CSelfStockTabButton* tab) {
  if (!OwnsTab(tab)) return;
  // The clicked tab keeps its state and the others are released, which leaves at most one pushed.
  for (CSelfStockTabButton* other : m_tabs)
    if (other != tab && other->GetPushState()) other->UnlockPushState();
  if (!m_sheet) return;
  // While the tab's name is being edited its page is shown without being activated.
  const bool activate = !tab->GetEditState();
  // Pages are made on demand: a failed ShowPage is taken to mean that the folder has no page yet,
  // so one is added and shown.
  if (!m_sheet->ShowPage(tab->GetData(), activate)) {
    (void)m_sheet->AddPage(tab->GetData());
    (void)m_sheet->ShowPage(tab->GetData(), activate);
  }
}

// `tab` null: the strip's own menu, with adding only. `point` is in the client coordinates of
// the tab (or of the strip).
void CStockTabPanel::OpenMenu(CSelfStockTabButton* tab, CPoint point) {
  // Offline the commands stay in the menu but are greyed.
  const UINT state = m_core->SelfOnline() ? MF_ENABLED : MF_GRAYED;
  CMenuXP menu;
  menu.CreatePopupMenu();
  menu.AppendODMenu(state, new CMenuXPText(kCmdAdd, u"添加分组"_s));
  if (tab && !FolderIsFixed(tab->GetData())) {
    menu.AppendODMenu(state, new CMenuXPText(kCmdDelete, u"删除分组"_s));
    menu.AppendODMenu(state, new CMenuXPText(kCmdRename, u"重命名分组"_s));
  }
  CWnd* origin = tab ? static_cast<CWnd*>(tab) : this;
  origin->ClientToScreen(&point);
  // The menu runs its own loop, where a folder event may remove the tab: it is found again by
  // its folder afterwards. The panel itself may go there too.
  const std::optional<DWORD> folder = tab ? std::optional(tab->GetData()) : std::nullopt;
  const auto chosen = menu.TrackPopupMenu(kTrack, point.x, point.y, this);
  // Nothing of the panel may be touched after this point if it went during the menu.
  if (chosen.OwnerGone()) return;
  const UINT command = *chosen;
  // Null when the folder lost its tab meanwhile; DeleteFolder and RenameFolder turn a null tab
  // away through OwnsTab.
  tab = folder ? TabOf(*folder) : nullptr;
  if (tab) tab->Invalidate();
  if (!CanEditFolders()) return FolderMessage(7);
  switch (command) {
    case kCmdAdd:
      return AddFolder();
    case kCmdDelete:
      return DeleteFolder(tab);
    case kCmdRename:
      return RenameFolder(tab);
    default:
      return;
  }
}

void CStockTabPanel::AddFolder() {
  // Tested here as well, because UM_ADD_FOLDER leads here without passing through the menu.
  if (!CanEditFolders()) return FolderMessage(7);
  const auto folders = m_core->Service<ISelfStockFolder>();
  ComPtr<IBaseArray> ids;
  UINT count = 0;
  if (!folders || FAILED(folders->GetFolderIdList(ids.Put())) || !ids || FAILED(ids->GetCount(&count))) return;
  // Counts the service's folders, not the tabs: with 9 the tenth can still be added, with 10 the
  // user is told of the limit.
  if (count >= UINT(kMaxFolders)) return FolderMessage(0);
  // Nothing is asked of the service yet. The tab opens for editing, and the request goes out from
  // NameEdited once the name arrives.
  CSelfStockTabButton* tab = MakeTab(u"自选股"_s, kNewFolder);
  m_tabs.push_back(tab);
  tab->SetEditState();
  tab->SetPushState();
  LayoutTabs();
}

void CStockTabPanel::DeleteFolder(CSelfStockTabButton* tab) {
  if (!CanEditFolders()) return FolderMessage(7);
  if (!OwnsTab(tab)) return;
  const DWORD folder = tab->GetData();
  if (const auto stocks = m_core->Service<ISelfStockMgr>()) {
    ComPtr<IBaseArray> keys;
    UINT count = 0;
    // The question is asked only for a folder that holds stocks, and any answer but S_OK keeps the
    // folder. An empty one is deleted without asking.
    if (SUCCEEDED(stocks->GetFolderStockList(folder, keys.Put())) && keys && SUCCEEDED(keys->GetCount(&count)) &&
        count > 0 &&
        m_core->MessageBox(u"您真的要删除该分组吗？\n分组删除后，该组下的所有股票都会转移到默认\n分组下。"_s,
                           homedeck::kBoxYesNo) != S_OK)
      return;
  }
  const auto folders = m_core->Service<ISelfStockFolder>();
  // The tab stays until OnDeleteReply reports success; the message here is for a request that
  // could not even be started.
  if (!folders || FAILED(folders->DeleteFolder(folder, m_deleteSink.get()))) FolderMessage(3);
}

void CStockTabPanel::RenameFolder(CSelfStockTabButton* tab) {
  if (!CanEditFolders()) return FolderMessage(7);
  // Only opens the name for editing; the new name comes back as kMsgTabRenamed and is handled in
  // NameEdited.
  if (OwnsTab(tab)) tab->SetEditState();
}

void CStockTabPanel::NameEdited(const QString* name, CSelfStockTabButton* tab) {
  if (!name || !OwnsTab(tab) || !CanEditFolders()) return;
  const auto folders = m_core->Service<ISelfStockFolder>();
  if (!folders) return;
  ComPtr<IBaseData> record;
  // No record under the tab's number means the folder is still to be made, as with kNewFolder, so
  // the name goes into an add request instead of a rename.
  if (FAILED(folders->GetFolder(tab->GetData(), record.Put())) || !record) {
    // The temporary BStr lives until the whole call has returned, which is as long as its pointer
    // is needed here.
    if (FAILED(folders->AddFolder(BStr(*name).get(), m_addSink.get()))) FolderMessage(1);
    return;
  }
  // An unchanged name sends no request.
  if (*name == BaseData::ReadStr(record.get(), u"strFolderName")) return;
  if (FAILED(folders->RenameFolder(tab->GetData(), BStr(*name).get(), m_renameSink.get()))) FolderMessage(5);
}

HRESULT CStockTabPanel::OnAddReply(LONG code, IBaseData* result) {
  const DWORD folder = ReplyFolder(result, kNewFolder);
  if (code == kSuccess) {
    if (m_tabs.empty()) return S_OK;
    // Takes the last tab as the one being added, since AddFolder appends it. The number must be
    // set before RefreshTabText, which looks the tab up by folder.
    m_tabs.back()->SetData(folder);
    RefreshTabText(folder);
    if (m_sheet) {
      (void)m_sheet->AddPage(folder);
      (void)m_sheet->ShowPage(folder, true);
    }
    return S_OK;
  }
  // The folder was not made, so its provisional tab goes; a timeout (-5) then shows text 2, any
  // other code text 1.
  RemoveTabOf(kNewFolder);
  FolderMessage(code == kTimedOut ? 2 : 1);
  return S_OK;
}

HRESULT CStockTabPanel::OnRenameReply(LONG code, IBaseData* result) {
  const DWORD folder = ReplyFolder(result, kDefaultFolder);
  if (code == kSuccess)
    RefreshTabText(folder);
  else
    FolderMessage(code == kTimedOut ? 6 : 5);
  return S_OK;
}

HRESULT CStockTabPanel::OnDeleteReply(LONG code, IBaseData* result) {
  const DWORD folder = ReplyFolder(result, kDefaultFolder);
  if (code == kSuccess)
    RemoveTabOf(folder);
  else
    FolderMessage(code == kTimedOut ? 4 : 3);
  return S_OK;
}

// Cases that break go on to the base class afterwards, while those that return end the message
// here.
LRESULT CStockTabPanel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case widgetry::kMsgTabPushed:
      TabClicked(TabIn(lParam));
      break;
    case widgetry::kMsgTabRightClick: {
      // For right clicks and right presses the tab is in wParam; for pushed and renamed tabs it is
      // in lParam.
      CSelfStockTabButton* tab = TabIn(LPARAM(wParam));
      const auto* point = reinterpret_cast<const POINT*>(lParam);
      // Without a point the menu opens at the tab's top left corner.
      if (OwnsTab(tab)) OpenMenu(tab, point ? CPoint(*point) : CPoint());
      return 0;  // the panel may have gone during the menu
    }
    case widgetry::kMsgTabRenamed:
      NameEdited(reinterpret_cast<const QString*>(wParam), TabIn(lParam));
      break;
    case widgetry::kMsgTabRightDown:
      if (CSelfStockTabButton* tab = TabIn(LPARAM(wParam)); OwnsTab(tab)) tab->SetFocus();
      break;
    case UM_ADD_FOLDER:
      AddFolder();
      break;
    case UM_RENAME_FOLDER:
      if (OwnsTab(TabIn(lParam))) RenameFolder(TabIn(lParam));
      break;
    case WM_RBUTTONUP:
      OpenMenu(nullptr, CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      SetFocus();
      return 0;
    case WM_ERASEBKGND: {
      if (auto* dc = reinterpret_cast<CDC*>(wParam)) {
        CRect client;
        GetClientRect(&client);
        dc->FillSolidRect(client, RGB(235, 233, 233));
      }
      return TRUE;
    }
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
