// Creation, the button list and the toolbar's settings.
#include "lookkit/dor_toolbar_ctrl.h"

#include <algorithm>

#include "lookkit/dib.h"
#include "port/ui/gdi.h"
#include "port/ui/image_list.h"
#include "port/ui/tooltip.h"

using namespace Qt::StringLiterals;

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

tagDORButtonInfo newButton() {
  tagDORButtonInfo button;
  button.crText = {GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_BTNTEXT),
                   GetSysColor(COLOR_GRAYTEXT)};
  return button;
}

}  // namespace

CDORToolBarCtrl::CDORToolBarCtrl() {
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
  const COLORREF dark = GetSysColor(COLOR_BTNSHADOW);
  m_colours = {face, face, face, face, light, light, light, dark, dark, dark, light, dark, dark, light, dark};
  auto extend = std::make_unique<tagDORButtonInfo>(newButton());
  extend->nIndex = -1;
  extend->nImage = 0;
  m_extendList.push_back(std::move(extend));
}

CDORToolBarCtrl::~CDORToolBarCtrl() {
  if (m_hWnd) DestroyWindow();
}

BOOL CDORToolBarCtrl::CreateEx(CWnd* parent, DWORD toolbarStyle, DWORD windowStyle, const RECT& rect, UINT id) {
  m_dwStyle = toolbarStyle;
  return CWnd::CreateEx(0, u"Velmora_ToolBar"_s, {}, windowStyle | WS_CHILD, rect, parent, id);
}

BOOL CDORToolBarCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  m_dwStyle = style;
  return CWnd::CreateEx(0, u"Velmora_ToolBar"_s, {}, style | WS_CHILD, rect, parent, id);
}

int CDORToolBarCtrl::OnCreate() { return 0; }

void CDORToolBarCtrl::OnDestroy() {
  m_ownedExtendList.reset();
  if (m_extendImageList && m_bOwnsExtendList) m_extendImageList = nullptr;
  if (m_toolTip) m_toolTip->DestroyWindow();
}

void CDORToolBarCtrl::OnSize(UINT, int, int) { CalcButtonRect(); }

LRESULT CDORToolBarCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  switch (message) {
    case WM_CREATE: {
      const LRESULT base = CWnd::WindowProc(message, wParam, lParam);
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
  if (m_toolTip) m_toolTip->RelayEvent(msg);
  return CWnd::PreTranslateMessage(msg);
}

// --- Buttons ---------------------------------------------------------------------------

void CDORToolBarCtrl::renumber() {
  for (std::size_t i = 0; i < m_buttons.size(); ++i) m_buttons[i]->nIndex = int(i);
}

int CDORToolBarCtrl::InsertButton(int position, const QString& text, int image, int command, DWORD flags,
                                  COLORREF textColour) {
  auto button = std::make_unique<tagDORButtonInfo>(newButton());
  button->strText = text;
  button->nStringIndex = AddStrings(text);
  button->nImage = image;
  button->nCommand = command;
  button->dwFlags = flags;
  button->crText[0] = button->crText[1] = button->crText[2] = textColour;
  position = std::clamp(position, 0, int(m_buttons.size()));
  m_buttons.insert(m_buttons.begin() + position, std::move(button));
  renumber();
  CalcButtonRect();
  return position;
}

int CDORToolBarCtrl::AddButton(const QString& text, int image, int command, DWORD flags, COLORREF textColour) {
  return InsertButton(int(m_buttons.size()), text, image, command, flags, textColour);
}

BOOL CDORToolBarCtrl::AddButtons(int count, const tagDORTBBUTTON* buttons) {
  if (!buttons) return 0;
  for (int i = 0; i < count; ++i) {
    auto button = std::make_unique<tagDORButtonInfo>(newButton());
    button->nCommand = buttons[i].idCommand;
    button->nImage = buttons[i].iBitmap;
    button->nStringIndex = buttons[i].iString;
    button->dwFlags = buttons[i].fsStyle;
    button->dwData = buttons[i].dwData;
    m_buttons.push_back(std::move(button));
  }
  renumber();
  CalcButtonRect();
  return 1;
}

int CDORToolBarCtrl::AddStrings(const QString& text) {
  m_strings.append(text);
  return int(m_strings.size()) - 1;
}

BOOL CDORToolBarCtrl::DeleteButton(int index) {
  if (!validIndex(index)) return 0;
  m_buttons.erase(m_buttons.begin() + index);
  renumber();
  CalcButtonRect();
  return 1;
}

void CDORToolBarCtrl::DeleteAllButton() {
  if (m_toolTip)
    for (std::size_t i = 0; i < m_buttons.size(); ++i) m_toolTip->DelTool(this, i + 1);
  m_buttons.clear();
}

void CDORToolBarCtrl::DeleteAllString() { m_strings.clear(); }

int CDORToolBarCtrl::GetButtonCount() { return int(m_buttons.size()); }

tagDORButtonInfo* CDORToolBarCtrl::GetButton(int index) {
  return validIndex(index) ? m_buttons[std::size_t(index)].get() : nullptr;
}

int CDORToolBarCtrl::CommandToIndex(int command) {
  for (const auto& button : m_buttons)
    if (button->nCommand == command) return button->nIndex;
  return -1;
}

int CDORToolBarCtrl::CommandToVisiableIndex(int command) {
  int visible = 0;
  for (const auto& button : m_buttons) {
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
  const bool changed = button->dwFlags != flags;
  button->dwFlags = flags;
  if (changed && m_hWnd) Invalidate(TRUE);
  return 1;
}

void CDORToolBarCtrl::EnableButton(int index, BOOL enable) {
  const DWORD flags = GetButtonStyle(index);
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
  return button && (button->dwFlags & (DTBB_HIDDEN | DTBB_OVERFLOWED)) ? 1 : 0;
}

BOOL CDORToolBarCtrl::IsButtonHided(int index) { return IsButtonHided(GetButton(index)); }

BOOL CDORToolBarCtrl::IsButtonPressed(int index) { return (GetButtonStyle(index) & DTBB_PRESSED) ? 1 : 0; }

BOOL CDORToolBarCtrl::IsButtonChecked(int index) { return (GetButtonStyle(index) & DTBB_CHECKED) ? 1 : 0; }

void CDORToolBarCtrl::SetButtonImageIndex(int index, int image) {
  tagDORButtonInfo* button = GetButton(index);
  if (!button) return;
  button->nImage = image;
  repaintButton(button);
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
void forButtonsByRule(std::vector<std::unique_ptr<tagDORButtonInfo>>& buttons, int index, Apply apply) {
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
  forButtonsByRule(m_buttons, index, [width](tagDORButtonInfo& b) {
    if (!(b.dwFlags & DTBB_AUTOWIDTH)) b.nWidth = width;
  });
  CalcButtonRect();
}

void CDORToolBarCtrl::SetButtonHeight(int height, int index) {
  forButtonsByRule(m_buttons, index, [height](tagDORButtonInfo& b) {
    if (!(b.dwFlags & DTBB_AUTOHEIGHT)) b.nHeight = height;
  });
  CalcButtonRect();
}

void CDORToolBarCtrl::SetButtonTextColor(COLORREF colour, int index, DWORD mask) {
  forButtonsByRule(m_buttons, index, [colour, mask](tagDORButtonInfo& b) {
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
  for (int i = 0; i < 4; ++i)
    if (mask & (1u << i)) m_imageLists[std::size_t(i)] = list;
  if (m_hWnd) CalcButtonRect();
}

CImageList* CDORToolBarCtrl::SelectImageList(const tagDORButtonInfo* button, BOOL force) {
  if (!button) return nullptr;
  const DWORD f = button->dwFlags;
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

bool validState(int state) { return state >= BRD_NORMAL && state <= BRD_DISABLED; }

}  // namespace

void CDORToolBarCtrl::SetBtnIconList(int count, const HICON* icons, int state) {
  if (count <= 0 || !icons || !validState(state)) return;
  m_iconLists[std::size_t(state - 1)].assign(icons, icons + count);
}

const std::vector<HICON>* CDORToolBarCtrl::GetBtnIconList(int state) {
  return validState(state) ? &m_iconLists[std::size_t(state - 1)] : nullptr;
}

void CDORToolBarCtrl::SetBtnIcon(int index, HICON icon, int state) {
  if (!validState(state)) return;
  auto& list = m_iconLists[std::size_t(state - 1)];
  if (index >= 0 && index < int(list.size())) list[std::size_t(index)] = icon;
}

HICON CDORToolBarCtrl::GetBtnIcon(int index, int state) {
  if (!validState(state)) return nullptr;
  const auto& list = m_iconLists[std::size_t(state - 1)];
  return index >= 0 && index < int(list.size()) ? list[std::size_t(index)] : nullptr;
}

void CDORToolBarCtrl::DetroyBtnIconList() {
  for (auto& list : m_iconLists) {
    for (HICON icon : list) DestroyIcon(icon);
    list.clear();
  }
}

void CDORToolBarCtrl::SetBtnResID(int count, const WORD* ids, int state) {
  if (count <= 0 || !ids || !validState(state)) return;
  m_resIdLists[std::size_t(state - 1)].assign(ids, ids + count);
}

const std::vector<WORD>* CDORToolBarCtrl::GetBtnResID(int state) {
  return validState(state) ? &m_resIdLists[std::size_t(state - 1)] : nullptr;
}
