/*
 * Draws the pending-message box by hand and turns clicks on it into actions on the message chains.
 * A change goes into m_rows first and then reaches the window as kRowsChangedMessage, whose
 * handler resizes or hides the box and repaints it. Painting, hit testing and highlighting share
 * the same rectangle functions, so a changed layout moves them together. Opening messages works on
 * the chains and leaves m_rows alone; the rows change only through UpdateMsgItem and ClearRows.
 */
#include "msgbox/msg_container_wnd.h"

#include "interfaces/msg_chain.h"
#include "interfaces/tray.h"
#include "lookkit/draw_functions.h"
#include "lookkit/drawing.h"
#include "msgbox/row_looks.h"
#include "port/ui/gdi.h"
#include "shared/base_data.h"
#include "shared/field_read.h"

using namespace Qt::StringLiterals;

namespace notibar {

namespace {

constexpr COLORREF kLinkColour = 0x00CE901B;  // RGB(27, 144, 206)
constexpr COLORREF kWhite = 0x00FFFFFF;
constexpr COLORREF kBlack = 0;
constexpr COLORREF kHotTop = RGB(185, 220, 245), kHotBottom = RGB(169, 207, 236);
constexpr DWORD kHoverDelayMs = 10;
constexpr int kListLeft = 10, kListTop = 37, kListRightGap = 10, kHeadWidth = 217, kHeadHeight = 35;

// Every chain of the manager, each with one reference.
std::vector<ComPtr<IMsgChain>> AllChains(IIMMsgChainMgr* chains) {
  // Gathers the references first, so that callers can take messages while they loop over their own
  // list. A failed fetch gives an empty list, and an entry that is not an IMsgChain is skipped.
  std::vector<ComPtr<IMsgChain>> out;
  ComPtr<IBaseArray> list;
  if (FAILED(chains->GetChains(list.Put())) || !list) return out;
  UINT count = 0;
  if (FAILED(list->GetCount(&count))) return out;
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IMsgChain> chain;
    if (SUCCEEDED(list->GetUnknown(i, uuidof<IMsgChain>(), chain.PutVoid())) && chain) out.push_back(chain);
  }
  return out;
}

}  // namespace

CMsgContainerWnd::CMsgContainerWnd(ServiceSource lookUp)
    : m_lookUp(std::move(lookUp)), m_rows(PlatformRowLooks(m_lookUp)) {}

BOOL CMsgContainerWnd::CreateMsgBox(const RECT& rect, bool growsDown) {
  m_growsDown = growsDown;
  // WS_VISIBLE is left out, so the window stays hidden until ShowRows.
  return CreateEx(WS_EX_TOOLWINDOW, u"MsgContainerWnd"_s, u"MsgContainerWnd"_s, WS_POPUP, rect, nullptr, kMsgBoxId);
}

void CMsgContainerWnd::ShowRows() {
  if (m_rows.size() == 0 || !m_hWnd) return;
  FitToRows(m_rows.size());
  Invalidate();
  // Raises the box without activating it, so that the keyboard focus stays in the window the user
  // is working in.
  SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ShowWindow(SW_SHOWNOACTIVATE);
}

void CMsgContainerWnd::FitToRows(std::size_t count) {
  CRect box;
  GetWindowRect(&box);
  // Each row adds 20 to a base of 70, so three rows make 130. A box that grows upwards with its
  // bottom at 500 then gets its top at 370, and the edge nearest the icon stays in place.
  const int height = BoxHeight(count);
  MoveWindow(box.left, m_growsDown ? box.top : box.bottom - height, box.Width(), height);
}

void CMsgContainerWnd::UpdateMsgItem(const QString& mainType, const QString& subType, const QString& keyText,
                                     DWORD msgId, DWORD count, bool add) {
  m_rows.Update(mainType, subType, keyText, msgId, count, add);
  // SendMessage returns after the handler has run, so an existing box already fits its rows here.
  // Without a window the change is just stored, and ShowRows sizes the box from it later.
  if (m_hWnd) SendMessage(kRowsChangedMessage, m_rows.size(), 0);
}

void CMsgContainerWnd::ClearRows() {
  m_rows.Clear();
  if (m_hWnd) SendMessage(kRowsChangedMessage, 0, 0);
}

CRect CMsgContainerWnd::IgnoreRect() const {
  CRect client;
  GetClientRect(&client);
  // Measured from the bottom edge, so that the link moves along when the number of rows changes
  // the height.
  return CRect(client.left + 10, client.bottom - 20, client.left + 40, client.bottom - 5);
}

CRect CMsgContainerWnd::ViewAllRect() const {
  CRect client;
  GetClientRect(&client);
  return CRect(client.right - 70, client.bottom - 20, client.right - 10, client.bottom - 5);
}

CRect CMsgContainerWnd::RowRect(std::size_t displayIndex) const {
  CRect client;
  GetClientRect(&client);
  // Row 2, the third from the top, covers 37 + 2 * 20 = 77 up to 97.
  const int top = kListTop + int(displayIndex) * kRowHeight;
  return CRect(client.left + kListLeft, top, client.right - kListRightGap, top + kRowHeight);
}

LRESULT CMsgContainerWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      Paint(reinterpret_cast<CDC*>(wParam));
      return 0;
    case kRowsChangedMessage:
      m_hotRow = -1;  // the rows under the mouse moved
      // No rows hide the box; any other number just resizes it, so a new message does not bring up
      // a hidden box.
      if (wParam == 0)
        ShowWindow(SW_HIDE);
      else
        FitToRows(std::size_t(wParam));
      Invalidate();
      return 0;
    case WM_LBUTTONDOWN:
      // The highlight goes first, since the click may hide the box or change its rows.
      SetHotRow(-1);
      OnClick(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_MOUSEMOVE: {
      // A hover or leave request is used up once it is reported, so every move asks again. The
      // short delay lets a row light up almost as soon as the mouse rests on it.
      TRACKMOUSEEVENT track;
      track.dwFlags = TME_HOVER | TME_LEAVE;
      track.hwndTrack = m_hWnd;
      track.dwHoverTime = kHoverDelayMs;
      (void)::TrackMouseEvent(&track);
      return 0;
    }
    case WM_MOUSEHOVER:
      SetHotRow(RowAt(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}));
      return 0;
    case WM_MOUSELEAVE:
      SetHotRow(-1);
      return 0;
    case WM_TIMER:
      // The timer keeps running while the cursor is inside the box and checks again at each tick,
      // so the user can move from the icon into the box and read it.
      if (wParam == kHideTimer && !CursorInside()) {
        ShowWindow(SW_HIDE);
        KillTimer(kHideTimer);
      }
      return 0;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

int CMsgContainerWnd::RowAt(POINT point) const {
  for (std::size_t i = 0; i < m_rows.size(); ++i)
    if (RowRect(i).PtInRect(point)) return int(i);
  return -1;
}

void CMsgContainerWnd::SetHotRow(int row) {
  if (row == m_hotRow) return;
  // The old row must be invalidated before m_hotRow is overwritten, or its highlight would stay on
  // the screen.
  if (m_hotRow >= 0) {
    const CRect old = RowRect(std::size_t(m_hotRow));
    InvalidateRect(&old);
  }
  m_hotRow = row;
  if (row >= 0) {
    const CRect now = RowRect(std::size_t(row));
    InvalidateRect(&now);
  }
}

bool CMsgContainerWnd::CursorInside() const {
  POINT cursor{};
  GetCursorPos(&cursor);
  // The cursor position is in screen coordinates, so it is compared with the window rectangle and
  // not the client one.
  CRect box;
  GetWindowRect(&box);
  return box.PtInRect(cursor);
}

void CMsgContainerWnd::Paint(CDC* dc) {
  if (!dc) return;
  CRect client;
  GetClientRect(&client);
  dc->FillSolidRect(client, kBlack);
  // White inset by one pixel on each side leaves the black fill as the border.
  dc->FillSolidRect(client.left + 1, client.top + 1, client.Width() - 2, client.Height() - 2, kWhite);
  DrawPicture(lookkit::SkinPath(u"Notibar/MsgContainer_Head.bmp"_s), dc, 1, 1, kHeadWidth, kHeadHeight);
  CFont* old = dc->SelectObject(g_DefaultFont.GetFont());
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(kWhite);
  dc->DrawText(u"消息盒子(%1)"_s.arg(m_rows.size()), CRect(8, 9, 88, 29), DT_VCENTER | DT_SINGLELINE);
  dc->SetTextColor(kLinkColour);
  dc->DrawText(u"忽略"_s, IgnoreRect(), DT_VCENTER | DT_SINGLELINE);
  dc->DrawText(u"查看全部"_s, ViewAllRect(), DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
  dc->SetTextColor(kBlack);
  for (std::size_t i = 0; i < m_rows.size(); ++i) {
    const MsgRow& row = m_rows.At(i);
    const CRect area = RowRect(i);
    if (int(i) == m_hotRow) DrawGrid(kHotTop, kHotBottom, dc, area.left, area.top, area.Width(), area.Height());
    if (!row.picture.isEmpty()) DrawPicture(row.picture, dc, area.left + 2, area.top + 2, 16, 16);
    dc->DrawText(row.text, CRect(area.left + 20, area.top + 2, area.right - 30, area.bottom),
                 DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    dc->DrawText(u"(%1)"_s.arg(row.Count()), CRect(area.right - 50, area.top + 2, area.right - 1, area.bottom),
                 DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
  }
  // Puts the caller's font back, so that the device context does not keep the box's font selected.
  dc->SelectObject(old);
}

void CMsgContainerWnd::OnClick(POINT point) {
  if (ViewAllRect().PtInRect(point)) {
    ShowWindow(SW_HIDE);
    OpenAll();
    return;
  }
  if (IgnoreRect().PtInRect(point)) {
    // The rows are emptied even when no tray manager is found.
    if (const auto tray = FindService<ITrayMgr>(m_lookUp)) tray->ClearPendingMsgs();
    ClearRows();
    return;
  }
  for (std::size_t i = 0; i < m_rows.size(); ++i) {
    if (!RowRect(i).PtInRect(point)) continue;
    const MsgRow row = m_rows.At(i);  // opening may remove it
    OpenRow(row);
    return;
  }
}

void CMsgContainerWnd::OpenAll() {
  const auto chains = FindService<IIMMsgChainMgr>(m_lookUp);
  if (!chains) return;
  for (const auto& chain : AllChains(chains.get())) chain->TakeAll();
}

void CMsgContainerWnd::OpenRow(const MsgRow& row) {
  // One system row can stand for several chains, so those are searched message by message. Other
  // rows ask for a single chain by the types and key stored when the row was made.
  if (row.mainType == u"system") {
    OpenSystemRow(row);
    return;
  }
  const auto chains = FindService<IIMMsgChainMgr>(m_lookUp);
  ComPtr<IMsgChain> chain;
  if (chains &&
      SUCCEEDED(
          chains->FindChain(BStr(row.mainType).get(), BStr(row.subType).get(), BStr(row.keyText).get(), chain.Put())) &&
      chain)
    chain->TakeMsg(row.msgId);
}

// System notices: every message of the row's kind opens; teaching messages only the last of
// a chain, the earlier ones are dropped.
void CMsgContainerWnd::OpenSystemRow(const MsgRow& row) {
  const auto chains = FindService<IIMMsgChainMgr>(m_lookUp);
  if (!chains) return;
  for (const auto& chain : AllChains(chains.get())) {
    BStr mainType;
    if (FAILED(chain->GetMainType(mainType.Put())) || mainType.ToQString() != u"system") continue;
    ComPtr<IBaseArray> ids;
    if (FAILED(chain->GetMsgIds(ids.Put())) || !ids) continue;
    UINT count = 0;
    if (FAILED(ids->GetCount(&count))) continue;
    for (UINT i = 0; i < count; ++i) {
      DWORD id = 0;
      if (FAILED(ids->GetDword(i, &id))) continue;
      ComPtr<IBaseData> message;
      if (FAILED(chain->GetMsg(id, message.Put())) || !message) continue;
      const QString subType = BaseData::ReadStr(message.get(), u"subtype");
      if (subType == u"teachmsg") {
        // With three teaching messages in a chain, those at 0 and 1 are removed and the one at 2
        // is taken.
        if (i + 1 == count) {
          chain->TakeMsg(id);
          break;
        }
        chain->RemoveMsg(id);
      } else if (subType == row.subType) {
        chain->TakeMsg(id);
      }
    }
  }
}

}  // namespace notibar
