/*
 * Shows the colour cells and the font-size list and answers the capture's questions about the
 * chosen colour, font height and text box size. The text mode decides the width, where the cells
 * start and whether the list is visible; it is set first, then ApplyModeSize and the next paint
 * carry it out. Clicks change the current colour and, when the pick differs from the last one,
 * have the owner repaint its text box. The current colour and the last picked one are kept apart,
 * so a reset to red leaves the pick alone.
 */
#include "capture/draw_options_dlg.h"

#include <QPainter>

#include "capture/capture_dlg.h"
#include "capture/capture_ids.h"
#include "capture/panel_colours.h"
#include "port/ui/gdi.h"
#include "shared/path_util.h"
#include "storage/config.h"

using namespace Qt::StringLiterals;

namespace camera {
namespace {

// Two rows of eight in cell order. Other code relies on index 0 being black and index 10, kRed,
// being red.
constexpr COLORREF kColours[CDrawOptionsDlg::kCellCount] = {
    RGB(0, 0, 0),     RGB(128, 128, 128), RGB(128, 0, 0),     RGB(128, 128, 0),   RGB(0, 128, 0), RGB(0, 0, 128),
    RGB(128, 0, 128), RGB(0, 128, 128),   RGB(255, 255, 255), RGB(192, 192, 192), RGB(255, 0, 0), RGB(255, 255, 0),
    RGB(0, 255, 0),   RGB(0, 0, 255),     RGB(255, 0, 255),   RGB(0, 255, 255)};

struct FontSize {
  int height;
  CSize box;
};
// Matched to the font-size list by position alone, so the entries of "FontsizeList" must keep this
// order.
constexpr FontSize kFontSizes[] = {{-8, {34, 15}},  {-9, {34, 16}},  {-10, {39, 17}}, {-11, {44, 19}}, {-12, {44, 20}},
                                   {-14, {54, 23}}, {-16, {59, 25}}, {-18, {64, 28}}, {-20, {74, 31}}, {-22, {79, 33}}};

constexpr COLORREF kCellFrame = RGB(177, 208, 232);

// The mode whose width a panel last took, shared by every panel; -1 before the first.
int g_appliedMode = -1;

}  // namespace

QStringList ParseFontSizes(const QString& text) {
  QStringList sizes;
  QString rest = text;
  // Empty parts are kept: "8,,9," gives "8", "" and "9", which keeps later positions in step with
  // the text.
  for (qsizetype comma = rest.indexOf(u','); comma >= 0; comma = rest.indexOf(u',')) {
    sizes << rest.left(comma);
    rest = rest.mid(comma + 1);
  }
  return sizes;
}

CDrawOptionsDlg::CDrawOptionsDlg() {
  m_templateSize = CSize(kTextWidth, kHeight);
  m_templateStyle = WS_POPUP;
}

CDrawOptionsDlg::~CDrawOptionsDlg() { DestroyWindow(); }

BOOL CDrawOptionsDlg::CreatePanel() { return Create(27, nullptr); }

BOOL CDrawOptionsDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowPos(static_cast<const CWnd*>(nullptr), 0, 40, kTextWidth, kHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  (void)m_fontSizes.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(25, 6, 25 + 56, 6 + 20), this,
                           kFontSizeListId);
  for (const QString& size : ParseFontSizes(DOR::LoadStringW(u"FontsizeList"_s))) m_fontSizes.AddString(size);
  // The fifth entry is the default: height -12 and a text box of 44 × 20.
  m_fontSizes.SetCurSel(4);
  (void)m_focusTarget.Create(QString(), WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(0, 0, 0, 0), this,
                             kPanelFocusTargetId);
  return TRUE;
}

int CDrawOptionsDlg::GetFontHeight() const {
  const int position = m_fontSizes.m_hWnd ? m_fontSizes.GetCurSel() : -1;
  // The list is filled from a string resource that may hold more entries than the table, hence the
  // upper bound. No window or no selection gives -1 and so 0.
  return position >= 0 && position < int(std::size(kFontSizes)) ? kFontSizes[position].height : 0;
}

CSize CDrawOptionsDlg::GetTextBoxSize() const {
  const int position = m_fontSizes.m_hWnd ? m_fontSizes.GetCurSel() : -1;
  return position >= 0 && position < int(std::size(kFontSizes)) ? kFontSizes[position].box : CSize(0, 0);
}

BOOL CDrawOptionsDlg::SelectColour(int index) {
  if (index < 0 || index >= kCellCount) return FALSE;
  m_current = index;
  // Counts as a pick, so a later click on this same cell doesn't repaint the owner's text box.
  m_lastPicked = index;
  if (m_hWnd) Invalidate(FALSE);
  return TRUE;
}

// Doesn't repaint by itself; ShowOptionsPanel invalidates the panel afterwards.
void CDrawOptionsDlg::ResetColour() { m_current = kRed; }

COLORREF CDrawOptionsDlg::GetCurrentColour() const { return kColours[m_current]; }

void CDrawOptionsDlg::ApplyModeSize() {
  const int mode = m_textMode ? 1 : 0;
  // The start value -1 matches neither mode, so the first call goes on to resize.
  if (mode == g_appliedMode) return;
  g_appliedMode = mode;
  if (m_hWnd)
    SetWindowPos(static_cast<const CWnd*>(nullptr), 0, 0, m_textMode ? kTextWidth : kPlainWidth, kHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Text mode moves swatch and cells right by 82, the extra width, to make room for the icon and the
// list.
CPoint CDrawOptionsDlg::Origin() const { return m_textMode ? CPoint(86, 3) : CPoint(4, 3); }

CRect CDrawOptionsDlg::SwatchRect() const { return CRect(Origin(), CSize(26, 26)); }

CRect CDrawOptionsDlg::CellRect(int index) const {
  const CPoint origin = Origin();
  // Cell 10 in plain mode is column 2, row 1: x = 4 + 29 + 32 = 65 and y = 3 + 14 = 17. Two rows
  // take 14 + 12 = 26, the height of the swatch.
  return CRect(CPoint(origin.x + 29 + 16 * (index % 8), origin.y + 14 * (index / 8)), CSize(12, 12));
}

void CDrawOptionsDlg::Paint(CDC* dc) {
  const int width = m_textMode ? kTextWidth : kPlainWidth;
  CRect client;
  GetClientRect(&client);
  // Catches a panel that ApplyModeSize passed over because another panel had already applied the
  // same mode.
  if (client.Width() != width)
    SetWindowPos(static_cast<const CWnd*>(nullptr), 0, 0, width, kHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  dc->FillSolidRect(client, kPanelBackground);
  QPainter* painter = dc->GetPainter();
  if (painter) {
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(ToQColor(kPanelBorder), 1));
    painter->drawRoundedRect(QRectF(0.5, 0.5, client.Width() - 1, client.Height() - 1), 2, 2);
    painter->setPen(QPen(Qt::white, 1));
    painter->drawRoundedRect(QRectF(1.5, 1.5, client.Width() - 3, client.Height() - 3), 1, 1);
  }
  if (m_textMode) {
    // Loaded at the first paint in text mode and then kept. If loading fails, the icon is left out
    // and tried again at the next paint.
    if (m_textIcon.isNull())
      m_textIcon = port::ui::LoadImage(PathUtil::GetProgramDir() + u"Dat/TextForPalletteFlag.ico"_s);
    if (!m_textIcon.isNull()) dc->DrawImage(CRect(3, 6, 23, 26), m_textIcon);
  }
  // The list follows the mode only when the panel paints, so a mode change needs a repaint to
  // show.
  if (m_fontSizes.m_hWnd) m_fontSizes.ShowWindow(m_textMode ? SW_SHOW : SW_HIDE);
  CPen frame(PS_SOLID, 1, kCellFrame);
  CPen* previousPen = dc->SelectObject(&frame);
  CBrush swatch(GetCurrentColour());
  CBrush* previousBrush = dc->SelectObject(&swatch);
  const CRect swatchRect = SwatchRect();
  dc->Rectangle(swatchRect.left, swatchRect.top, swatchRect.right, swatchRect.bottom);
  for (int i = 0; i < kCellCount; ++i) {
    CBrush cell(kColours[i]);
    dc->SelectObject(&cell);
    const CRect rect = CellRect(i);
    dc->Rectangle(rect.left, rect.top, rect.right, rect.bottom);
  }
  // The pen and brushes are locals, so the caller's own objects go back into the dc before
  // returning.
  dc->SelectObject(previousBrush);
  dc->SelectObject(previousPen);
}

void CDrawOptionsDlg::OnClick(CPoint point) {
  for (int i = 0; i < kCellCount; ++i) {
    // Cells are 12 wide at steps of 16, so they don't overlap and at most one matches; a click
    // between them does nothing.
    if (!CellRect(i).PtInRect(point)) continue;
    m_current = i;
    Invalidate(FALSE);
    if (i != m_lastPicked) {
      m_lastPicked = i;
      if (m_owner) m_owner->RepaintTextBox();
    }
  }
}

BOOL CDrawOptionsDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == kFontSizeListId && HIWORD(wParam) == CBN_SELCHANGE) {
    // Moves the focus off the list to the zero-sized button, so that further keys no longer change
    // the font size.
    if (m_focusTarget.m_hWnd) m_focusTarget.SetFocus();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

LRESULT CDrawOptionsDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      return TRUE;
    case WM_PAINT:
      Paint(reinterpret_cast<CDC*>(wParam));
      return 0;
    case WM_LBUTTONDOWN:
      OnClick(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
      break;
    default:
      break;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

}  // namespace camera
