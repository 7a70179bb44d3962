/*
 * Shows one row per transfer and keeps rows, scroll bar and item lifetimes in step. New items get
 * an event sink and this panel's owner sink from NewItem; through the latter they later ask to be
 * removed. After a change in number or size, UpdateScrollBar runs before LayoutItems, because row
 * positions depend on the bar. Removed items move from m_items to m_retired and are freed by a
 * posted message, since a removal may come from inside the item itself.
 */
#include "panel/send_file_dlg.h"

#include "display/white_background.h"
#include "interfaces/file_transfer.h"
#include "items/file_item_owner.h"
#include "items/file_item_wnd.h"
#include "lookkit/skin_scroll_bar.h"
#include "port/ui/commctrl.h"
#include "port/ui/deferred_delete.h"
#include "port/ui/gdi.h"
#include "shared/cs_cmd.h"
#include "sundrix/app_util.h"

using namespace Qt::StringLiterals;

namespace talkpane {

namespace {

constexpr UINT kMsgFreeRetired = WM_USER + 0x4A1;
constexpr UINT kFirstItemId = 32769;
constexpr int kCentringWidth = 231;

}  // namespace

CSendFileDlg::CSendFileDlg() : m_itemOwner(FileItemOwnerSink::Make()) {
  // Both requests take the item off the list, but only onRemove also destroys its window; onDetach
  // leaves the window alone.
  m_itemOwner->onRemove = [this](DWORD cookie) { RemoveItem(cookie, true); };
  m_itemOwner->onDetach = [this](DWORD cookie) { RemoveItem(cookie, false); };
}

CSendFileDlg::~CSendFileDlg() {
  // The sink's handlers capture this, so they are dropped before the items go.
  m_itemOwner->Clear();
  FreeItems(m_items);
  FreeItems(m_retired);
}

void CSendFileDlg::FreeItems(std::vector<std::unique_ptr<CFileItemWnd>>& items) {
  // An item in one of its handlers or nested loops (its save dialog) goes once they are done.
  for (auto& item : items) port::ui::DeleteLater(item.release());
  // Only null pointers remain here, as release() has given the items away.
  items.clear();
}

BOOL CSendFileDlg::CreatePanel(CWnd* parent, UINT id) {
  if (!CreateEx(0, QString(), u"SendFileDlg"_s, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, RECT{}, parent, id))
    return FALSE;
  m_scroll = new lookkit::SkinScrollBar(Qt::Vertical, Widget());
  m_scroll->hide();
  // Dragging the bar and setValue both end up here, so the rows follow each change of position.
  // With the bar as context, the connection ends with it.
  QObject::connect(m_scroll, &QScrollBar::valueChanged, m_scroll, [this] { LayoutItems(); });
  return TRUE;
}

void CSendFileDlg::SetOwner(IFileItemOwner* owner) {
  if (owner != m_owner.get()) m_owner = ComPtr<IFileItemOwner>(owner);
}

void CSendFileDlg::SetTarget(DWORD uin, LONG sessionKind) {
  m_targetUin = uin;
  m_sessionKind = sessionKind;
}

CFileItemWnd* CSendFileDlg::Item(int index) const {
  return index >= 0 && index < ItemCount() ? m_items[size_t(index)].get() : nullptr;
}

CFileItemWnd* CSendFileDlg::FindItem(DWORD cookie) const {
  for (const auto& item : m_items)
    if (item->Cookie() == cookie) return item.get();
  return nullptr;
}

// A hidden bar counts as position 0, whatever value it still holds, so a short list starts at the
// top.
int CSendFileDlg::ScrollPos() const { return m_scrollShown && m_scroll ? m_scroll->value() : 0; }

RECT CSendFileDlg::RowRect(int index) const {
  const int barWidth = m_scrollShown && m_scroll ? m_scroll->sizeHint().width() : 0;
  CRect client;
  GetClientRect(&client);
  const int width = client.Width();
  // A client 300 wide centres the column at (300 - 231) / 2 = 34. At 231 or less the row starts at
  // 1 and gives up the bar's width, so that the bar does not cover it.
  const int left = width > kCentringWidth ? (width - kCentringWidth) / 2 : 1;
  const int itemWidth = kItemWidth - (width <= kCentringWidth ? barWidth : 0);
  // With 109 per row, row 2 at scroll position 50 starts at 218 - 50 = 168; rows above the view
  // get negative tops.
  const int top = kFileRowHeight * index - ScrollPos();
  return RECT{left, top, left + itemWidth, top + kFileRowHeight};
}

// The event sink is registered before any transfer starts, so the item can hear a report raised
// while it is starting.
std::unique_ptr<CFileItemWnd> CSendFileDlg::NewItem() {
  auto item = std::make_unique<CFileItemWnd>();
  (void)CsCmd::RegisterExtension(uuidof<IFileTransferEvent>(), nullptr, item->EventSink());
  item->SetOwner(m_itemOwner.get());
  return item;
}

UINT CSendFileDlg::NextControlId() const { return kFirstItemId + UINT(m_items.size()); }

void CSendFileDlg::AddSendItem(DWORD uin, const QString& path) {
  // Listed before the start, because a failing start may remove the item during StartSend and
  // RemoveItem searches m_items. After a failure the pointer below must not be used any more.
  m_items.push_back(NewItem());
  CFileItemWnd* item = m_items.back().get();
  // A failed start is reported by the manager, whose report removes the item again.
  if (FAILED(item->StartSend(u"OSRoot:"_s + path, uin))) return;
  // The item is already counted, so the first one is created at top 109; LayoutItems then moves it
  // to row 0.
  if (!item->Create(NextControlId(), this, RowRect(ItemCount()))) return;
  UpdateScrollBar();
  LayoutItems();
}

void CSendFileDlg::AddReceiveItem(DWORD uin, DWORD cookie, const QString& fileName, DWORD fileSize,
                                  DWORD receivedLength, IBaseData* data) {
  std::unique_ptr<CFileItemWnd> item = NewItem();
  // Here the window comes first and the item joins the list only if that succeeds, so ItemCount()
  // is already its final row.
  if (!item->Create(NextControlId(), this, RowRect(ItemCount()))) return;
  item->ShowIncoming(uin, cookie, fileName, fileSize, receivedLength, data);
  m_items.push_back(std::move(item));
  UpdateScrollBar();
  LayoutItems();
}

void CSendFileDlg::CancelAll() {
  for (const auto& item : m_items) {
    if (!item->GetSafeHwnd()) continue;
    (void)item->CancelByState();
    item->DestroyWindow();
  }
}

void CSendFileDlg::RemoveItem(DWORD cookie, bool destroy) {
  const auto found =
      std::find_if(m_items.begin(), m_items.end(), [cookie](const auto& item) { return item->Cookie() == cookie; });
  if (found != m_items.end()) {
    std::unique_ptr<CFileItemWnd> item = std::move(*found);
    // Off the list before its window is destroyed, so a nested request for the same cookie finds
    // nothing to take.
    m_items.erase(found);
    if (destroy && item->GetSafeHwnd()) item->DestroyWindow();
    // The item may be in one of its own calls: free it later.
    m_retired.push_back(std::move(item));
    // Without a window nothing can be posted; the item then waits in m_retired, at the latest
    // until the destructor.
    if (GetSafeHwnd()) PostMessage(kMsgFreeRetired);
  }
  // Runs even if the cookie was not found. The local owner reference keeps the owner alive while
  // it is told that the list is empty.
  if (!m_items.empty()) {
    UpdateScrollBar();
    LayoutItems();
  } else if (const ComPtr<IFileItemOwner> owner = m_owner) {
    (void)owner->OnFileListEmpty(m_targetUin);
  }
}

bool CSendFileDlg::HostMinimised() const {
  CWnd* window = CWnd::FromHandle(ChatAppUtil::GetChatSessionWnd(m_targetUin, m_sessionKind));
  return window && window->IsIconic();
}

// Callers follow up with LayoutItems, since showing or hiding the bar moves rows even when its
// value does not change. While the chat window is minimised the bar stays as it was.
void CSendFileDlg::UpdateScrollBar() {
  if (!m_scroll || HostMinimised()) return;
  CRect client;
  GetClientRect(&client);
  const int total = kFileRowHeight * ItemCount();
  const int page = client.Height();
  // Five rows need 545; with a page of 400 the range is 0 to 145. A list that fits exactly gets no
  // bar.
  if (total > page) {
    m_scroll->setRange(0, total - page);
    m_scroll->setPageStep(page);
    m_scroll->setSingleStep(1);
    const int width = m_scroll->sizeHint().width();
    m_scroll->setGeometry(client.right - width, 0, width, page);
    m_scroll->show();
    m_scrollShown = true;
  } else {
    m_scroll->hide();
    m_scrollShown = false;
  }
}

void CSendFileDlg::LayoutItems() {
  for (int index = 0; index < ItemCount(); ++index)
    if (CFileItemWnd* item = Item(index); item->GetSafeHwnd()) item->MoveWindow(RowRect(index), TRUE);
}

// No bounds are checked because setValue clamps: with a range of 0 to 145 and a page of 400, a
// page down from 100 ends at 145.
void CSendFileDlg::Scroll(int request, int thumb) {
  if (m_scrollShown && m_scroll) {
    const int position = m_scroll->value();
    switch (request) {
      case SB_LINEUP:
        m_scroll->setValue(position - 1);
        break;
      case SB_LINEDOWN:
        m_scroll->setValue(position + 1);
        break;
      case SB_PAGEUP:
        m_scroll->setValue(position - m_scroll->pageStep());
        break;
      case SB_PAGEDOWN:
        m_scroll->setValue(position + m_scroll->pageStep());
        break;
      case SB_THUMBTRACK:
        m_scroll->setValue(thumb);
        break;
      default:
        break;
    }
  }
  LayoutItems();
}

LRESULT CSendFileDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (LRESULT painted = 0; PaintWhiteBackground(*this, message, wParam, painted)) return painted;
  switch (message) {
    case WM_VSCROLL:
      Scroll(LOWORD(wParam), short(HIWORD(wParam)));
      return 0;
    case WM_SIZE:
      UpdateScrollBar();
      LayoutItems();
      break;
    case WM_TIMER:
      // Stopped on its first tick, so the delayed layout runs once per start; other timers go on
      // to the base class.
      if (wParam == kFilePanelRelayoutTimer) {
        (void)KillTimer(kFilePanelRelayoutTimer);
        UpdateScrollBar();
        LayoutItems();
        return 0;
      }
      break;
    // Posted by RemoveItem, so it is handled after that call has returned to a message loop;
    // DeleteLater covers items still inside a nested loop.
    case kMsgFreeRetired:
      FreeItems(m_retired);
      return 0;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

}  // namespace talkpane
