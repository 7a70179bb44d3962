/*
 * Implements a strip of tabs, laid out as a row when the tab type is 1 and as a column otherwise.
 * Changes to the items run through Update, which computes the tab rectangles, resizes the window
 * to match and requests a repaint. Hit testing and drawing depend on those rectangles, so Layout
 * must have run first. Selecting a tab sends the parent two messages, and holding the update lock
 * suppresses both these and the layout. Painting happens in the erase message, and CHallTabCtrl
 * replaces just that drawing.
 */
#include "lookkit/tab_ctrl_x.h"

#include <QWidget>

#include "lookkit/drawing.h"
#include "lookkit/info_tip.h"

using namespace Qt::StringLiterals;

CTabCtrlX::CTabCtrlX() : m_font(g_DefaultFont.GetFont()) {}

CTabCtrlX::~CTabCtrlX() {
  // WM_DESTROY is handled by this class's WindowProc, so the window has to go before the members
  // do.
  if (m_hWnd) DestroyWindow();
}

BOOL CTabCtrlX::Create(CWnd* parent, const CRect& rect, UINT id) {
  return CreateEx(0, u"TabX"_s, u"TabX"_s, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rect, parent, id);
}

void CTabCtrlX::SetBkBmp(const QString& path) {
  CBitmap bitmap;
  if (bitmap.LoadFromFile(path, std::nullopt)) m_bkBitmap = bitmap;
}

bool CTabCtrlX::SetBitmap(const QString& normal, const QString& hover, const QString& selected, const QString& fourth) {
  const QString* paths[4] = {&normal, &hover, &selected, &fourth};
  bool ok = true;
  int tallest = 0;
  for (int i = 0; i < 4; ++i) {
    // A null path leaves that slot's bitmap alone, so a caller can replace single states. An empty
    // but non-null path counts as a path and is loaded.
    if (paths[i]->isNull()) continue;
    m_bitmaps[i].DeleteObject();
    if (!m_bitmaps[i].LoadFromFile(*paths[i], kKeyColour)) {
      ok = false;
      continue;
    }
    tallest = std::max(tallest, m_bitmaps[i].Height());
  }
  // The tab height follows the tallest bitmap loaded in this call: heights 24, 30 and 28 give 30.
  // With none loaded it is 25. The rectangles take it up at the next Layout.
  m_itemHeight = tallest > 0 ? tallest : 25;
  return ok;
}

bool CTabCtrlX::SetImageList(const QString& path, int width, int height, COLORREF) {
  m_imageList.DeleteImageList();
  m_imageList.Create(width, height, ILC_COLOR24 | ILC_MASK, 1, 0);
  // The size is stored even if the strip fails to load; the list is then left without images.
  m_imageSize = CSize(width, height);
  CBitmap strip;
  if (!strip.LoadFromFile(path, std::nullopt)) return false;
  m_imageList.Add(&strip, kKeyColour);
  return true;
}

int CTabCtrlX::AddItem(int id, const QString& text, int image, const SToolTipInfo* tip) {
  __TAB_X_ITEM item;
  item.nImage = image;
  item.nID = id;
  item.strText = text;
  if (tip) {
    item.bHasTip = true;
    item.strTip = tip->strTip;
    item.nTipValue[0] = tip->nValue1;
    item.nTipValue[1] = tip->nValue2;
  }
  m_items.push_back(item);
  Changed();
  // The result is the position, not the id the caller passed in.
  return int(m_items.size()) - 1;
}

bool CTabCtrlX::DeleteItem(int id) {
  const int index = GetItemIndex(id);
  if (index < 0) return false;
  m_items.erase(m_items.begin() + index);
  Changed();
  return true;
}

void CTabCtrlX::DeleteAllItem() {
  m_items.clear();
  m_selected = -1;
  m_hot = -1;
  Changed();
}

void CTabCtrlX::SetItemText(int index, const QString& text) {
  if (index < 0 || index >= GetItemCount()) return;
  m_items[index].strText = text;
  Changed();
}

// With duplicate ids the first tab wins. Callers rely on -1 for an unknown id, which the index
// checks then refuse.
int CTabCtrlX::GetItemIndex(int id) const {
  for (int i = 0; i < GetItemCount(); ++i)
    if (m_items[i].nID == id) return i;
  return -1;
}

int CTabCtrlX::GetItemID(int index) const { return index >= 0 && index < GetItemCount() ? m_items[index].nID : -1; }

int CTabCtrlX::GetSelectedItemID() const { return GetItemID(m_selected); }

bool CTabCtrlX::SelectItemByID(int id) { return SelectItemByIndex(GetItemIndex(id)); }

bool CTabCtrlX::SelectItemByIndex(int index) {
  if (index < 0 || index >= GetItemCount()) return false;
  // Choosing the current tab again succeeds without notifying the parent; a mouse click behaves
  // differently.
  if (index == m_selected) return true;
  // Has to be set before NotifySelection, which builds its messages from the selected index.
  m_selected = index;
  NotifySelection();
  Update();
  return true;
}

CRect CTabCtrlX::GetItemRect(int index) const {
  return index >= 0 && index < GetItemCount() ? CRect(m_items[index].rect) : CRect();
}

// Passing false lifts the lock without layout or repaint, leaving both to the next Update.
void CTabCtrlX::UnlockUpdate(bool update) {
  m_locked = false;
  if (update) {
    Layout();
    Invalidate(TRUE);
  }
}

void CTabCtrlX::Update() {
  if (m_locked) return;
  Layout();
  Invalidate(TRUE);
}

void CTabCtrlX::Changed() { Update(); }

void CTabCtrlX::Layout() {
  // Tabs can be added before the window exists; their rectangles are then computed by a later
  // call.
  if (!m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  if (m_tabType == 1) client.bottom = client.top + m_itemHeight;
  int at = 0;
  for (__TAB_X_ITEM& item : m_items) {
    if (m_tabType == 1) {
      // With width 80 and gap 2 the tabs cover 0 to 80, then 82 to 162.
      item.rect = RECT{at, 0, at + m_buttonWidth, m_itemHeight};
      at = item.rect.right + m_gap;
    } else {
      item.rect = RECT{0, at, m_buttonWidth, at + m_itemHeight};
      at = item.rect.bottom + m_gap;
    }
  }
  const int count = GetItemCount();
  // The fitted length counts one gap per tab, the last included: two tabs of 80 with gap 2 make
  // 164.
  if (m_fitLength) {
    if (m_tabType == 1)
      client.right = client.left + count * m_gap + count * m_buttonWidth;
    else
      client.bottom = client.top + count * m_gap + count * m_itemHeight;
  }
  // The client rectangle in the parent's coordinates is the window's place there.
  const QPoint origin = Widget()->pos();
  // The client rectangle starts at 0,0, so adding the widget's position keeps the window in place
  // and changes its size alone.
  MoveWindow(origin.x() + client.left, origin.y() + client.top, client.Width(), client.Height(), TRUE);
}

int CTabCtrlX::HitTest(POINT point) const {
  for (int i = 0; i < GetItemCount(); ++i) {
    const CRect rect(m_items[i].rect);
    if (rect.PtInRect(point)) return i;
    // Tabs in a row run left to right, so once a right edge lies beyond the point no later tab can
    // contain it. With tabs at 0 to 80 and 82 to 162, x = 81 stops at the second tab and returns
    // -1.
    if (m_tabType == 1 && rect.right > point.x) break;
  }
  return -1;
}

void CTabCtrlX::NotifySelection() {
  if (m_locked || !m_hWnd || m_selected < 0 || m_selected >= GetItemCount()) return;
  CWnd* parent = GetParent();
  if (!parent) return;
  // Works on a copy, because the parent may change the tabs while handling the first message and
  // the second still needs the id.
  const __TAB_X_ITEM item = m_items[m_selected];
  NM_TAB_X record;
  record.hdr.hwndFrom = m_hWnd;
  record.hdr.idFrom = UINT_PTR(GetDlgCtrlID());
  record.hdr.code = TCX_SELCHANGED;
  record.nImage = item.nImage;
  record.nID = item.nID;
  record.strText = item.strText;
  // The record is a local variable, so the parent must copy what it wants to keep before
  // returning.
  parent->SendMessage(WM_NOTIFY, WPARAM(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&record));
  // The command carries just the low 16 bits of the id: 70000 arrives as 4464. The full id is in
  // the notification record.
  parent->SendMessage(WM_COMMAND, MAKEWPARAM(LOWORD(DWORD(item.nID)), 0), 0);
}

void CTabCtrlX::OnMouseMove(POINT point) {
  TRACKMOUSEEVENT track;
  track.dwFlags = TME_LEAVE | TME_HOVER;
  track.hwndTrack = m_hWnd;
  // Leave tracking ends once it has fired, so it is requested again with each move.
  TrackMouseEvent(&track);
  const int hit = HitTest(point);
  // Moves within the same tab stop here, which avoids needless repaints and repeated tip messages.
  if (hit == m_hot) return;
  m_hot = hit;
  Invalidate(TRUE);
  if (hit >= 0 && m_items[hit].bHasTip && GetParent()) {
    const QString tip = m_items[hit].strTip;  // NUL-terminated for the call
    GetParent()->SendMessage(WM_TABX_TIP, reinterpret_cast<WPARAM>(tip.utf16()), 0);
  }
}

BOOL CTabCtrlX::PreTranslateMessage(MSG* msg) {
  // The tip window sees each message before normal handling, so it can follow the pointer.
  if (m_tip && m_tip->m_hWnd) m_tip->RelayEvent(msg);
  return CWnd::PreTranslateMessage(msg);
}

LRESULT CTabCtrlX::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      m_tip = std::make_unique<CXInfoTip>();
      m_tip->Create(this);
      return 0;
    case WM_DESTROY:
      // The items are emptied directly and not through DeleteAllItem, which would lay out and
      // repaint a window that is going away.
      m_items.clear();
      m_selected = -1;
      if (m_tip) m_tip->DestroyWindow();
      return CWnd::WindowProc(message, wParam, lParam);
    case WM_ERASEBKGND:
      DrawControl(reinterpret_cast<CDC*>(wParam));
      // The background and the tabs were drawn together, so TRUE tells the caller that erasing is
      // done.
      return TRUE;
    case WM_MOUSEMOVE:
      OnMouseMove(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_MOUSELEAVE:
      // Without this the last tab under the pointer would stay highlighted after the pointer has
      // left.
      m_hot = -1;
      Invalidate(TRUE);
      return 0;
    case WM_LBUTTONDOWN: {
      const int hit = HitTest(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      if (hit >= 0) {
        // A click notifies even when the tab was already selected.
        m_selected = hit;
        NotifySelection();
        Layout();
        Invalidate(TRUE);
      }
      return 0;
    }
    case WM_LBUTTONUP:
      return 0;
    case WM_SETCURSOR:
      SetCursor(LoadCursor(nullptr, IDC_ARROW));
      return TRUE;
    case WM_SIZE:
      // Layout resizes this window itself, so laying out again from here would re-enter it.
      return 0;
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}

// Selection takes precedence over hovering, and a state without its own bitmap falls back to the
// normal one. Null means that the tab has no bitmap to draw.
const CBitmap* CTabCtrlX::BitmapFor(int index) const {
  const CBitmap& normal = m_bitmaps[0];
  const CBitmap* chosen = &normal;
  if (index == m_selected)
    chosen = m_bitmaps[2].IsNull() ? &normal : &m_bitmaps[2];
  else if (index == m_hot)
    chosen = m_bitmaps[1].IsNull() ? &normal : &m_bitmaps[1];
  return chosen->IsNull() ? nullptr : chosen;
}

void CTabCtrlX::DrawTabBitmap(CDC* dc, int index, const CRect& rect) const {
  const CBitmap* bitmap = BitmapFor(index);
  if (!bitmap) return;
  // Bitmaps are cropped, not stretched: on an 80 by 25 tab a 100 by 20 bitmap shows its left 80
  // columns at full height.
  const LONG w = std::min<LONG>(rect.Width(), bitmap->Width());
  const LONG h = std::min<LONG>(rect.Height(), bitmap->Height());
  if (w > 0 && h > 0)
    dc->DrawBitmap(CRect(rect.left, rect.top, rect.left + w, rect.top + h), *bitmap, CRect(0, 0, w, h));
}

void CTabCtrlX::DrawBackground(CDC* dc, const CRect& client, COLORREF fill) const {
  if (!m_bkBitmap.IsNull())
    dc->DrawBitmap(client, m_bkBitmap);
  else
    dc->FillSolidRect(client, fill);
}

void CTabCtrlX::DrawControl(CDC* dc) {
  if (!dc) return;
  CRect client;
  GetClientRect(&client);
  DrawBackground(dc, client, m_bkColour);
  // The separating line runs along the bottom of a row or the right side of a type 0 column, and a
  // background bitmap leaves it out.
  if (m_hasLine && m_bkBitmap.IsNull()) {
    if (m_tabType != 0)
      dc->FillSolidRect(0, client.Height() - 1, client.Width(), 1, m_lineColour);
    else
      dc->FillSolidRect(client.Width() - 1, 0, 1, client.Height(), m_lineColour);
  }
  CFont* previous = dc->SelectObject(m_font);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(RGB(0, 0, 0));
  const UINT oneLine = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
  for (int i = 0; i < GetItemCount(); ++i) {
    const __TAB_X_ITEM& item = m_items[i];
    const CRect rect(item.rect);
    DrawTabBitmap(dc, i, rect);
    const bool icon = item.nImage >= 0 && !m_imageList.IsNull();
    if (m_tabType == 1) {
      if (item.nImage < 0) {
        if (m_centred) {
          CRect text = rect;
          // Raising just the top edge by 3 moves the vertically centred text up by about half of
          // that.
          text.top -= 3;
          dc->DrawText(item.strText, text, oneLine | DT_CENTER);
        } else {
          dc->DrawText(item.strText, CRect(rect.left + 9, rect.top, rect.right - 8, rect.bottom),
                       oneLine | DT_LEFT | DT_END_ELLIPSIS);
        }
      } else if (icon) {
        // In a row, a tab with an image shows the image instead of its text, centred: a 32 wide
        // icon on an 80 wide tab starts 24 from the left.
        m_imageList.Draw(dc, item.nImage,
                         POINT{rect.left + (m_buttonWidth - m_imageSize.cx) / 2, (m_itemHeight - m_imageSize.cy) / 2});
      }
    } else if (item.nImage < 0) {
      dc->DrawText(item.strText, CRect(rect.left + 9, rect.top, rect.right - 8, rect.bottom),
                   oneLine | DT_LEFT | DT_END_ELLIPSIS);
    } else {
      if (icon) m_imageList.Draw(dc, item.nImage, POINT{5, rect.top + (m_itemHeight - m_imageSize.cy) / 2});
      // Text begins past the icon: a 16 wide icon drawn from 5 to 21 puts the text at 26, a
      // distance of 5.
      dc->DrawText(item.strText, CRect(rect.left + m_imageSize.cx + 10, rect.top, rect.right - 8, rect.bottom),
                   oneLine | DT_LEFT | DT_END_ELLIPSIS);
    }
  }
  if (previous) dc->SelectObject(previous);
}

void CHallTabCtrl::DrawControl(CDC* dc) {
  if (!dc) return;
  CRect client;
  GetClientRect(&client);
  DrawBackground(dc, client, RGB(21, 158, 210));
  // Other tab types get the background alone.
  if (m_tabType != 1) return;
  const int count = GetItemCount();
  // The image list holds three rows of icons: normal, hot, selected.
  int x = 0;
  for (int i = 0; i < count; ++i) {
    const __TAB_X_ITEM& item = m_items[i];
    const CRect rect(x, 0, x + CRect(item.rect).Width(), m_itemHeight);
    DrawTabBitmap(dc, i, rect);
    if (!m_imageList.IsNull()) {
      // The tab count doubles as the row length, so each row needs one icon per tab. With 5 tabs,
      // image 2 becomes 7 when hot and 12 when selected.
      int image = item.nImage;
      if (i == m_selected)
        image += 2 * count;
      else if (i == m_hot)
        image += count;
      m_imageList.Draw(dc, image,
                       POINT{rect.left + (m_buttonWidth - m_imageSize.cx) / 2, (m_itemHeight - m_imageSize.cy) / 2});
    }
    x += rect.Width();
  }
}
