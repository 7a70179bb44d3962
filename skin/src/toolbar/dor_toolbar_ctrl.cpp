// Creation, the button list and the toolbar's settings; button sizes, the layout with
// overflow into the extend button, and the tooltips; mouse input, notifications to the parent,
// checking, the extend menu and blinking.
#include "lookkit/dor_toolbar_ctrl.h"

#include <algorithm>

#include <QImage>

#include "lookkit/dib.h"
#include "lookkit/drawing.h"
#include "port/ui/gdi.h"
#include "port/ui/image_list.h"
#include "port/ui/menu.h"
#include "port/ui/tooltip.h"
#include "toolbar/dor_toolbar_paint.h"
#include "toolbar/dor_toolbar_pictures.h"

using namespace Qt::StringLiterals;

// If the handle has no CWnd, nothing is measured and the rectangle keeps its default-constructed
// values.
CClientRect::CClientRect(HWND window) {
  if (CWnd* wnd = CWnd::FromHandle(window)) wnd->GetClientRect(this);
}

CClientRect::CClientRect(const CWnd* window) {
  if (window) window->GetClientRect(this);
}

CClientRect& CClientRect::operator=(const CClientRect& other) {
  SetRect(other.left, other.top, other.right, other.bottom);
  return *this;
}

namespace {

tagDORButtonInfo NewButton() {
  tagDORButtonInfo button;
  // The fourth colour is the grey one. InsertButton overwrites just the first three with the
  // caller's colour, so the grey stays until SetButtonTextColor is called with mask bit 3.
  button.crText = {GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_BTNTEXT),
                   GetSysColor(COLOR_GRAYTEXT)};
  return button;
}

}  // namespace

CDORToolBarCtrl::CDORToolBarCtrl() {
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
  const COLORREF dark = GetSysColor(COLOR_BTNSHADOW);
  // The order matters, because the setters write by position: SetButtonColor, for one, maps mask
  // bit n to entry n + 1.
  m_colours = {face, face, face, face, light, light, light, dark, dark, dark, light, dark, dark, light, dark};
  auto extend = std::make_unique<tagDORButtonInfo>(NewButton());
  // -1 is also the hit code HitButtonTest gives for the first extend entry, and the index
  // ClickButton answers by opening the menu.
  extend->nIndex = -1;
  extend->nImage = 0;
  m_extendList.push_back(std::move(extend));
}

CDORToolBarCtrl::~CDORToolBarCtrl() {
  // The window goes while this class's part of the object still exists, so WM_DESTROY can reach
  // the WindowProc below and run OnDestroy.
  if (m_hWnd) DestroyWindow();
}

BOOL CDORToolBarCtrl::CreateEx(CWnd* parent, DWORD toolbarStyle, DWORD windowStyle, const RECT& rect, UINT id) {
  // Stored before the window exists, so that a message arriving during creation already finds the
  // style the layout depends on.
  m_dwStyle = toolbarStyle;
  return CWnd::CreateEx(0, u"Velmora_ToolBar"_s, {}, windowStyle | WS_CHILD, rect, parent, id);
}

BOOL CDORToolBarCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  // Here one value serves as both toolbar style and window style, so the two sets of bits travel
  // together; CreateEx takes them apart.
  m_dwStyle = style;
  return CWnd::CreateEx(0, u"Velmora_ToolBar"_s, {}, style | WS_CHILD, rect, parent, id);
}

int CDORToolBarCtrl::OnCreate() { return 0; }

void CDORToolBarCtrl::OnDestroy() {
  m_ownedExtendList.reset();
  // With m_bOwnsExtendList set, the pointer refers to the list freed just above and has to be
  // cleared. A list handed in through SetExtendImageList belongs to the caller, and its pointer is
  // kept.
  if (m_extendImageList && m_bOwnsExtendList) m_extendImageList = nullptr;
  if (m_toolTip) m_toolTip->DestroyWindow();
}

void CDORToolBarCtrl::OnSize(UINT, int, int) { CalcButtonRect(); }

LRESULT CDORToolBarCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Decoded for each message but meaningful for the mouse ones alone. The macros keep the sign, so
  // a position left of or above the client area comes out negative.
  const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  switch (message) {
    case WM_CREATE: {
      const LRESULT base = CWnd::WindowProc(message, wParam, lParam);
      // A result of -1 makes window creation fail, so the base class's refusal has to be passed
      // on.
      return base == -1 ? -1 : OnCreate();
    }
    case WM_ERASEBKGND:
      return OnEraseBkgnd(reinterpret_cast<CDC*>(wParam));
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_DESTROY:
      CWnd::WindowProc(message, wParam, lParam);
      OnDestroy();
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(UINT(wParam), point);
      return 0;
    case WM_LBUTTONDOWN:
      OnLButtonDown(UINT(wParam), point);
      return 0;
    case WM_LBUTTONUP:
      OnLButtonUp(UINT(wParam), point);
      return 0;
    case WM_RBUTTONDOWN:
      OnRButtonDown(UINT(wParam), point);
      return 0;
    case WM_SIZE:
      CWnd::WindowProc(message, wParam, lParam);
      OnSize(UINT(wParam), LOWORD(DWORD(lParam)), HIWORD(DWORD(lParam)));
      return 0;
    case WM_TIMER:
      OnTimer(wParam);
      return 0;
    case WM_DOR_TRANSPARENT:
      return OnTransparent(wParam, lParam);
    case WM_MOUSELEAVE:
      return OnMouseLeave(wParam, lParam);
    case WM_MOUSEHOVER:
      return OnMouseHover(wParam, lParam);
    case WM_COMMAND:
      // Commands of the extend menu go on to the owner, as a control bar passes them.
      if (CWnd* parent = GetParent()) return parent->SendMessage(message, wParam, lParam);
      return 0;
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}

BOOL CDORToolBarCtrl::PreTranslateMessage(MSG* msg) {
  // The tooltip control sees no mouse messages of its own for this window; without the relay its
  // delay would never start.
  if (m_toolTip) m_toolTip->RelayEvent(msg);
  return CWnd::PreTranslateMessage(msg);
}

// --- Buttons ---------------------------------------------------------------------------

void CDORToolBarCtrl::Renumber() {
  // nIndex has to equal the position in m_buttons, because CommandToIndex, HitButtonTest and
  // GetSelectedButton return it. Insertion and erasure therefore end with this call, before the
  // layout.
  for (std::size_t i = 0; i < m_buttons.size(); ++i) m_buttons[i]->nIndex = int(i);
}

int CDORToolBarCtrl::InsertButton(int position, const QString& text, int image, int command, DWORD flags,
                                  COLORREF textColour) {
  auto button = std::make_unique<tagDORButtonInfo>(NewButton());
  button->strText = text;
  button->nStringIndex = AddStrings(text);
  button->nImage = image;
  button->nCommand = command;
  button->dwFlags = flags;
  button->crText[0] = button->crText[1] = button->crText[2] = textColour;
  // An out-of-range position is pulled to the nearest end: with three buttons, 10 becomes 3 and -5
  // becomes 0. The return value is the position really used.
  position = std::clamp(position, 0, int(m_buttons.size()));
  m_buttons.insert(m_buttons.begin() + position, std::move(button));
  Renumber();
  CalcButtonRect();
  return position;
}

int CDORToolBarCtrl::AddButton(const QString& text, int image, int command, DWORD flags, COLORREF textColour) {
  return InsertButton(int(m_buttons.size()), text, image, command, flags, textColour);
}

BOOL CDORToolBarCtrl::AddButtons(int count, const tagDORTBBUTTON* buttons) {
  if (!buttons) return 0;
  for (int i = 0; i < count; ++i) {
    auto button = std::make_unique<tagDORButtonInfo>(NewButton());
    button->nCommand = buttons[i].idCommand;
    button->nImage = buttons[i].iBitmap;
    // The string index refers to text added separately through AddStrings. An index outside the
    // table is tolerated: the button is then measured without text.
    button->nStringIndex = buttons[i].iString;
    button->dwFlags = buttons[i].fsStyle;
    button->dwData = buttons[i].dwData;
    m_buttons.push_back(std::move(button));
  }
  Renumber();
  CalcButtonRect();
  return 1;
}

int CDORToolBarCtrl::AddStrings(const QString& text) {
  m_strings.append(text);
  // The index stays good because strings are not removed one by one: DeleteButton leaves its text
  // in the table, so the indexes held by other buttons do not shift.
  return int(m_strings.size()) - 1;
}

BOOL CDORToolBarCtrl::DeleteButton(int index) {
  if (!ValidIndex(index)) return 0;
  m_buttons.erase(m_buttons.begin() + index);
  Renumber();
  CalcButtonRect();
  return 1;
}

void CDORToolBarCtrl::DeleteAllButton() {
  if (m_toolTip)
    for (std::size_t i = 0; i < m_buttons.size(); ++i) m_toolTip->DelTool(this, i + 1);
  m_buttons.clear();
}

// Buttons keep their nStringIndex, which is why the readers check it against the table size.
// Strings added afterwards count from 0 again and are picked up by buttons still holding those
// indexes.
void CDORToolBarCtrl::DeleteAllString() { m_strings.clear(); }

int CDORToolBarCtrl::GetButtonCount() { return int(m_buttons.size()); }

tagDORButtonInfo* CDORToolBarCtrl::GetButton(int index) {
  // The vector holds owning pointers, so a button keeps its address while others are inserted or
  // erased. The returned pointer is valid until that button itself is deleted.
  return ValidIndex(index) ? m_buttons[std::size_t(index)].get() : nullptr;
}

int CDORToolBarCtrl::CommandToIndex(int command) {
  for (const auto& button : m_buttons)
    if (button->nCommand == command) return button->nIndex;
  return -1;
}

int CDORToolBarCtrl::CommandToVisiableIndex(int command) {
  int visible = 0;
  for (const auto& button : m_buttons) {
    // The match is tested before visibility, so a hidden button yields the place it would take.
    // With A, hidden B and C, both B and C give 1.
    if (button->nCommand == command) return visible;
    if (!IsButtonHided(button.get())) ++visible;
  }
  return -1;
}

BOOL CDORToolBarCtrl::GetButtonText(int index, QString& text) {
  text.clear();
  const tagDORButtonInfo* button = GetButton(index);
  if (!button || button->nStringIndex < 0 || button->nStringIndex >= m_strings.size()) return 0;
  text = m_strings[button->nStringIndex];
  return 1;
}

BOOL CDORToolBarCtrl::SetButtonText(int index, const QString& text) {
  tagDORButtonInfo* button = GetButton(index);
  if (!button) return 0;
  if (button->nStringIndex >= 0 && button->nStringIndex < m_strings.size())
    m_strings[button->nStringIndex] = text;
  else
    button->nStringIndex = AddStrings(text);
  CalcButtonRect();
  return 1;
}

void CDORToolBarCtrl::SetButtonTip(int index, const QString& text) {
  if (tagDORButtonInfo* button = GetButton(index)) button->strTip = text;
  UpdateToolTip();
}

DWORD_PTR CDORToolBarCtrl::GetButtonData(int index) {
  const tagDORButtonInfo* button = GetButton(index);
  return button ? button->dwData : 0;
}

BOOL CDORToolBarCtrl::SetButtonData(int index, DWORD_PTR data) {
  tagDORButtonInfo* button = GetButton(index);
  if (!button) return 0;
  button->dwData = data;
  return 1;
}

DWORD CDORToolBarCtrl::GetButtonStyle(int index) {
  const tagDORButtonInfo* button = GetButton(index);
  return button ? button->dwFlags : 0;
}

BOOL CDORToolBarCtrl::SetButtonStyle(int index, DWORD flags) {
  tagDORButtonInfo* button = GetButton(index);
  if (!button) return 0;
  // The whole flag word is replaced, including DTBB_OVERFLOWED, which the layout maintains. A
  // change leads to a repaint but not to a new layout; HideButton, which moves the following
  // buttons, calls CalcButtonRect itself.
  const bool changed = button->dwFlags != flags;
  button->dwFlags = flags;
  if (changed && m_hWnd) Invalidate(TRUE);
  return 1;
}

void CDORToolBarCtrl::EnableButton(int index, BOOL enable) {
  const DWORD flags = GetButtonStyle(index);
  // Starts from the current flags so that the other bits survive. For an invalid index the flags
  // read as 0 and SetButtonStyle then does nothing.
  SetButtonStyle(index, enable ? (flags & ~DTBB_DISABLED) : (flags | DTBB_DISABLED));
}

void CDORToolBarCtrl::HideButton(int index, BOOL hide) {
  tagDORButtonInfo* button = GetButton(index);
  if (!button) return;
  if (hide)
    button->dwFlags |= DTBB_HIDDEN;
  else
    button->dwFlags &= ~DTBB_HIDDEN;
  CalcButtonRect();
  if (m_hWnd) Invalidate(TRUE);
}

BOOL CDORToolBarCtrl::IsButtonHided(const tagDORButtonInfo* button) {
  // A button pushed out by the layout counts as hidden too, which keeps it out of hit testing and
  // tooltips. For the extend button the same bit means that it is not needed. Null counts as not
  // hidden.
  return button && (button->dwFlags & (DTBB_HIDDEN | DTBB_OVERFLOWED)) ? 1 : 0;
}

BOOL CDORToolBarCtrl::IsButtonHided(int index) { return IsButtonHided(GetButton(index)); }

BOOL CDORToolBarCtrl::IsButtonPressed(int index) { return (GetButtonStyle(index) & DTBB_PRESSED) ? 1 : 0; }

BOOL CDORToolBarCtrl::IsButtonChecked(int index) { return (GetButtonStyle(index) & DTBB_CHECKED) ? 1 : 0; }

void CDORToolBarCtrl::SetButtonImageIndex(int index, int image) {
  tagDORButtonInfo* button = GetButton(index);
  if (!button) return;
  button->nImage = image;
  RepaintButton(button);
}

BOOL CDORToolBarCtrl::GetButtonRect(int index, RECT* rect) {
  if (!rect) return 0;
  const tagDORButtonInfo* button = GetButton(index);
  *rect = button ? button->rect : RECT{};
  return button ? 1 : 0;
}

BOOL CDORToolBarCtrl::SetButtonRect(int index, const RECT& rect, BOOL redraw) {
  tagDORButtonInfo* button = GetButton(index);
  if (!button) return 0;
  // This lasts until the next CalcButtonRect, which places the button again unless it is flagged
  // DTBB_HIDDEN or DTBB_EXCLUDED.
  button->rect = rect;
  if (redraw && m_hWnd) {
    UpdateToolTip();
    Invalidate(TRUE);
  }
  return 1;
}

namespace {

// Index -1 means every button, a valid index that button, anything else the first button.
template <typename Apply>
void ForButtonsByRule(std::vector<std::unique_ptr<tagDORButtonInfo>>& buttons, int index, Apply apply) {
  if (index == -1) {
    for (auto& button : buttons) apply(*button);
  } else if (index >= 0 && index < int(buttons.size())) {
    apply(*buttons[std::size_t(index)]);
  } else if (!buttons.empty()) {
    apply(*buttons.front());
  }
}

}  // namespace

void CDORToolBarCtrl::SetButtonWidth(int width, int index) {
  ForButtonsByRule(m_buttons, index, [width](tagDORButtonInfo& b) {
    // An automatic width is left alone, since CalcButtonSize would overwrite it in the layout that
    // follows.
    if (!(b.dwFlags & DTBB_AUTOWIDTH)) b.nWidth = width;
  });
  CalcButtonRect();
}

void CDORToolBarCtrl::SetButtonHeight(int height, int index) {
  ForButtonsByRule(m_buttons, index, [height](tagDORButtonInfo& b) {
    if (!(b.dwFlags & DTBB_AUTOHEIGHT)) b.nHeight = height;
  });
  CalcButtonRect();
}

void CDORToolBarCtrl::SetButtonTextColor(COLORREF colour, int index, DWORD mask) {
  ForButtonsByRule(m_buttons, index, [colour, mask](tagDORButtonInfo& b) {
    // Bit i of the mask selects text colour i: mask 0x5 changes entries 0 and 2. Nothing is
    // repainted here.
    for (int i = 0; i < 4; ++i)
      if (mask & (1u << i)) b.crText[std::size_t(i)] = colour;
  });
}

// --- Look ------------------------------------------------------------------------------

void CDORToolBarCtrl::SetStyle(DWORD style, BOOL redraw) {
  m_dwStyle = style;
  if (redraw && m_hWnd) {
    CalcButtonRect();
    Invalidate(TRUE);
  }
}

DWORD CDORToolBarCtrl::GetStyle() { return m_dwStyle; }

void CDORToolBarCtrl::SetImageList(CImageList* list, DWORD mask) {
  // Just the pointer is stored, so the list has to outlive its use by the toolbar. One list can
  // serve several states, for example mask 0x3 for entries 0 and 1.
  for (int i = 0; i < 4; ++i)
    if (mask & (1u << i)) m_imageLists[std::size_t(i)] = list;
  if (m_hWnd) CalcButtonRect();
}

CImageList* CDORToolBarCtrl::SelectImageList(const tagDORButtonInfo* button, BOOL force) {
  if (!button) return nullptr;
  const DWORD f = button->dwFlags;
  // The states are tried from strongest to weakest, and a missing list falls through to the next
  // test. A button both pressed and hot, with no list in entry 2, gets entry 1, and failing that
  // entry 0, which may be null. With force set, the pressed and hot flags are not consulted.
  if ((f & DTBB_DISABLED) && m_imageLists[3]) return m_imageLists[3];
  if ((force || (f & DTBB_PRESSED)) && m_imageLists[2]) return m_imageLists[2];
  if ((force || (f & DTBB_HOT)) && m_imageLists[1]) return m_imageLists[1];
  return m_imageLists[0];
}

void CDORToolBarCtrl::SetSkinDib(CDib* dib, DWORD mask) {
  for (int i = 0; i < 6; ++i)
    if (mask & (1u << i)) m_skins[std::size_t(i)] = dib;
}

void CDORToolBarCtrl::SetButtonColor(COLORREF colour, DWORD mask) {
  for (int bit = 0; bit < 11; ++bit)
    if (mask & (1u << bit)) m_colours[std::size_t(bit) + 1] = colour;
}

void CDORToolBarCtrl::SetBackColor(COLORREF colour) {
  m_backMode = BackMode::Colour;
  m_colours[kBack] = colour;
}

BOOL CDORToolBarCtrl::SetBackImage(const QString& path) {
  m_backMode = BackMode::Bitmap;
  // The previous picture is released before the load, so a failed load does not bring it back.
  m_backBitmap = std::make_unique<CBitmap>();
  return m_backBitmap->LoadFromFile(path, std::nullopt);
}

void CDORToolBarCtrl::SetRoundBorderColor(COLORREF colour) { m_colours[kRoundBorder] = colour; }

void CDORToolBarCtrl::SetClientEdgeColor(COLORREF light, COLORREF dark) {
  m_colours[kEdgeLight] = light;
  m_colours[kEdgeDark] = dark;
}

void CDORToolBarCtrl::SetButtonInterval(int value, BOOL horizontal) {
  (horizontal ? m_nIntervalX : m_nIntervalY) = value;
}

void CDORToolBarCtrl::SetStartMargin(int value, BOOL vertical) {
  (vertical ? m_nMarginY : m_nMarginX) = value;
  if (m_hWnd) CalcButtonRect();
}

void CDORToolBarCtrl::SetDropIconPath(const QString& path, SIZE size) {
  m_strDropIconPath = path;
  m_dropIconSize = size;
}

void CDORToolBarCtrl::SetReStretchPos(int first, int last) {
  // A negative or empty range is ignored and the previous one stays in force.
  if (first >= 0 && first < last) {
    m_nReStretchFirst = first;
    m_nReStretchLast = last;
  }
}

void CDORToolBarCtrl::EnableDrawAlpha(int value) {
  m_nDrawAlpha = value;
  if (m_hWnd) Invalidate(TRUE);
}

void CDORToolBarCtrl::SetParentWnd(HWND notifyWindow) { m_notifyWindow = notifyWindow; }

// --- Per-state icon and resource-id lists ------------------------------------------------

namespace {

// The per-state lists are indexed by state - 1, so each access has to pass this test first.
bool ValidState(int state) { return state >= BRD_NORMAL && state <= BRD_DISABLED; }

}  // namespace

void CDORToolBarCtrl::SetBtnIconList(int count, const HICON* icons, int state) {
  if (count <= 0 || !icons || !ValidState(state)) return;
  m_iconLists[std::size_t(state - 1)].assign(icons, icons + count);
}

const std::vector<HICON>* CDORToolBarCtrl::GetBtnIconList(int state) {
  return ValidState(state) ? &m_iconLists[std::size_t(state - 1)] : nullptr;
}

void CDORToolBarCtrl::SetBtnIcon(int index, HICON icon, int state) {
  if (!ValidState(state)) return;
  auto& list = m_iconLists[std::size_t(state - 1)];
  // Replaces an existing entry and cannot lengthen the list; SetBtnIconList sets the length. The
  // handle that was there is not destroyed.
  if (index >= 0 && index < int(list.size())) list[std::size_t(index)] = icon;
}

HICON CDORToolBarCtrl::GetBtnIcon(int index, int state) {
  if (!ValidState(state)) return nullptr;
  const auto& list = m_iconLists[std::size_t(state - 1)];
  return index >= 0 && index < int(list.size()) ? list[std::size_t(index)] : nullptr;
}

void CDORToolBarCtrl::DetroyBtnIconList() {
  for (auto& list : m_iconLists) {
    // This destroys the handles the caller supplied, so they must not be in use elsewhere, and
    // each may stand in the lists just once. The destructor does not call this.
    for (HICON icon : list) DestroyIcon(icon);
    list.clear();
  }
}

void CDORToolBarCtrl::SetBtnResID(int count, const WORD* ids, int state) {
  if (count <= 0 || !ids || !ValidState(state)) return;
  m_resIdLists[std::size_t(state - 1)].assign(ids, ids + count);
}

const std::vector<WORD>* CDORToolBarCtrl::GetBtnResID(int state) {
  return ValidState(state) ? &m_resIdLists[std::size_t(state - 1)] : nullptr;
}

BOOL CDORToolBarCtrl::OnEraseBkgnd(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  // The whole toolbar is painted during the erase, not just its background. That is why repaint
  // requests pass TRUE: without an erase this step would be skipped. Returning 1 tells the system
  // that the background is done.
  PaintAll(dc, client);
  return 1;
}

LRESULT CDORToolBarCtrl::OnTransparent(WPARAM wParam, LPARAM) {
  CRect client;
  GetClientRect(&client);
  // The sender passes its own device context in wParam and gets this toolbar's background drawn
  // into it, without the buttons.
  PaintBackground(reinterpret_cast<CDC*>(wParam), client);
  return 1;
}

void CDORToolBarCtrl::RepaintButton(const tagDORButtonInfo* button) {
  if (!m_hWnd) return;
  if (button)
    InvalidateRect(&button->rect, TRUE);
  else
    Invalidate(TRUE);
}

void CDORToolBarCtrl::DrawButton(int index) {
  if (tagDORButtonInfo* button = GetButton(index)) RepaintButton(button);
}

void CDORToolBarCtrl::PaintTileButtonEx(CDC* dc, const CDib* image, const RECT& rect, int mode, int edge, int cut) {
  if (!image) return;
  // The band in the middle of the picture is derived from its width: 40 pixels with an edge of 3
  // gives 17 to 23.
  Painter(*this).PaintTiles(dc, image, rect, mode, image->Width() / 2 - edge, image->Width() / 2 + edge, edge, cut);
}

void CDORToolBarCtrl::PaintTileButtonEx2(CDC* dc, const CDib* image, const RECT& rect, int mode, int first, int last,
                                         int edge, int cut) {
  Painter(*this).PaintTiles(dc, image, rect, mode, first, last, edge, cut);
}

void CDORToolBarCtrl::CalcButtonSize() {
  // Text is measured on a one-pixel scratch image, so no window device context is needed.
  QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
  CDC dc(&scratch);
  dc.SelectObject(g_DefaultFont.GetFont());
  int iw = 0;
  int ih = 0;
  // The first list sets the picture size for all buttons and states, so a button does not change
  // size when it turns hot or pressed.
  if (m_imageLists[0] && m_imageLists[0]->GetImageCount() > 0) {
    const CSize size = m_imageLists[0]->GetImageSize();
    iw = size.cx;
    ih = size.cy;
  }
  CRect client;
  GetClientRect(&client);
  for (auto& b : m_buttons) {
    const DWORD f = b->dwFlags;
    int tw = 0;
    int th = 0;
    // DTBB_ALWAYSTEXT on a button overrides DTBS_NOTEXT on the toolbar. Otherwise the text size
    // stays 0, and the formulas below drop its padding.
    if ((f & DTBB_ALWAYSTEXT) || !(m_dwStyle & DTBS_NOTEXT)) {
      QString text;
      if (b->nStringIndex >= 0 && b->nStringIndex < m_strings.size()) text = m_strings[b->nStringIndex];
      if (!text.isEmpty()) {
        const CSize extent = dc.GetTextExtent(text);
        tw = extent.cx;
        th = extent.cy;
      }
    }
    // A separator takes 6 pixels along the bar and the client size less 6 across it: in a
    // horizontal bar 30 pixels high it becomes 6 by 24. A dimension without its automatic flag
    // keeps the value it was given.
    if (f & DTBB_SEPARATOR) {
      if (IsVertical()) {
        if (f & DTBB_AUTOWIDTH) b->nWidth = client.Width() - 6;
        if (f & DTBB_AUTOHEIGHT) b->nHeight = 6;
      } else {
        if (f & DTBB_AUTOWIDTH) b->nWidth = 6;
        if (f & DTBB_AUTOHEIGHT) b->nHeight = client.Height() - 6;
      }
      continue;
    }
    // Take text of 40 by 14 and a picture of 16 by 16. Side by side they need 40 + 16 + 12 = 68 by
    // 16 + 4 = 20; stacked, 40 + 4 = 44 by 14 + 16 + 4 + 4 = 38. Without text both forms give 20
    // by 20.
    if (m_dwStyle & DTBS_TEXTRIGHT) {
      if (f & DTBB_AUTOWIDTH) b->nWidth = tw + iw + (tw > 0 ? 12 : 4);
      if (f & DTBB_AUTOHEIGHT) b->nHeight = std::max(th, ih) + 4;
    } else {
      if (f & DTBB_AUTOWIDTH) b->nWidth = std::max(tw, iw) + 4;
      if (f & DTBB_AUTOHEIGHT) b->nHeight = th + ih + 4 + (th > 0 ? 4 : 0);
    }
    // Room for the arrow is added under the same flag that has just reset nWidth, so repeated
    // layouts do not make the button grow. If both arrow flags are set, DTBB_DROPDOWN wins.
    if (f & DTBB_AUTOWIDTH) {
      if (f & DTBB_DROPDOWN)
        b->nWidth += 10;
      else if (f & DTBB_SPLIT)
        b->nWidth += m_nDropWidth;
    }
  }
}

int CDORToolBarCtrl::GetAllButtonsWidth() {
  int width = m_nMarginX;
  // Together with the start value this gives 2 * m_nMarginX + 4, the same offset at which
  // CalcButtonRect places the first button after a gripper.
  if ((m_dwStyle & DTBS_GRIPPER) && !IsVertical()) width += m_nMarginX + 4;
  for (const auto& b : m_buttons)
    if (!(b->dwFlags & (DTBB_HIDDEN | DTBB_EXCLUDED))) width += b->nWidth;
  return width;
}

void CDORToolBarCtrl::CalcButtonRect() {
  CRect client;
  GetClientRect(&client);
  int x = m_nMarginX;
  int y = m_nMarginY;
  // The gripper is 4 pixels thick with a margin on both sides: a margin of 3 moves the first
  // button from 3 to 10.
  if (m_dwStyle & DTBS_GRIPPER) {
    if (IsVertical())
      y = 2 * m_nMarginY + 4;
    else
      x = 2 * m_nMarginX + 4;
  }
  if (m_dwStyle & DTBS_AUTOHIDETEXT) {
    // Text is switched back on before measuring, so that it returns once the toolbar is wide
    // enough again. If the buttons then exceed the client width, they are measured a second time
    // without it.
    m_dwStyle &= ~DTBS_NOTEXT;
    CalcButtonSize();
    if (client.Width() < GetAllButtonsWidth()) {
      m_dwStyle |= DTBS_NOTEXT;
      CalcButtonSize();
    }
  } else {
    CalcButtonSize();
  }

  tagDORButtonInfo& extend = ExtendButton();
  // The extend button starts out as not needed; the first button that does not fit clears this
  // bit.
  extend.dwFlags |= DTBB_OVERFLOWED;
  const bool overflow = (m_dwStyle & DTBS_OVERFLOW) != 0;
  for (auto& b : m_buttons) {
    // Skipped buttons take no space and keep their rectangle, so one set through SetButtonRect
    // survives for a DTBB_EXCLUDED button.
    if (b->dwFlags & (DTBB_HIDDEN | DTBB_EXCLUDED)) continue;
    b->rect = RECT{x, y, x + b->nWidth, y + b->nHeight};
    // The position keeps advancing past an overflowed button, so with non-negative sizes and gaps
    // the ones behind it overflow as well, even if they are narrow enough for the space left.
    const bool passes = IsVertical() ? b->rect.bottom > client.bottom : b->rect.right > client.right;
    if (overflow && passes) {
      b->dwFlags |= DTBB_OVERFLOWED;
      extend.dwFlags &= ~DTBB_OVERFLOWED;
    } else {
      b->dwFlags &= ~DTBB_OVERFLOWED;
    }
    if (IsVertical())
      y = b->rect.bottom + m_nIntervalY;
    else
      x = b->rect.right + m_nIntervalX;
  }

  if (overflow && !(extend.dwFlags & DTBB_OVERFLOWED)) {
    if (IsVertical())
      extend.rect = RECT{client.left + 2, client.bottom - 14, client.right - 2, client.bottom - 2};
    else
      extend.rect = RECT{client.right - 14, client.top + 2, client.right - 2, client.bottom - 2};
    // The extend button itself covers space, so a second pass removes buttons that reach under it.
    // In a client 100 wide, with 45-wide buttons from 0 and no gap, the third ends at 135 and
    // overflows first; the extend button then starts at 86, and the second, ending at 90, has to
    // go too.
    for (auto& b : m_buttons) {
      if (b->dwFlags & (DTBB_HIDDEN | DTBB_EXCLUDED)) continue;
      const bool reaches = IsVertical() ? b->rect.bottom > extend.rect.top : b->rect.right > extend.rect.left;
      if (reaches) b->dwFlags |= DTBB_OVERFLOWED;
    }
  }
  // The tools carry the button rectangles and skip hidden buttons, so they are refreshed once the
  // layout is final.
  UpdateToolTip();
}

BOOL CDORToolBarCtrl::GetGripperRect(RECT* rect) {
  if (!(m_dwStyle & DTBS_GRIPPER) || !rect) return 0;
  CRect client;
  GetClientRect(&client);
  if (IsVertical())
    *rect = RECT{client.left + 1, m_nMarginY, client.right - 1, m_nMarginY + 4};
  else
    *rect = RECT{m_nMarginX, rect->top + client.top + 1, m_nMarginX + 4, client.bottom - 1};
  return 1;
}

BOOL CDORToolBarCtrl::GetDropDownSubButtonRect(int index, RECT* rect) {
  if (!rect) return 0;
  const tagDORButtonInfo* button = GetButton(index);
  // The arrow is the rightmost m_nDropWidth pixels, the width CalcButtonSize adds for DTBB_SPLIT.
  // A DTBB_DROPDOWN button has no separate arrow area and yields an empty rectangle.
  if (!button || !(button->dwFlags & DTBB_SPLIT)) {
    *rect = RECT{};
    return 0;
  }
  *rect = RECT{button->rect.right - m_nDropWidth, button->rect.top, button->rect.right, button->rect.bottom};
  return 1;
}

void CDORToolBarCtrl::UpdateToolTip() {
  if (!m_hWnd) return;
  if (!m_toolTip) {
    m_toolTip = std::make_unique<CToolTipCtrl>();
    if (!m_toolTip->Create(this, TTS_ALWAYSTIP | TTS_NOPREFIX)) {
      // A control that could not be created is dropped, so the next call tries again instead of
      // using a dead one.
      m_toolTip.reset();
      return;
    }
    m_toolTip->SetDelayTime(TTDT_AUTOMATIC, 500);
    m_toolTip->SetMaxTipWidth(300);
  }
  for (std::size_t i = 0; i < m_buttons.size(); ++i) {
    const tagDORButtonInfo& b = *m_buttons[i];
    // Removing the tool before adding it again brings in the current text and rectangle, and takes
    // away the tip of a button that has been hidden or lost its text.
    m_toolTip->DelTool(this, i + 1);
    if (!b.strTip.isEmpty() && !IsButtonHided(&b)) m_toolTip->AddTool(this, b.strTip, &b.rect, i + 1);
  }
}

namespace {

constexpr DWORD kHoverBits = DTBB_HOT;
constexpr DWORD kHoverPressedBits = DTBB_HOT | DTBB_PRESSED;

}  // namespace

int CDORToolBarCtrl::HitButtonTest(POINT point) {
  // The result encodes both lists in one number: ordinary buttons give their index, extend entry k
  // gives -1 - k (entry 0 is -1, entry 1 is -2), and kDorNoButton means neither. Ordinary buttons
  // win where rectangles overlap.
  for (const auto& b : m_buttons)
    if (!IsButtonHided(b.get()) && CRect(b->rect).PtInRect(point)) return b->nIndex;
  for (std::size_t k = 0; k < m_extendList.size(); ++k) {
    const tagDORButtonInfo* b = m_extendList[k].get();
    if (!IsButtonHided(b) && CRect(b->rect).PtInRect(point)) return -1 - int(k);
  }
  return kDorNoButton;
}

int CDORToolBarCtrl::GetButtonIndexFromeHitTestIndex(int hit) {
  if (hit == kDorNoButton || hit >= 0) return hit;
  // Undoes the encoding of HitButtonTest: -2 becomes extend entry 1.
  return -1 - hit;
}

std::vector<std::unique_ptr<tagDORButtonInfo>>* CDORToolBarCtrl::GetButtonArrayFromHitTestIndex(int hit) {
  if (hit == kDorNoButton) return nullptr;
  // A remembered hit can outlive its button, so the index is checked against the list as it is
  // now.
  if (hit >= 0) return ValidIndex(hit) ? &m_buttons : nullptr;
  const int entry = -1 - hit;
  return entry < int(m_extendList.size()) ? &m_extendList : nullptr;
}

tagDORButtonInfo* CDORToolBarCtrl::ButtonAtHit(int hit) {
  auto* list = GetButtonArrayFromHitTestIndex(hit);
  // Null covers both no button and an outdated hit, which lets the mouse handlers pass m_nHotIndex
  // without checking it first.
  if (!list) return nullptr;
  return (*list)[std::size_t(GetButtonIndexFromeHitTestIndex(hit))].get();
}

LRESULT CDORToolBarCtrl::NotifyEvent(int index, UINT code) {
  CWnd* parent = GetParent();
  // Extend entries and kDorNoButton are not valid indexes, so nothing is sent for them and the
  // result is 1.
  if (!ValidIndex(index) || !parent) return 1;
  tagToolBarNotify record;
  record.hdr.hwndFrom = m_hWnd;
  record.hdr.idFrom = UINT_PTR(GetDlgCtrlID());
  record.hdr.code = code;
  record.nIndex = index;
  record.nCommand = m_buttons[std::size_t(index)]->nCommand;
  // SendMessage returns after the parent has handled the message, so the record can live on the
  // stack; the parent must not keep the pointer. It may alter the buttons meanwhile, so button
  // pointers taken before this call need to be fetched again.
  return parent->SendMessage(WM_NOTIFY, LOWORD(DWORD(GetDlgCtrlID())), reinterpret_cast<LPARAM>(&record));
}

void CDORToolBarCtrl::OnMouseMove(UINT flags, CPoint point) {
  // Leave tracking ends once WM_MOUSELEAVE has been delivered. OnMouseLeave clears the flag so
  // that the next move asks for it again.
  if (!m_bTracking) {
    TRACKMOUSEEVENT request;
    request.dwFlags = TME_LEAVE | TME_HOVER;
    request.hwndTrack = m_hWnd;
    request.dwHoverTime = 100;
    m_bTracking = TrackMouseEvent(&request) != 0;
  }
  m_bMouseInside = true;
  const int hit = HitButtonTest(point);
  if (hit != m_nHotIndex) {
    if (tagDORButtonInfo* old = ButtonAtHit(m_nHotIndex)) {
      old->dwFlags &= ~kHoverPressedBits;
      RepaintButton(old);
      if (m_nHotIndex >= 0) NotifyEvent(m_nHotIndex, DTBN_MOUSELEAVE);
    }
    m_nHotIndex = hit;
    // Looked up after the notification above, which may have changed the buttons. With the left
    // button held, the one now under the mouse turns pressed, so dragging off a button releases it
    // visually and dragging back presses it again.
    if (tagDORButtonInfo* now = ButtonAtHit(hit)) {
      now->dwFlags |= (flags & MK_LBUTTON) ? kHoverPressedBits : kHoverBits;
      RepaintButton(now);
    }
  }
}

LRESULT CDORToolBarCtrl::OnMouseLeave(WPARAM, LPARAM) {
  m_bTracking = false;
  if (m_bMouseInside) {
    m_bMouseInside = false;
    if (tagDORButtonInfo* hot = ButtonAtHit(m_nHotIndex)) {
      hot->dwFlags &= ~kHoverPressedBits;
      if (m_nHotIndex >= 0) NotifyEvent(m_nHotIndex, DTBN_MOUSELEAVE);
    }
    m_nHotIndex = kDorNoButton;
    RepaintButton(nullptr);
  }
  // Posted rather than sent, so the receiving window acts after this handler has finished.
  if (m_notifyWindow) ::PostMessage(m_notifyWindow, WM_DOR_TOOLBAR_MOUSELEAVE, 0, 0);
  return 0;
}

LRESULT CDORToolBarCtrl::OnMouseHover(WPARAM, LPARAM) {
  if (m_notifyWindow) ::PostMessage(m_notifyWindow, WM_DOR_TOOLBAR_MOUSEHOVER, 0, 0);
  return 0;
}

void CDORToolBarCtrl::OnLButtonDown(UINT, CPoint point) {
  const int hit = HitButtonTest(point);
  // Remembered so that OnLButtonUp can tell a click from a press that was dragged away.
  m_nPressedIndex = hit;
  if (hit >= 0) {
    NotifyEvent(hit, DTBN_LBUTTONDOWN);
    // The parent may have changed the buttons while handling the notification.
    tagDORButtonInfo* b = GetButton(hit);
    if (b) {
      CRect arrow;
      const bool split = GetDropDownSubButtonRect(hit, &arrow) != 0;
      // The body of a split button just turns pressed and waits for the release. A press on its
      // arrow sends DTBN_DROPDOWN at once; the parent can run a menu inside that call while the
      // arrow is drawn pressed, and the button is looked up again afterwards because it may be
      // gone.
      if (split && !arrow.PtInRect(point)) {
        b->dwFlags |= DTBB_PRESSED;
        RepaintButton(b);
      } else if (!(b->dwFlags & DTBB_DISABLED)) {
        b->dwFlags |= DTBB_ARROWPRESSED;
        RepaintButton(b);
        NotifyEvent(hit, DTBN_DROPDOWN);
        if ((b = GetButton(hit))) {
          b->dwFlags &= ~DTBB_ARROWPRESSED;
          RepaintButton(b);
        }
      }
    }
  } else if (tagDORButtonInfo* extend = ButtonAtHit(hit)) {
    extend->dwFlags |= DTBB_PRESSED;
    RepaintButton(extend);
  }
  m_nHotIndex = m_nPressedIndex;
}

void CDORToolBarCtrl::OnLButtonUp(UINT, CPoint point) {
  if (tagDORButtonInfo* hot = ButtonAtHit(m_nHotIndex)) {
    hot->dwFlags &= ~(DTBB_HOT | DTBB_PRESSED | DTBB_ARROWPRESSED);
    RepaintButton(hot);
  }
  const int hit = HitButtonTest(point);
  m_nHotIndex = hit;
  if (tagDORButtonInfo* now = ButtonAtHit(hit)) {
    now->dwFlags |= DTBB_HOT;
    RepaintButton(now);
  }
  // A click counts only when the release lands on the hit remembered from the press; otherwise the
  // parent just gets the notification.
  if (hit == m_nPressedIndex) {
    if (tagDORButtonInfo* b = GetButton(hit); b && (b->dwFlags & DTBB_CHECK)) {
      // A plain check button toggles, while a group button always ends up checked: clicking the
      // one already checked leaves it checked, as with radio buttons.
      SetButtonChecked(hit, !(b->dwFlags & DTBB_CHECKED) || (b->dwFlags & DTBB_GROUP));
      RepaintButton(b);
    }
    NotifyEvent(hit, DTBN_LBUTTONUP);
    ClickButton(m_nPressedIndex);
  } else {
    NotifyEvent(hit, DTBN_LBUTTONUP);
  }
  m_nPressedIndex = kDorNoButton;
  // The command may have destroyed the window, so the handle is tested before asking for a
  // repaint.
  if (m_hWnd) RepaintButton(nullptr);
}

void CDORToolBarCtrl::OnRButtonDown(UINT, CPoint point) { NotifyEvent(HitButtonTest(point), DTBN_RBUTTONDOWN); }

void CDORToolBarCtrl::ClickButton(int index) {
  if (index < -1 || index >= GetButtonCount()) return;
  // -1 is the hit code of the extend button, which sends no command of its own but opens the menu
  // of buttons that did not fit.
  if (index == -1) {
    ShowButtonMenu();
    return;
  }
  const tagDORButtonInfo* b = GetButton(index);
  if (b->dwFlags & DTBB_DISABLED) return;
  if (CWnd* parent = GetParent())
    parent->SendMessage(WM_COMMAND, LOWORD(DWORD(b->nCommand)), reinterpret_cast<LPARAM>(m_hWnd));
}

void CDORToolBarCtrl::SetButtonChecked(int index, BOOL check) {
  tagDORButtonInfo* b = GetButton(index);
  if (!b || !(b->dwFlags & DTBB_CHECK)) return;
  if (b->dwFlags & DTBB_GROUP) {
    // All DTBB_GROUP buttons of the toolbar form a single group, wherever they stand. They are
    // cleared even when check is 0, which leaves the group with no selection.
    for (auto& other : m_buttons)
      if (other->dwFlags & DTBB_GROUP) {
        other->dwFlags &= ~DTBB_CHECKED;
        RepaintButton(other.get());
      }
  }
  if (check)
    b->dwFlags |= DTBB_CHECKED;
  else
    b->dwFlags &= ~DTBB_CHECKED;
  RepaintButton(b);
  // Sent on each accepted call, even if the button already had the requested state.
  NotifyEvent(index, DTBN_CHECKCHANGED);
}

int CDORToolBarCtrl::GetSelectedButton() {
  constexpr DWORD wanted = DTBB_CHECK | DTBB_GROUP | DTBB_CHECKED;
  for (const auto& b : m_buttons)
    if ((b->dwFlags & wanted) == wanted) return b->nIndex;
  return -1;
}

void CDORToolBarCtrl::ShowButtonMenu() {
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  for (const auto& b : m_buttons) {
    // IsButtonHided would not do here, since it treats overflowed and hidden alike; the menu wants
    // the ones that did not fit but leaves out those hidden on purpose.
    if (!(b->dwFlags & DTBB_OVERFLOWED) || (b->dwFlags & DTBB_HIDDEN)) continue;
    QString text;
    if (b->nStringIndex >= 0 && b->nStringIndex < m_strings.size()) text = m_strings[b->nStringIndex];
    if (text.isEmpty()) text = b->strText;
    menu.AppendMenu(MF_STRING | ((b->dwFlags & DTBB_DISABLED) ? MF_GRAYED : 0), UINT_PTR(b->nCommand), text);
  }
  CPoint corner(ExtendButton().rect.right, ExtendButton().rect.top);
  ClientToScreen(&corner);
  (void)menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, corner.x, corner.y, this);
  menu.DestroyMenu();
}

// --- Extend images -----------------------------------------------------------------------

void CDORToolBarCtrl::SetExtendImageList(CImageList* list) {
  m_ownedExtendList.reset();
  m_extendImageList = list;
  // A list passed in stays the caller's. Passing null goes back to the toolbar's own pictures, the
  // state SetExtendButtonBitmap requires.
  m_bOwnsExtendList = list == nullptr;
}

void CDORToolBarCtrl::SetExtendButtonBitmap(UINT id, COLORREF mask) {
  if (!m_bOwnsExtendList) return;
  const QImage picture = lookkit::toolbar::ChevronPicture(id);
  if (picture.isNull()) return;
  // The first picture fixes the size of the list; later calls append, so image indexes follow the
  // order of the calls. The list is adopted only once it has been created.
  if (!m_ownedExtendList) {
    auto list = std::make_unique<CImageList>();
    if (!list->Create(picture.width(), picture.height(), ILC_MASK | ILC_COLORDDB, 1, 1)) return;
    m_ownedExtendList = std::move(list);
    m_extendImageList = m_ownedExtendList.get();
  }
  m_ownedExtendList->Add(picture, mask);
}

// --- Blinking ----------------------------------------------------------------------------

void CDORToolBarCtrl::AnimateButton(int index, BOOL on, BOOL withBackground) {
  tagDORButtonInfo* b = GetButton(index);
  if (b && on) {
    b->dwFlags |= DTBB_BLINK;
    if (withBackground)
      b->dwFlags |= DTBB_BLINKBACK;
    else
      b->dwFlags &= ~DTBB_BLINKBACK;
  } else if (b) {
    b->dwFlags &= ~DTBB_BLINK;
    // Repainted at once, because the timer no longer touches a button whose blink bit is off.
    RepaintButton(b);
  }
  // The timer serves every blinking button: it runs while any of them blinks.
  const bool anyBlinking =
      std::any_of(m_buttons.begin(), m_buttons.end(), [](const auto& button) { return button->dwFlags & DTBB_BLINK; });
  if (anyBlinking) {
    // Setting the timer again under the same id restarts its 500 ms interval instead of adding a
    // second timer.
    if (b && on) SetTimer(kDorBlinkTimer, 500);
  } else {
    KillTimer(kDorBlinkTimer);
  }
}

void CDORToolBarCtrl::OnTimer(UINT_PTR id) {
  if (id == kDorBlinkTimer) DoButtonAnimate();
}

void CDORToolBarCtrl::DoButtonAnimate() {
  for (auto& b : m_buttons) {
    if (!(b->dwFlags & DTBB_BLINK)) continue;
    // Each button flips its own phase between 0 and -1, so one that starts while others stand at
    // -1 blinks in opposition to them.
    b->nBlinkPhase = b->nBlinkPhase == 0 ? -1 : 0;
    RepaintButton(b.get());
  }
}

QImage CDORToolBarCtrl::LibraryBitmap(UINT id) { return lookkit::toolbar::ChevronPicture(id); }

CImageList* CDORToolBarCtrl::GetToolBarExtendImageList(int kind) { return lookkit::toolbar::SharedChevronList(kind); }

// --- Painting: the steps a derived toolbar may replace ------------------------------------

BOOL CDORToolBarCtrl::PaintAll(CDC* dc, const RECT& rect) { return Painter(*this).PaintAll(dc, rect); }

// Each of these steps makes a temporary Painter on this toolbar, so anything that has to last from
// one step to the next belongs in the toolbar or in the paint info passed along.
void CDORToolBarCtrl::PaintBackground(CDC* dc, const RECT& rect) { Painter(*this).PaintBackground(dc, rect); }

void CDORToolBarCtrl::PaintGripper(CDC* dc) { Painter(*this).PaintGripper(dc); }

void CDORToolBarCtrl::PaintButtons(CDC* dc) { Painter(*this).PaintButtons(dc); }

void CDORToolBarCtrl::DrawItem(CDC* dc, tagDORButtonInfo* button) { Painter(*this).DrawItem(dc, button); }

BOOL CDORToolBarCtrl::PrepareButtonState(tagDORButtonInfo* button, tagButtonPaintInfo* info) {
  return Painter(*this).PrepareButtonState(button, info);
}

void CDORToolBarCtrl::DrawButtonBk(CDC* dc, tagButtonPaintInfo* info) { Painter(*this).DrawButtonBk(dc, info); }

void CDORToolBarCtrl::DrawButtonBorder(CDC* dc, const tagButtonPaintInfo* info, COLORREF colour) {
  Painter(*this).DrawButtonBorder(dc, info, colour);
}

void CDORToolBarCtrl::DrawButtonFore(CDC* dc, tagButtonPaintInfo* info) { Painter(*this).DrawButtonFore(dc, info); }

void CDORToolBarCtrl::PaintDropDownArrow(CDC* dc, const RECT& area, const RECT& button, COLORREF colour, int state) {
  Painter(*this).PaintDropDownArrow(dc, area, button, colour, state);
}
