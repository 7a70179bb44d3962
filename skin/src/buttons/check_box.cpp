/*
 * Implements two owner-drawn check buttons. CCheckSK keeps a plain check value, flips it on the
 * click notification reflected by its parent, and draws a small box picture with the window text
 * beside it. CCheckButton runs a state machine of six states with one texture per state: mouse
 * messages go through Fire to put_state, which picks the texture and lays out box and text again
 * for DrawItem. The machine is built by Create or put_radio, and until then put_state and
 * put_check fail.
 */
#include "lookkit/check_box.h"

#include "lookkit/anchor.h"

namespace {

// The check pictures (13 × 13): a framed box, with a tick when checked.
CBitmap CheckPicture(bool checked) {
  CBitmap bitmap;
  bitmap.CreateBitmap(13, 13, RGB(255, 255, 255));
  CDC dc(&bitmap.GetImage());
  dc.Draw3dRect(CRect(0, 0, 13, 13), RGB(28, 81, 128), RGB(28, 81, 128));
  if (checked) {
    static constexpr int kTick[][2] = {{3, 6}, {4, 7}, {5, 8}, {6, 7}, {7, 6}, {8, 5}, {9, 4}};
    for (const auto& p : kTick) dc.FillSolidRect(p[0], p[1] - 1, 1, 3, RGB(33, 161, 33));
  }
  return bitmap;
}

QImage Greyed(const QImage& image) { return image.convertToFormat(QImage::Format_Grayscale8); }

class FixedSize : public VCalcSizeSupporter {
 public:
  explicit FixedSize(SIZE size) : m_size(size) {}
  SIZE CalcSize(LONG, LONG) override { return m_size; }

 private:
  SIZE m_size;
};

// Puts the left centre of a box of the given size on the chosen point of the reference rectangle,
// shifted by offset. A 16 × 16 box at the left centre of an area 100 × 30 covers x 0 to 16 and y 7
// to 23.
CRect Anchored(SIZE size, BYTE referencePoint, const CRect& reference, CPoint offset = {}) {
  CAnchor anchor;
  anchor.AddAnchor(ANCHOR_LEFTCENTER, referencePoint, reference, offset);
  FixedSize supplier(size);
  return anchor.GetAnchorResult(&supplier);
}

}  // namespace

// --- CCheckSK ------------------------------------------------------------------------------

CCheckSK::CCheckSK() : m_checked(CheckPicture(true)), m_unchecked(CheckPicture(false)) {}

CCheckSK::~CCheckSK() { FreeResources(); }

void CCheckSK::PreSubclassWindow() {
  // An owner-drawn button keeps no check state of its own, so this class holds m_check and answers
  // BM_SETCHECK and BM_GETCHECK itself.
  ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
  m_style = GetStyle();
}

void CCheckSK::SetCheck(int state, BOOL redraw) {
  m_check = state;
  if (redraw) Invalidate();
}

BOOL CCheckSK::SetLedSize(int size) {
  if (size < 0) return FALSE;
  m_ledSize = size;
  Invalidate();
  return TRUE;
}

BOOL CCheckSK::SetLedColor(COLORREF on, COLORREF off) {
  m_ledOn = on;
  m_ledOff = off;
  Invalidate();
  return TRUE;
}

// The button owns the icons it accepts and destroys the held ones first, so an icon it already
// holds must not be passed in again. The result is 1 on failure too.
int CCheckSK::SetIcon(HICON in, HICON out) {
  FreeResources();
  ICONINFO info;
  for (auto [icon, target, size] :
       {std::tuple{in, &m_iconIn, &m_iconInSize}, std::tuple{out, &m_iconOut, &m_iconOutSize}}) {
    if (!icon) continue;
    // GetIconInfo gives an icon's centre as its hotspot, so twice the hotspot is the size: 16
    // gives 32.
    if (!GetIconInfo(icon, &info)) {
      FreeResources();
      return 1;
    }
    *target = icon;
    *size = SIZE{LONG(info.xHotspot * 2), LONG(info.yHotspot * 2)};
  }
  Invalidate();
  return 1;
}

void CCheckSK::FreeResources() {
  if (m_iconIn) DestroyIcon(m_iconIn);
  // One handle may serve both states and must then be destroyed once.
  if (m_iconOut && m_iconOut != m_iconIn) DestroyIcon(m_iconOut);
  m_iconIn = m_iconOut = nullptr;
}

void CCheckSK::SetToolTip(const QString& text) {
  if (text.isNull()) return;
  if (!m_tip.m_hWnd) m_tip.Create(this);
  m_tip.AddTool(this, text);
}

void CCheckSK::CancelHover() {
  m_hover = FALSE;
  Invalidate();
}

BOOL CCheckSK::OnChildNotify(UINT message, WPARAM wParam, LPARAM, LRESULT* result) {
  if (message != WM_COMMAND || HIWORD(DWORD(wParam)) != BN_CLICKED) return FALSE;
  // The state flips before the m_buttonId command is sent, so the parent's handler already sees
  // the new check.
  m_check = !m_check;
  Invalidate();
  if (m_buttonId > 0 && GetParent()) GetParent()->SendMessage(WM_COMMAND, MAKEWPARAM(LOWORD(DWORD(m_buttonId)), 0), 0);
  if (result) *result = 0;
  return TRUE;
}

LRESULT CCheckSK::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case BM_SETCHECK:
      // Value 2, the indeterminate state, counts as checked.
      m_check = (wParam == 1 || wParam == 2) ? TRUE : FALSE;
      Invalidate();
      return 0;
    case BM_GETCHECK:
      return m_check;
    case WM_MOUSELEAVE:
      m_hover = FALSE;
      Invalidate();
      return 0;
    default:
      return CButton::WindowProc(message, wParam, lParam);
  }
}

void CCheckSK::DrawItem(DRAWITEMSTRUCT* item) {
  CDC* dc = item->hDC;
  m_selectedSeen = (item->itemState & ODS_SELECTED) ? TRUE : FALSE;
  m_focusSeen = (item->itemState & ODS_FOCUS) ? TRUE : FALSE;
  m_disabledSeen = (item->itemState & ODS_DISABLED) ? TRUE : FALSE;
  dc->SetBkMode(TRANSPARENT);
  const CBitmap& picture = m_check ? m_checked : m_unchecked;
  const QImage image = m_disabledSeen ? Greyed(picture.GetImage()) : picture.GetImage();
  dc->DrawImage(CRect(0, 0, image.width(), image.height()), image);
  const QString text = GetWindowText();
  if (text.isEmpty()) return;
  CRect rect(item->rcItem);
  rect.left += 16;
  CFont* old = dc->SelectObject(GetFont());
  // Disabled text is drawn twice, first in the highlight colour one pixel right and down, then in
  // the shadow colour, which makes it look engraved.
  if (m_disabledSeen) {
    CRect shifted = rect;
    shifted.OffsetRect(1, 1);
    dc->SetTextColor(GetSysColor(COLOR_BTNHIGHLIGHT));
    dc->DrawText(text, &shifted, DT_WORDBREAK | DT_VCENTER);
    dc->SetTextColor(GetSysColor(COLOR_BTNSHADOW));
  }
  dc->DrawText(text, &rect, DT_WORDBREAK | DT_VCENTER);
  dc->SelectObject(old);
}

// --- CCheckButton ----------------------------------------------------------------------------

CCheckButton::CCheckButton() = default;
CCheckButton::~CCheckButton() = default;

BOOL CCheckButton::Create(const CRect& rect, CWnd* parent, UINT id) {
  InitFiniteStateMachine();
  return CButton::Create({}, WS_CHILD | WS_VISIBLE | BS_BITMAP | BS_OWNERDRAW, rect, parent, id);
}

HRESULT CCheckButton::InitFiniteStateMachine() {
  // put_radio rebuilds the machine of a live button, so its present state is carried over.
  const BYTE remembered = m_fsm ? m_fsm->GetState() : 0;
  m_fsm = std::make_unique<CFiniteStateMachine>();
  for (BYTE s = 0; s <= 5; ++s) m_fsm->AddState(s);
  // The arguments are from, to and event; WindowProc fires 0 for hover, 1 for leave, 2 for button
  // down and 3 for button up. States 0 to 2 are unchecked and 3 to 5 checked, each group in the
  // order resting, hovered, pressed. Hovering and clicking an unchecked box runs 0, 1, 2, 4, and
  // leaving it then gives 3.
  m_fsm->AddTransition(0, 1, 0);
  m_fsm->AddTransition(1, 0, 1);
  m_fsm->AddTransition(1, 2, 2);
  m_fsm->AddTransition(2, 0, 4);
  m_fsm->AddTransition(2, 4, 3);
  m_fsm->AddTransition(3, 4, 0);
  m_fsm->AddTransition(4, 3, 1);
  m_fsm->AddTransition(4, 5, 2);
  m_fsm->AddTransition(5, 3, 4);
  // Releasing a pressed checked box unchecks it, while a radio button goes back to checked and
  // hovered.
  m_fsm->AddTransition(5, m_radio ? 4 : 1, 3);
  if (m_fsm->HasState(remembered)) (void)m_fsm->SetState(remembered);
  return S_OK;
}

HRESULT CCheckButton::PutTexture(int state, const QString& path) {
  auto& texture = m_textures[state];
  if (!texture) {
    texture = std::make_unique<CTexture>();
    texture->put_trans(TRUE);
  }
  const HRESULT result = texture->put_file(path);
  // A new texture for the present state is used at once; one for another state waits until
  // put_state reaches that state.
  if (m_fsm && m_fsm->GetState() == state) m_current = texture.get();
  RelayoutInside();
  return result;
}

CGFTextDraw& CCheckButton::TextDraw() {
  if (!m_text) m_text = std::make_unique<CGFTextDraw>();
  return *m_text;
}

HRESULT CCheckButton::put_font(CFont* font) {
  CGFTextDraw& text = TextDraw();
  if (!font) return E_FAIL;
  text.put_font(font);
  return S_OK;
}

HRESULT CCheckButton::put_clrText(COLORREF colour) {
  TextDraw().SetColor(colour);
  return S_OK;
}

HRESULT CCheckButton::get_clrText(COLORREF* colour) const {
  if (!m_text) return E_FAIL;
  if (colour) *colour = m_text->GetColor();
  return S_OK;
}

HRESULT CCheckButton::put_text(const QString& text) {
  TextDraw().put_text(text);
  RelayoutInside();
  return S_OK;
}

HRESULT CCheckButton::get_check(int* check) const {
  if (check) *check = m_fsm && m_fsm->GetState() >= 3 ? 1 : 0;
  return S_OK;
}

HRESULT CCheckButton::put_check(BOOL check) { return put_state(check ? 3 : 0); }

HRESULT CCheckButton::get_state(BYTE* state) const {
  if (!m_fsm) return E_FAIL;
  if (state) *state = m_fsm->GetState();
  return S_OK;
}

HRESULT CCheckButton::put_state(BYTE state) {
  if (state > 5) return E_INVALIDARG;
  if (!m_fsm) return E_FAIL;
  (void)m_fsm->SetState(state);
  // A state without a texture leaves m_current null, and the layout then drops the gap before the
  // text. No repaint is requested here, so Fire does that itself.
  m_current = m_textures[state].get();
  RelayoutInside();
  return S_OK;
}

HRESULT CCheckButton::get_radio(int* radio) const {
  if (radio) *radio = m_radio ? 1 : 0;
  return S_OK;
}

HRESULT CCheckButton::put_radio(int radio) {
  m_radio = radio == 1;
  return InitFiniteStateMachine();
}

void CCheckButton::SetToolTip(const QString& text) {
  if (!m_tip.m_hWnd) m_tip.Create(this, TTS_ALWAYSTIP);
  m_tip.Activate(TRUE);
  m_tip.AddTool(this, text);
  m_tipText = text;
}

HRESULT CCheckButton::CalcSizeInside(SIZE hint, SIZE* whole, SIZE* text, SIZE* box) {
  if (!whole || !text || !box) return E_FAIL;
  *text = SIZE{};
  if (m_text) (void)m_text->Measure(text, hint.cx, hint.cy);
  *box = SIZE{};
  // The largest size over all the textures is taken, so the text does not jump when one texture
  // replaces another. With a gap of 4, a text of 40 × 12 and a largest texture of 16 × 16, the
  // whole is 60 × 16.
  for (auto& texture : m_textures) {
    SIZE size{};
    if (texture && SUCCEEDED(texture->GetNaturalSize(&size, -1, -1))) {
      box->cx = std::max(box->cx, size.cx);
      box->cy = std::max(box->cy, size.cy);
    }
  }
  *whole = SIZE{m_gap + text->cx + box->cx, std::max(text->cy, box->cy)};
  return S_OK;
}

void CCheckButton::RelayoutInside() {
  CRect area;
  GetClientRect(&area);
  area = CRect(area.left + m_innerMargin.left, area.top + m_innerMargin.top, area.right - m_innerMargin.right,
               area.bottom - m_innerMargin.bottom);
  SIZE whole{}, text{}, box{};
  (void)CalcSizeInside(SIZE{-1, -1}, &whole, &text, &box);
  // Each step needs the one before: the block is centred vertically in the inner area, the box
  // sits at the block's left, and the text starts at the box's right edge.
  const CRect block = Anchored(whole, ANCHOR_LEFTCENTER, area);
  m_boxRect = Anchored(box, ANCHOR_LEFTCENTER, block);
  m_textRect = Anchored(text, ANCHOR_RIGHTCENTER, m_boxRect, CPoint(m_current ? m_gap : 0, 0));
}

void CCheckButton::Fire(BYTE event) {
  if (!m_fsm) return;
  int found = 0;
  BYTE next = 0;
  // When the present state has no transition for the event, found is 0 and the button stays as it
  // is.
  if (SUCCEEDED(m_fsm->Fire(event, &found, &next)) && found) {
    (void)put_state(next);
    Invalidate();
  }
}

LRESULT CCheckButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      return TRUE;
    case WM_SIZE:
      RelayoutInside();
      return CButton::WindowProc(message, wParam, lParam);
    case WM_MOUSEMOVE: {
      TRACKMOUSEEVENT track;
      track.dwFlags = TME_HOVER | TME_LEAVE;
      track.hwndTrack = m_hWnd;
      track.dwHoverTime = 50;
      TrackMouseEvent(&track);
      return CButton::WindowProc(message, wParam, lParam);
    }
    case WM_MOUSEHOVER:
      if (m_tip.m_hWnd) m_tip.Activate(TRUE);
      Fire(0);
      return 0;
    case WM_MOUSELEAVE:
      if (m_tip.m_hWnd) {
        m_tip.DelTool(this);
        if (!m_tipText.isEmpty()) m_tip.AddTool(this, m_tipText);
      }
      Fire(1);
      return 0;
    case WM_LBUTTONDOWN:
      Fire(2);
      return CButton::WindowProc(message, wParam, lParam);
    case WM_LBUTTONUP:
      // Fired before the base class, which reports the click while handling this message, so a
      // handler that calls get_check reads the new state.
      Fire(3);
      return CButton::WindowProc(message, wParam, lParam);
    default:
      return CButton::WindowProc(message, wParam, lParam);
  }
}

void CCheckButton::DrawItem(DRAWITEMSTRUCT* item) {
  // A state without a texture still gets its text drawn.
  if (m_current) {
    BOOL shown = FALSE;
    m_current->get_shown(&shown);
    if (!shown) m_current->put_shown(TRUE);
    m_current->Draw(item->hDC, m_boxRect);
  }
  if (m_text) m_text->Draw(item->hDC, m_textRect);
}
