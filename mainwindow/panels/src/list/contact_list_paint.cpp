// Creation, scroll range, layout, painting and hit-testing of the contact list.
#include <algorithm>

#include <QScrollBar>
#include <QWidget>

#include "homedeck/contact_list_ctrl.h"
#include "list/header_text.h"
#include "port/ui/commctrl.h"
#include "port/ui/gdi.h"
#include "port/ui/image_list.h"
#include "port/ui/scroll_action.h"
#include "port/ui/tooltip.h"
#include "shared/path_util.h"
#include "widgetry/skin_bar.h"

using namespace Qt::StringLiterals;

namespace {

constexpr COLORREF kHeaderHighlight = 0xF9F5E1;
// With red in the lowest byte, the hover gradient is light blue and the selection gradient below
// is pale to strong yellow.
constexpr COLORREF kHoverFrom = 0xFDE6AB;
constexpr COLORREF kHoverTo = 0xFFD174;
constexpr COLORREF kSelectedFrom = 0xCDF5FF;
constexpr COLORREF kSelectedTo = 0x8CDAFE;
// Pixels of this magenta in the arrow bitmap become transparent.
constexpr COLORREF kArrowMask = 0xE400FF;
constexpr int kBlinkSpaces = 17;

int windowClientHeight(CWnd* window) {
  RECT client{};
  window->GetClientRect(&client);
  return client.bottom - client.top;
}

CRect& slotRect(tagListFolder& row, CWnd* window) {
  if (window == row.window1) return row.window1Rect;
  if (window == row.window2) return row.window2Rect;
  // Anything other than the first two windows falls to the third slot, so the caller must pass a
  // window of this row.
  return row.window3Rect;
}

}  // namespace

int CContactListCtrl::clientWidth() const {
  if (!widget()) return 0;
  // isHidden tells whether the bar itself was hidden, so its width still counts while the whole
  // window is not yet shown.
  const int bar = m_bar && !m_bar->isHidden() ? m_bar->width() : 0;
  return std::max(0, widget()->width() - bar);
}

QScrollBar* CContactListCtrl::scrollBar() const { return m_bar; }

int CContactListCtrl::clientHeight() const { return widget() ? widget()->height() : 0; }

int CContactListCtrl::onCreate() {
  m_arrows->Create(12, 12, ILC_COLOR24 | ILC_MASK, 2, 1);
  CBitmap arrows;
  // If the bitmap cannot be loaded, the image list stays empty and creation goes on.
  if (arrows.LoadFromFile(PathUtil::GetSkinDir() + u"Main/Arrows.bmp"_s, std::nullopt))
    m_arrows->Add(&arrows, kArrowMask);

  if (m_toolTip->Create(this, TTS_ALWAYSTIP)) {
    m_toolTip->SetMaxTipWidth(150);
    m_toolTip->Activate(TRUE);
    const CRect empty;
    m_toolTip->AddTool(this, QString(), &empty, kToolId);
  }
  SetTimer(kBlinkTimer, kBlinkPeriod);

  m_bar = widgetry::CreateSkinBar(widget());
  QObject::connect(m_bar, &QAbstractSlider::actionTriggered, m_bar, [this](int action) { onBarAction(action); });
  return 0;
}

// The bar moves by messages, as any scroll bar of the window would; afterwards it shows where
// the content really is.
void CContactListCtrl::onBarAction(int action) {
  // Qt emits actionTriggered before the bar takes its new value, so the slider position set here
  // decides where it ends up.
  if (port::ui::SendScrollAction(*this, *m_bar, action) && m_bar) m_bar->setSliderPosition(m_scrollOffset);
}

// Adds up headers, open items and hosted windows, and never lets the content be shorter than the
// client area. In recent mode the list does not scroll itself: the offset is held at 0 and the bar
// is hidden.
void CContactListCtrl::UpdateScrollRange() {
  int total = m_showHeaders ? int(m_folders.size()) * kHeaderHeight : 0;
  for (const tagListFolder& row : m_folders) {
    if (row.collapsed) continue;
    if (CWnd* window = row.firstWindow())
      total += windowClientHeight(window);
    else
      total += int(row.items.size()) * m_rowHeight;
  }
  const int client = clientHeight();
  m_contentHeight = std::max(total, client);
  if (m_listMode == kRecentMode) {
    m_contentHeight = client;
    m_scrollOffset = 0;
    if (m_bar) m_bar->hide();
    return;
  }
  if (!m_bar) return;
  // Signals are blocked so that fitting the bar does not come back as a scroll.
  const QSignalBlocker block(m_bar);
  const bool shown = widgetry::FitSkinBar(*m_bar, m_contentHeight, client, m_rowHeight);
  if (!shown) m_bar->setValue(0);
  // The bar's value is where the offset is read back from, so code that scrolls must set the bar
  // too, as setScrollPosition does. With content of 1000, a client of 400 and a value of 700, the
  // offset becomes 600.
  m_scrollOffset = shown ? std::clamp(m_bar->value(), 0, m_contentHeight - client) : 0;
}

// Assigns rectangles from top to bottom in content coordinates, without the scroll offset. Items
// of a folded folder keep their old rectangles, so readers must check collapsed first, as HitTest
// does.
void CContactListCtrl::LayoutRows() {
  const int right = clientWidth();
  int y = kFirstRowTop;
  for (tagListFolder& row : m_folders) {
    if (m_showHeaders && row.hasHeader) {
      const int height = row.hostsWindow() ? kWindowHeaderHeight : kHeaderHeight;
      row.headerRect = CRect(m_leftMargin, y, right, y + height);
      y += height;
    } else {
      // An empty rectangle tells HitTest that there is no header to hit.
      row.headerRect = CRect();
    }
    if (row.collapsed) continue;
    if (CWnd* window = row.firstWindow()) {
      const int height = windowClientHeight(window);
      slotRect(row, window) = CRect(0, y, right, y + height);
      y += height;
      continue;
    }
    for (tagListItem& item : row.items) {
      item.rowRect = CRect(m_itemIndent + m_leftMargin, y, right - m_rightMargin + 3, y + m_rowHeight);
      y += m_rowHeight;
    }
  }
  if (m_listMode == kRecentMode) return;
  const auto [folder, item] = m_scrollIntoView;
  // A request for an item that does not exist yet stays pending for a later layout; a met one is
  // cleared so that it scrolls only once.
  if (!IsValidItem(folder, item)) return;
  m_scrollIntoView = {-1, -1};
  // The item goes to the top unless the content ends first: a top of 900 in content of 1000 with a
  // client of 400 gives 600.
  setScrollPosition(std::min<int>(m_folders[folder].items[item].rowRect.top, m_contentHeight - clientHeight()));
}

// Only the lower end is clamped here; UpdateScrollRange applies the upper limit at the next paint.
// Blocked signals keep the bar from reporting this change back.
void CContactListCtrl::setScrollPosition(int position) {
  m_scrollOffset = std::max(0, position);
  if (m_bar) {
    const QSignalBlocker block(m_bar);
    m_bar->setValue(m_scrollOffset);
  }
}

void CContactListCtrl::onPaint(CDC* dc) {
  if (!dc) return;
  // The range comes first because it may show or hide the bar, which changes the width the layout
  // uses, and because the layout needs m_contentHeight to bring an item into view. Both can change
  // the offset used for the viewport below.
  UpdateScrollRange();
  LayoutRows();
  const int width = std::max(1, clientWidth());
  const int height = std::max(1, clientHeight());
  // Only the shown band of the content is drawn, in content coordinates shifted by the scroll.
  auto frame = std::make_unique<CBitmap>();
  frame->CreateCompatibleBitmap(dc, width, height, m_bkColour);
  {
    CDC memory;
    memory.CreateCompatibleDC(dc);
    memory.SelectObject(frame.get());
    memory.SelectObject(m_font.get());
    memory.SetBkMode(TRANSPARENT);
    // Rows are drawn at their content positions and land shifted: with an offset of 100, a row at
    // 130 appears at 30.
    memory.SetViewportOrg(0, -m_scrollOffset);
    for (int r = 0; r < int(m_folders.size()); ++r)
      DrawFolder(m_folders[r], &memory, r == m_pointerFolder ? TRUE : FALSE, r);
    memory.DeleteDC();
  }
  // The blink context still has the old frame selected, so it goes before that bitmap is replaced.
  m_selfPaintDC.reset();
  m_frame = std::move(frame);
  dc->DrawBitmap(CRect(0, 0, width, height), *m_frame);
}

// Gives a context on the last painted frame for blink steps, built on first use and kept until the
// next paint. It has no viewport shift, so callers draw in client coordinates. Before the first
// paint it returns null.
CDC* CContactListCtrl::SelfPaintDC() {
  if (!m_frame || m_frame->IsNull()) return nullptr;
  if (!m_selfPaintDC) {
    m_selfPaintDC = std::make_unique<CDC>();
    m_selfPaintDC->CreateCompatibleDC(nullptr);
    m_selfPaintDC->SelectObject(m_frame.get());
    m_selfPaintDC->SelectObject(m_font.get());
    m_selfPaintDC->SetBkMode(TRANSPARENT);
  }
  return m_selfPaintDC.get();
}

bool CContactListCtrl::bandMeets(int top, int bottom) const {
  // Touching edges do not count: with an offset of 100, a row from 60 to 100 is out and one ending
  // at 101 is in.
  return top < m_scrollOffset + clientHeight() && bottom > m_scrollOffset;
}

void CContactListCtrl::DrawFolder(tagListFolder& row, CDC* dc, BOOL, int folder) {
  if (m_showHeaders && row.hasHeader && bandMeets(row.headerRect.top, row.headerRect.bottom))
    DrawFolderHeader(row, dc, folder, FALSE);
  CWnd* const slots[] = {row.window1, row.window2, row.window3};
  if (row.collapsed) {
    for (CWnd* window : slots)
      if (window && window->GetSafeHwnd()) window->ShowWindow(SW_HIDE);
    return;
  }
  if (CWnd* window = row.firstWindow()) {
    if (!window->GetSafeHwnd()) return;
    CRect target = slotRect(row, window);
    // A hosted window is placed in client coordinates, so the scroll is taken off. It is moved
    // only when its place differs, and shown without being activated.
    target.OffsetRect(0, -m_scrollOffset);
    CRect current;
    window->GetWindowRect(&current);
    ScreenToClient(&current);
    if (current != target) window->MoveWindow(target);
    if (!window->IsWindowVisible()) window->ShowWindow(SW_SHOWNA);
    return;
  }
  const bool hoveredRow = IsValidFolder(m_hoverFolder) && m_folders[m_hoverFolder].folderId == row.folderId;
  for (int i = 0; i < int(row.items.size()); ++i) {
    tagListItem& item = row.items[i];
    const CRect& r = item.rowRect;
    CRect highlight(1, r.top, r.right - 2, r.bottom - 2);
    if (m_headMode == 2) {
      highlight.top -= 3;
      highlight.bottom = r.bottom - 4;
    }
    const CBrush white(RGB(255, 255, 255));
    if (hoveredRow && m_hoverItem == i) {
      dc->FillGradient(highlight, kHoverFrom, kHoverTo, true);
      dc->FrameRect(highlight, &white);
    }
    // Drawn after the hover gradient, so a row both hovered and selected looks selected.
    if (std::find(m_selection.begin(), m_selection.end(), std::pair{folder, i}) != m_selection.end()) {
      dc->FillGradient(highlight, kSelectedFrom, kSelectedTo, true);
      dc->FrameRect(highlight, &white);
    }
    bool visible = bandMeets(r.top, r.bottom);
    // In recent mode the list itself does not scroll, so whether a row shows depends on the
    // parent's client area. The offset is 0 there, so row rectangles can be converted as client
    // coordinates.
    if (m_listMode == kRecentMode && GetParent()) {
      CRect inParent = r;
      ClientToScreen(&inParent);
      GetParent()->ScreenToClient(&inParent);
      RECT parentClient{};
      GetParent()->GetClientRect(&parentClient);
      visible = inParent.top < parentClient.bottom && inParent.bottom > 0;
    }
    if (visible) DrawItem(item, dc, FALSE);
  }
}

void CContactListCtrl::DrawFolderHeader(tagListFolder& row, CDC* dc, int folder, BOOL selfPaint) {
  if (!dc) return;
  const QString text = homedeck::list::FolderHeaderText(row, m_listMode);
  const CSize arrow = m_arrows->GetImageSize();
  CRect textRect(row.headerRect.left + m_leftMargin + arrow.cx, row.headerRect.top, row.headerRect.right - 10,
                 row.headerRect.bottom - 6);
  const UINT format = DT_SINGLELINE | DT_NOPREFIX;
  dc->SetTextColor(m_textColour);
  const bool blinking = row.collapsed && row.flashMark;
  if (selfPaint) {
    textRect.OffsetRect(0, -m_scrollOffset);
    textRect.top += 3;
    dc->FillSolidRect(textRect, kHeaderHighlight);
    // Each step swaps the text with blanks: toggle 0 draws the text and leaves 1, and 1 draws
    // blanks and leaves 0. A toggle of 1 therefore means that the text is showing.
    const bool showText = row.blinkToggle == 0;
    dc->DrawText(showText ? text : QString(kBlinkSpaces, u' '), textRect, format);
    row.blinkToggle = showText ? 1 : 0;
    if (widget()) InvalidateRect(&textRect, FALSE);
    return;
  }
  textRect.top += 3;
  const bool hovered = folder == m_hoverFolder && m_hoverItem == -1;
  if (hovered || blinking)
    dc->FillSolidRect(CRect(1, row.headerRect.top, clientWidth() - 2, row.headerRect.bottom - 6), kHeaderHighlight);
  m_arrows->Draw(dc, row.collapsed ? 1 : 0,
                 POINT{m_leftMargin + row.headerRect.left, row.headerRect.top + 2 + (16 - arrow.cy) / 2});
  // A blinking header shows what its last blink step showed.
  if (!blinking || row.blinkToggle == 1) dc->DrawText(text, textRect, format);
}

// The item comes before the folder here, the reverse of IsValidItem. Item -1 means the folder's
// header.
void CContactListCtrl::InvalidateItem(int item, int folder, BOOL erase) {
  if ((item == -1 && folder == -1) || !IsValidFolder(folder) || !widget()) return;
  const tagListFolder& row = m_folders[folder];
  CRect area;
  if (item == -1) {
    if (row.collapsed && row.flashMark) return;  // its blink step repaints it
    area = row.headerRect;
  } else {
    if (!IsValidItem(folder, item)) return;
    area = row.items[item].rowRect;
  }
  area.OffsetRect(0, -m_scrollOffset);
  // The highlight reaches left of the item's own rectangle, so the area starts at the window's
  // edge.
  area.left = 0;
  area.top -= 2;
  InvalidateRect(&area, erase);
}

void CContactListCtrl::HitTest(POINT point, int& folder, int& item, bool& onHead) const {
  folder = item = -1;
  onHead = false;
  // The point is moved into content coordinates and 4 pixels down: y 30 with an offset of 100
  // becomes 134, so a row starting at 130 is hit from y 26 on.
  const POINT p{point.x, point.y + 4 + m_scrollOffset};
  for (int r = 0; r < int(m_folders.size()); ++r) {
    const tagListFolder& row = m_folders[r];
    CRect header = row.headerRect;
    if (!header.IsRectEmpty()) {
      header.left -= 6;
      if (header.PtInRect(p)) {
        folder = r;
        return;
      }
    }
    if (row.collapsed || row.hostsWindow()) continue;
    for (int i = 0; i < int(row.items.size()); ++i) {
      const CRect& rect = row.items[i].rowRect;
      if (!rect.PtInRect(p)) continue;
      folder = r;
      item = i;
      onHead = p.x >= rect.left + 2 && p.x < rect.left + 42;
      return;
    }
  }
}

// Advances the blinking by one step in the kept frame, without a full repaint. Open folders blink
// their items and folded ones their header; rows outside the shown band are skipped and keep their
// phase.
void CContactListCtrl::redrawFlashing() {
  CDC* dc = SelfPaintDC();
  if (!dc) return;
  for (int r = 0; r < int(m_folders.size()); ++r) {
    tagListFolder& row = m_folders[r];
    for (tagListItem& item : row.items)
      if (item.flashFlag && !row.collapsed && bandMeets(item.rowRect.top, item.rowRect.bottom))
        DrawItem(item, dc, TRUE);
    if (row.flashMark && row.collapsed && bandMeets(row.headerRect.top, row.headerRect.bottom))
      DrawFolderHeader(row, dc, r, TRUE);
  }
}
