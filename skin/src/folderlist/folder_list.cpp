/*
 * Paints an owner-drawn button as a list of folders with selectable items. The items are owned by
 * one flat vector in order of adding, and the folders hold plain pointers into it, so an item
 * index counts across folders. DrawItem stores the rectangle of an item as it paints it, and hover
 * and click handling test the mouse against those stored rectangles. A timer, restarted by mouse
 * moves, ends the hover once the cursor has left the window.
 */
#include "lookkit/folder_list.h"

#include <QImage>

#include "lookkit/drawing.h"

using namespace Qt::StringLiterals;

namespace {

constexpr UINT_PTR kHoverTimer = 1;

std::unique_ptr<CFont> SongFont(int height, LONG weight) {
  auto font = std::make_unique<CFont>();
  font->CreateFont(height, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"宋体"_s);
  return font;
}

}  // namespace

CFolderList::CFolderList() = default;

// The window has to go while this class's members still exist, because messages sent during
// destruction still reach WindowProc.
CFolderList::~CFolderList() {
  if (m_hWnd) DestroyWindow();
}

BOOL CFolderList::Create(const QString& text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  // The button type is a number in the low style bits, not a set of flags, so the caller's type is
  // cleared before BS_OWNERDRAW goes in.
  if (!CButton::Create(text, (style & ~BS_TYPEMASK) | BS_OWNERDRAW, rect, parent, id)) return FALSE;
  // The text height comes from the control's font, measured once.
  QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
  CDC dc(&scratch);
  dc.SelectObject(GetFont() ? GetFont() : g_DefaultFont.GetFont());
  m_textHeight = dc.GetTextExtent(u"Hello"_s).cy;
  SetTimer(kHoverTimer, 10);
  return TRUE;
}

int CFolderList::AddFolder(const QString& name, FOLDER_STATE state) {
  auto folder = std::make_unique<tagFolder>();
  folder->strName = name;
  folder->state = state;
  m_folders.push_back(std::move(folder));
  return int(m_folders.size()) - 1;
}

int CFolderList::AddItem(const QString& name, int folder, const QString& icon) {
  if (folder < 0 || folder >= int(m_folders.size())) return -1;
  auto item = std::make_unique<tagItem>();
  item->strName = name;
  item->strIcon = icon;
  // The plain pointer is taken before the move below empties `item`. It stays valid when m_items
  // grows, since only the owning pointers are moved.
  m_folders[folder]->items.push_back(item.get());
  m_items.push_back(std::move(item));
  if (m_hWnd) Invalidate(TRUE);
  return int(m_items.size()) - 1;
}

// Also the range check for the other methods: m_current is -1 when nothing is selected, which
// gives null here.
const tagItem* CFolderList::GetItem(int index) const {
  return index >= 0 && index < GetItemCount() ? m_items[index].get() : nullptr;
}

DWORD CFolderList::GetItemData(int index) const { return GetItem(index) ? m_items[index]->dwData : 0; }

void CFolderList::SetItemData(int index, DWORD data) {
  if (GetItem(index)) m_items[index]->dwData = data;
}

void CFolderList::SetCurSel(int index) {
  if (GetItem(m_current)) m_items[m_current]->bSelected = false;
  if (!GetItem(index)) return;
  m_items[index]->bSelected = true;
  m_current = index;
  Invalidate(TRUE);
}

// The folders go first because they point at the items. Dropping the font makes the next DrawItem
// create the default one of height 12.
void CFolderList::ClearAll() {
  m_folders.clear();
  m_items.clear();
  m_current = -1;
  m_font.reset();
}

// A `selection2` of 0 counts as not given, so black passed there falls back to `selection`.
void CFolderList::SetCorlor(COLORREF background, COLORREF selection, COLORREF text, COLORREF selection2) {
  m_bkColour = background;
  m_selectionColour = selection2 ? selection2 : selection;
  m_textColour = text;
}

void CFolderList::SetTextFont(DWORD weight, int height) { m_font = SongFont(height, LONG(weight)); }

int CFolderList::GlobalIndex(const tagItem* wanted) const {
  for (int i = 0; i < GetItemCount(); ++i)
    if (m_items[i].get() == wanted) return i;
  return -1;
}

void CFolderList::DrawItem(DRAWITEMSTRUCT* drawItem) {
  CDC* dc = drawItem->hDC;
  CRect client;
  GetClientRect(&client);
  // The whole client area is filled on each paint, as WM_ERASEBKGND erases nothing.
  dc->FillSolidRect(client, m_bkColour);
  if (!m_font) m_font = SongFont(12, FW_NORMAL);
  CFont* previous = dc->SelectObject(m_font.get());
  dc->SetBkMode(TRANSPARENT);
  int y = 0;
  for (const auto& folder : m_folders) {
    folder->rect = RECT{client.left + 1, y, client.right - 1, y + m_itemHeight};
    const bool open = folder->state == 0;
    const int count = int(folder->items.size());
    // An open folder takes its own row, its item rows and a gap of 10: with rows of 20 and three
    // items, 20 + 60 + 10 = 90. A closed or empty one takes 20.
    y += m_itemHeight + (open && count ? count * m_itemHeight + 10 : 0);
    if (!open) continue;
    // Items are placed from the top of the control.
    for (int i = 0; i < count; ++i) {
      tagItem& entry = *folder->items[i];
      entry.rect = RECT{client.left + 2, i * m_itemHeight, client.right - 4, (i + 1) * m_itemHeight};
      COLORREF text = entry.bHover ? m_hoverTextColour : m_textColour;
      if (entry.bSelected) {
        dc->FillSolidRect(entry.rect, m_selectionColour);
        text = m_selectedTextColour;
      }
      if (!entry.strIcon.isEmpty()) {
        if (HICON icon = LoadIconFromFile(entry.strIcon)) {
          dc->DrawIcon(entry.rect.left, entry.rect.top, icon);
          // The icon is loaded anew for each paint, so it must be destroyed here or handles would
          // pile up.
          DestroyIcon(icon);
        }
      }
      dc->SetTextColor(text);
      // Centres the text in its row: a row of 20 and a text height of 12 put it 4 down.
      dc->TextOut(m_textOffset.x + entry.rect.left + 22,
                  m_textOffset.y + entry.rect.top + (m_itemHeight - m_textHeight) / 2, entry.strName);
    }
  }
  // Takes m_font out of the device context again, since SetTextFont or ClearAll may delete it
  // later.
  if (previous) dc->SelectObject(previous);
}

void CFolderList::UpdateHover(POINT point) {
  for (const auto& folder : m_folders) {
    if (folder->state != 0) continue;
    for (tagItem* entry : folder->items) entry->bHover = CRect(entry->rect).PtInRect(point);
  }
  Invalidate(TRUE);
}

LRESULT CFolderList::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      return FALSE;
    case WM_MOUSEMOVE:
      UpdateHover(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      SetTimer(kHoverTimer, 10);
      break;
    case WM_TIMER:
      if (wParam == kHoverTimer) {
        POINT cursor;
        CRect window;
        GetWindowRect(&window);
        // Both values are still in screen coordinates here; UpdateHover wants client ones, hence
        // the conversion after the test.
        if (GetCursorPos(&cursor) && !window.PtInRect(cursor)) {
          ScreenToClient(&cursor);
          UpdateHover(cursor);
          KillTimer(kHoverTimer);
        }
      }
      break;
    case WM_LBUTTONDOWN: {
      const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      tagItem* hit = nullptr;
      for (const auto& folder : m_folders) {
        if (folder->state != 0) continue;
        for (tagItem* entry : folder->items) {
          // The first item under the point wins and keeps its hover; the others in open folders
          // lose theirs.
          if (!hit && CRect(entry->rect).PtInRect(point))
            hit = entry;
          else
            entry->bHover = false;
        }
      }
      if (hit) {
        // The old selection is cleared before the new one is set, so clicking the selected item
        // again leaves it selected.
        if (GetItem(m_current)) m_items[m_current]->bSelected = false;
        hit->bSelected = true;
        m_current = GlobalIndex(hit);
      }
      Invalidate(TRUE);
      break;
    }
    default:
      break;
  }
  return CButton::WindowProc(message, wParam, lParam);
}
