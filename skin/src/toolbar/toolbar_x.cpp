/*
 * A toolbar window that keeps its items in a vector, lays them out from left to right and paints
 * them off screen. Item changes that affect the layout go through Changed, which does nothing
 * while the bar is locked and otherwise recomputes the item rectangles and asks for a repaint. Hit
 * testing, painting and the ideal size all read those rectangles, so they are valid only after a
 * layout with a live window. Mouse input becomes WM_NOTIFY messages to the parent, and an info tip
 * window is created and destroyed along with the bar.
 */
#include "lookkit/toolbar_x.h"

#include <algorithm>

#include "lookkit/drawing.h"
#include "lookkit/info_tip.h"
#include "port/ui/image_list.h"

using namespace Qt::StringLiterals;

CToolBarX::CToolBarX() = default;

CToolBarX::~CToolBarX() {
  // The window must go before the members do, because WM_DESTROY still uses m_tip.
  if (m_hWnd) DestroyWindow();
}

BOOL CToolBarX::Create(CWnd* parent, const RECT& rect, UINT id, DWORD) {
  return CWnd::CreateEx(0, u"ToolBarX"_s, u"TabX"_s, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, rect,
                        parent, id);
}

// The new list replaces the old one only after the file has loaded, so a failure keeps the former
// images. Magenta pixels become transparent. No layout runs here; a new icon width counts from the
// next one.
bool CToolBarX::SetImageList(const QString& file, int cx, int cy, DWORD) {
  auto list = std::make_unique<CImageList>();
  if (!list->Create(cx, cy, ILC_COLOR24 | ILC_MASK, 1, 0)) return false;
  CBitmap bitmap;
  if (!bitmap.LoadFromFile(file, std::nullopt)) return false;
  list->Add(&bitmap, RGB(255, 0, 255));
  m_imageList = std::move(list);
  return true;
}

// Returns the bitmap's height, or -1 on failure, in which case the caller's bitmap is left as it
// was.
int CToolBarX::__LoadBitmap(CBitmap& bitmap, const QString& file) {
  CBitmap loaded;
  if (!loaded.LoadFromFile(file)) return -1;
  bitmap = loaded;
  return bitmap.Height();
}

// An empty name skips that state and keeps its present bitmap. The bar takes the tallest height
// loaded in this call, so 30 and 32 give 32, and falls back to 24 when none loads.
bool CToolBarX::SetBitmap(const QString& normal, const QString& hot, const QString& checked,
                          const QString& checkedHot) {
  const std::pair<CBitmap*, const QString*> states[] = {
      {&m_bmpNormal, &normal}, {&m_bmpHot, &hot}, {&m_bmpChecked, &checked}, {&m_bmpCheckedHot, &checkedHot}};
  bool allLoaded = true;
  int height = -1;
  for (const auto& [bitmap, name] : states) {
    if (name->isEmpty()) continue;
    const int h = __LoadBitmap(*bitmap, *name);
    if (h < 0)
      allLoaded = false;
    else
      height = std::max(height, h);
  }
  m_nBarHeight = height > 0 ? height : 24;
  return allLoaded;
}

bool CToolBarX::SetStateBitmap(const QString& file) { return __LoadBitmap(m_bmpArrow, file) > 0; }

void CToolBarX::Changed() {
  if (!m_bLocked) __Update();
}

// Returns the new item's index. Ids are not checked for duplicates, and lookups by id find the
// first match.
int CToolBarX::AddItem(int id, const QString& text, int image, const SToolTipInfo* tip) {
  __TB_X_ITEM item;
  item.nID = id;
  item.strText = text;
  item.nImage = image;
  if (tip) {
    item.tip = *tip;
    item.bHasTip = 1;
  }
  m_items.push_back(item);
  Changed();
  return int(m_items.size()) - 1;
}

bool CToolBarX::DeleteItem(int id) {
  const auto it = std::find_if(m_items.begin(), m_items.end(), [id](const __TB_X_ITEM& i) { return i.nID == id; });
  if (it == m_items.end()) return false;
  m_items.erase(it);
  // Erasing shortens the vector, so a hot index of 2 in a bar of three items would now point past
  // the end.
  if (m_nHotItem >= int(m_items.size())) m_nHotItem = -1;
  Changed();
  return true;
}

void CToolBarX::DeleteAllItem() {
  m_items.clear();
  m_nHotItem = -1;
  Changed();
}

// The pointer is valid only until the item vector next changes.
__TB_X_ITEM* CToolBarX::__FindItem(int id) {
  for (auto& item : m_items)
    if (item.nID == id) return &item;
  return nullptr;
}

namespace {

// Returns whether the item exists and reports separately whether its value changed, so callers can
// skip the layout when nothing did.
template <typename Field>
bool SetItemValue(__TB_X_ITEM* item, Field __TB_X_ITEM::*field, Field value, bool& changed) {
  if (!item) return false;
  changed = item->*field != value;
  item->*field = value;
  return true;
}

}  // namespace

bool CToolBarX::CheckItem(int id, bool check) {
  bool wasChanged = false;
  if (!SetItemValue(__FindItem(id), &__TB_X_ITEM::bChecked, check, wasChanged)) return false;
  if (wasChanged) Changed();
  return true;
}

bool CToolBarX::EnableItemMenu(int id, bool menu) {
  bool wasChanged = false;
  if (!SetItemValue(__FindItem(id), &__TB_X_ITEM::bMenu, menu, wasChanged)) return false;
  if (wasChanged) Changed();
  return true;
}

bool CToolBarX::EnableItem(int id, bool enable) {
  bool wasChanged = false;
  if (!SetItemValue(__FindItem(id), &__TB_X_ITEM::bEnabled, enable, wasChanged)) return false;
  if (wasChanged) Changed();
  return true;
}

bool CToolBarX::SetToolTip(int id, const QString& text) {
  __TB_X_ITEM* item = __FindItem(id);
  if (!item) return false;
  item->tip.strTip = text;
  return true;
}

int CToolBarX::GetItemIndex(int id) const {
  for (std::size_t i = 0; i < m_items.size(); ++i)
    if (m_items[i].nID == id) return int(i);
  return -1;
}

int CToolBarX::GetItemID(int index) const {
  return index >= 0 && index < int(m_items.size()) ? m_items[std::size_t(index)].nID : -1;
}

bool CToolBarX::GetItemRect(int id, RECT* rect) const {
  const int index = GetItemIndex(id);
  // An unknown id empties the caller's rectangle instead of leaving old values in it.
  if (rect) *rect = index >= 0 ? m_items[std::size_t(index)].rect : RECT{};
  return index >= 0;
}

// Items start at x = 0 and touch each other, so the last right edge is the total width.
CSize CToolBarX::GetIdealSize() const { return {m_items.empty() ? 1 : m_items.back().rect.right, m_nBarHeight}; }

// With update false, changes made under the lock stay without a layout until something else
// triggers one.
void CToolBarX::UnlockUpdate(BOOL update) {
  m_bLocked = false;
  if (update) __Update();
}

void CToolBarX::Update() { Changed(); }

// Ignores the lock; callers that must respect it go through Changed.
void CToolBarX::__Update() {
  __UpdateLayout();
  if (m_hWnd) Invalidate(FALSE);
}

void CToolBarX::__UpdateLayout() {
  if (!m_hWnd) return;
  ++m_layoutCount;
  const int h = m_nBarHeight;
  QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
  CDC dc(&scratch);
  dc.SelectObject(g_DefaultFont.GetFont());
  int iw = 24;
  if (m_imageList) {
    int ih = 0;
    m_imageList->GetIconSize(&iw, &ih);
  }
  int x = 0;
  for (auto& item : m_items) {
    const int tw = (m_bShowText && !item.strText.isEmpty()) ? dc.GetTextExtent(item.strText).cx : 0;
    // With a 24-pixel icon and 30-pixel text the width is 30 + 16 = 46, or 49 with a menu. Text
    // alone gives 54. At a bar height of 40, no item is narrower than 34.
    int w = item.nImage < 0 ? tw + 24 : std::max(iw, tw) + 16;
    if (item.bMenu) w += 3;
    w = std::max(w, h * 85 / 100);
    item.rect = RECT{x, 0, x + w, h};
    x += w;
  }
  CRect window;
  GetWindowRect(&window);
  // A child window is positioned in its parent's client coordinates, while GetWindowRect gives
  // screen ones.
  if (CWnd* parent = GetParent()) parent->ScreenToClient(&window);
  // Changes just the height. The WM_SIZE this may cause runs the layout again, and that second
  // pass asks for the size the window already has.
  SetWindowPos(static_cast<const CWnd*>(nullptr), window.left, window.top, window.Width(), h,
               SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
}

// Returns the item's index or -1. Part 1 is the menu zone, the last 18 pixels of an item with a
// menu: for an item from 0 to 49 that is x = 31 to 48. The loop stops early once the point lies
// left of the next item.
int CToolBarX::Hittest(POINT point, int* part) const {
  if (part) *part = 0;
  int previousRight = 0;
  for (std::size_t i = 0; i < m_items.size() && point.x >= previousRight; ++i) {
    const CRect rect(m_items[i].rect);
    if (rect.PtInRect(point)) {
      if (part && m_items[i].bMenu && point.x > rect.right - 19) *part = 1;
      return int(i);
    }
    previousRight = rect.right;
  }
  return -1;
}

void CToolBarX::SendNotify(UINT code, int index, int part) {
  if (m_bLocked) return;
  // The parent gets a copy of the item, so it may change the bar's items while handling the
  // message. The block is freed on return, so the parent must not keep the pointer.
  auto block = std::make_unique<NM_TB_X>();
  if (index >= 0 && index < int(m_items.size())) block->item = m_items[std::size_t(index)];
  block->hdr.hwndFrom = m_hWnd;
  block->hdr.idFrom = UINT_PTR(GetDlgCtrlID());
  block->hdr.code = code;
  block->nPart = part;
  if (CWnd* parent = GetParent())
    parent->SendMessage(WM_NOTIFY, WPARAM(GetDlgCtrlID()), reinterpret_cast<LPARAM>(block.get()));
}

void CToolBarX::OnMouseMove(CPoint point) {
  int part = 0;
  const int hit = Hittest(point, &part);
  const bool enabled = hit >= 0 && m_items[std::size_t(hit)].bEnabled;
  // Only an enabled item becomes hot. Over a disabled one the former hot index stays, and it is
  // cleared when the cursor is over no item.
  if (enabled) {
    const bool changedItem = hit != m_nHotItem;
    if (changedItem) {
      m_nHotItem = hit;
      Invalidate(TRUE);
    }
    const __TB_X_ITEM& item = m_items[std::size_t(hit)];
    if (item.bHasTip && m_tip) {
      m_tip->SetIcon(item.tip.hIcon);
      // Moving to another item restarts the tip, which hides the old one; moving within the same
      // item lets a running delay go on.
      m_tip->Show(item.tip.strTip, changedItem ? 1 : 0, nullptr);
    }
  } else if (hit >= 0) {
    Invalidate(TRUE);
  } else if (m_nHotItem >= 0) {
    m_nHotItem = -1;
    Invalidate(TRUE);
  }
  if (enabled) {
    // The parent may alter the items during this call, so the item reference above must not be
    // used after it.
    SendNotify(TBXN_MOUSEMOVE, hit, part);
    __Update();
  }
  // A tracking request ends once its leave message is sent, so it is renewed on each move; without
  // it WM_MOUSELEAVE would not come to clear the hot item.
  TRACKMOUSEEVENT request;
  request.dwFlags = TME_HOVER | TME_LEAVE;
  request.hwndTrack = m_hWnd;
  TrackMouseEvent(&request);
}

void CToolBarX::OnLButtonDown(CPoint point) {
  int part = 0;
  const int hit = Hittest(point, &part);
  if (hit >= 0 && m_items[std::size_t(hit)].bEnabled) {
    SendNotify(TBXN_LBUTTONDOWN, hit, part);
    __Update();
  }
}

LRESULT CToolBarX::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  switch (message) {
    case WM_CREATE: {
      // The base class goes first, and its -1 is passed on to abort the creation before a tip
      // exists.
      if (CWnd::WindowProc(message, wParam, lParam) == -1) return -1;
      m_tip = std::make_unique<CXInfoTip>();
      m_tip->Create(this);
      return 0;
    }
    case WM_PAINT:
      OnPaint(reinterpret_cast<CDC*>(wParam));
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(point);
      return 0;
    case WM_MOUSELEAVE:
      if (m_nHotItem >= 0) {
        m_nHotItem = -1;
        Invalidate(TRUE);
      }
      return 0;
    case WM_LBUTTONDOWN:
      OnLButtonDown(point);
      return 0;
    case WM_SETCURSOR:
      SetCursor(LoadCursor(nullptr, IDC_ARROW));
      return TRUE;
    case WM_SIZE:
      CWnd::WindowProc(message, wParam, lParam);
      __UpdateLayout();
      return 0;
    case WM_NOTIFY:
    case WM_COMMAND:
      // Messages from controls placed on the bar go on to its parent, which handles them as if
      // they were its own children.
      return GetParent() ? GetParent()->SendMessage(message, wParam, lParam) : 0;
    case WM_DESTROY:
      // Destroys only the tip's window; the object itself lives until the toolbar is destroyed.
      if (m_tip) m_tip->DestroyWindow();
      return CWnd::WindowProc(message, wParam, lParam);
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}

// --- Painting ----------------------------------------------------------------------------

const CBitmap& CToolBarX::StateBitmap(bool hot, bool checked) const {
  // Missing state bitmaps fall back step by step: checked and hot to checked, and then to normal.
  // The result may still be null if no normal bitmap is set.
  const auto orNormal = [this](const CBitmap& b) -> const CBitmap& { return b.IsNull() ? m_bmpNormal : b; };
  if (hot && checked) {
    if (!m_bmpCheckedHot.IsNull()) return m_bmpCheckedHot;
    return orNormal(m_bmpChecked);
  }
  if (hot) return orNormal(m_bmpHot);
  if (checked) return orNormal(m_bmpChecked);
  return m_bmpNormal;
}

void CToolBarX::OnPaint(CDC* target) {
  if (!target) return;
  CRect client;
  GetClientRect(&client);
  CBitmap buffer;
  // An empty client area still gets a 1 x 1 buffer, since a bitmap needs a size above zero.
  if (!buffer.CreateCompatibleBitmap(target, std::max<LONG>(client.Width(), 1), std::max<LONG>(client.Height(), 1),
                                     RGB(255, 255, 255)))
    return;
  {
    // The inner scope ends this DC, and its hold on the buffer, before the buffer is copied to the
    // target.
    CDC dc;
    dc.CreateCompatibleDC(target);
    dc.SelectObject(&buffer);
    dc.SetTextColor(RGB(0, 0, 0));
    dc.SetBkMode(TRANSPARENT);
    dc.SelectObject(g_DefaultFont.GetFont());
    dc.FillSolidRect(client, m_crBk);
    // Tiles the normal bitmap over the whole bar. The width test matters: a step of 0 would loop
    // forever.
    if (const int bw = m_bmpNormal.Width(); bw > 0)
      for (int x = 0; x < client.right; x += bw) dc.DrawBitmap(RECT{x, 0, x + bw, client.Height()}, m_bmpNormal);
    for (std::size_t i = 0; i < m_items.size(); ++i) PaintItem(&dc, m_items[i], int(i));
  }
  target->DrawBitmap(client, buffer);
}

void CToolBarX::PaintItem(CDC* dc, const __TB_X_ITEM& item, int index) {
  const CRect rect(item.rect);
  const int h = m_nBarHeight;
  const CBitmap& state = StateBitmap(index == m_nHotItem, item.bChecked);
  if (!state.IsNull()) {
    // Three slices: 10-pixel caps around pieces of the 80-pixel middle.
    dc->DrawBitmap(RECT{rect.left, 0, rect.left + 10, h}, state, RECT{0, 0, 10, state.Height()});
    // An item from 0 to 110 gets a cap at 0, middle pieces of 80 and 10 pixels, and the right cap
    // at 100. The source strip is read as 100 pixels wide.
    int x = rect.left + 10;
    while (x < rect.right - 10) {
      const int piece = std::min(80, int(rect.right - 10 - x));
      dc->DrawBitmap(RECT{x, 0, x + piece, h}, state, RECT{10, 0, 10 + piece, state.Height()});
      x += piece;
    }
    dc->DrawBitmap(RECT{x, 0, x + 10, h}, state, RECT{90, 0, 100, state.Height()});
  }
  dc->SetTextColor(item.bEnabled ? RGB(0, 0, 0) : RGB(128, 128, 128));
  int iw = 0;
  int ih = 0;
  const bool hasImage = item.nImage >= 0 && m_imageList;
  if (hasImage) m_imageList->GetIconSize(&iw, &ih);
  if (hasImage) {
    // With text shown the icon moves up: at a bar height of 50 a 24-pixel icon starts at 5 and
    // ends at 29, just above the text area at 30. Without text it is centred at 13.
    const int imageY = m_bShowText ? (h - ih - 10) / 3 : (h - ih) / 2;
    const int imageX = rect.left + (rect.Width() - iw) / 2;
    const bool arrow = item.bMenu && !m_bmpArrow.IsNull();
    // Moving the icon 3 pixels left makes its right edge meet the left edge of the 10 x 10 arrow.
    const POINT at{arrow ? imageX - 3 : imageX, imageY};
    if (item.bEnabled)
      m_imageList->Draw(dc, item.nImage, at, ILD_TRANSPARENT);
    else
      __DrawIconGray(dc, m_imageList.get(), item.nImage, at);
    if (arrow)
      dc->DrawBitmap(RECT{imageX + iw - 3, imageY + ih / 2 - 2, imageX + iw + 7, imageY + ih / 2 + 8}, m_bmpArrow);
  }
  if (m_bShowText && !item.strText.isEmpty()) {
    const int tw = dc->GetTextExtent(item.strText).cx;
    // The left edge is already the centred start, so the text is not centred again; only text that
    // passes the item's right edge is cut with an ellipsis.
    const CRect textRect(rect.left + (rect.Width() - tw) / 2, hasImage ? h * 6 / 10 : rect.top, rect.right,
                         rect.bottom);
    dc->DrawText(item.strText, textRect, DT_END_ELLIPSIS | DT_SINGLELINE | DT_VCENTER);
  }
}

bool CToolBarX::__DrawIconGray(CDC* dc, const CImageList* list, int index, POINT point) {
  if (!dc || !list) return false;
  QImage image = list->GetImage(index);
  if (image.isNull()) return false;
  // In this format colours are not multiplied by alpha, so the grey is computed from the true
  // channel values.
  image = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if (qAlpha(line[x]) == 0) continue;
      // Weighted brightness: pure red (255, 0, 0) becomes 30 * 255 / 100 = 76. Alpha is kept, so
      // soft edges stay soft.
      const int g = (30 * qRed(line[x]) + 59 * qGreen(line[x]) + 11 * qBlue(line[x])) / 100;
      line[x] = qRgba(g, g, g, qAlpha(line[x]));
    }
  }
  dc->DrawImage(RECT{point.x, point.y, point.x + image.width(), point.y + image.height()}, image);
  return true;
}
