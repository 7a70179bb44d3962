/*
 * Draws the capture's button row, turns clicks into commands and keeps the drawing-options panel
 * next to the toolbar. The bar tracks its pressed and checked buttons itself and sends WM_COMMAND
 * to its parent dialog, where OnCommand hands it to OnToolCommand. Tool commands open or close the
 * panel and set the owner's drawing tool, while the other commands call the owner directly.
 * SetOwner has to be called before the actions can do anything, as they are ignored without an
 * owner. The panel's place is worked out from the toolbar's window rectangle, so the toolbar has
 * to be positioned first.
 */
#include "capture/capture_toolbar.h"

#include <QPainter>
#include <QPainterPath>

#include "capture/capture_desktop.h"
#include "capture/capture_dlg.h"
#include "capture/capture_ids.h"
#include "capture/panel_colours.h"
#include "capture/picture_file.h"
#include "port/ui/dialog_service.h"
#include "port/ui/gdi.h"
#include "storage/config.h"

using namespace Qt::StringLiterals;

namespace camera {
namespace {

constexpr COLORREF kChecked = RGB(167, 222, 253);
constexpr COLORREF kPressed = RGB(80, 141, 193);
constexpr int kButtonWidth = 20;
constexpr int kGapWidth = 6;

struct Button {
  UINT command;
  const char16_t* tipKey;  // null: a gap
};
// An entry's index is its position in the row and the value kept in m_checked and m_pressed. The
// widths add up to 8 × 20 + 2 × 6 = 172 pixels, within the 174 that OnInitDialog leaves for the
// bar.
constexpr Button kButtons[CCaptureToolBar::kButtonCount] = {{kToolRectangle, u"PopMenuRectangle"},
                                                            {kToolEllipse, u"PopMenuCircle"},
                                                            {kToolText, u"PopMenuText"},
                                                            {kToolArrow, u"PopMenuArrow"},
                                                            {kToolGap1, nullptr},
                                                            {kToolUndo, u"PopMenuUndo"},
                                                            {kToolSave, u"PopMenuSave"},
                                                            {kToolGap2, nullptr},
                                                            {kToolExit, u"PopMenuExit"},
                                                            {kToolFinish, u"PopMenuFinish"}};

// The button pictures, drawn in code into a 16 × 16 square.
void DrawGlyph(QPainter& p, UINT command, const QRect& box) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(30, 60, 110), 1.5));
  p.setBrush(Qt::NoBrush);
  // The inset turns the 16 × 16 box into a 10 × 10 figure and leaves room for the pen and for the
  // undo arrow's tip, which rises 2 above it.
  const QRectF r = QRectF(box).adjusted(3, 3, -3, -3);
  switch (command) {
    case kToolRectangle:
      p.drawRect(r);
      break;
    case kToolEllipse:
      p.drawEllipse(r);
      break;
    case kToolText:
      p.drawLine(r.topLeft(), r.topRight());
      p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
      break;
    case kToolArrow:
      p.drawLine(r.bottomLeft(), r.topRight());
      p.drawLine(r.topRight(), r.topRight() + QPointF(-5, 0));
      p.drawLine(r.topRight(), r.topRight() + QPointF(0, 5));
      break;
    case kToolUndo: {
      QPainterPath path;
      path.arcMoveTo(r, 90);
      // Qt measures angles counter-clockwise from three o'clock, so -270 from the top runs
      // clockwise through right and bottom and ends at the left.
      path.arcTo(r, 90, -270);
      p.drawPath(path);
      p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x() + 3, r.top() - 2));
      break;
    }
    case kToolSave:
      p.drawRect(r);
      p.drawRect(QRectF(r.left() + 2, r.top(), r.width() - 4, r.height() / 3));
      break;
    case kToolExit:
      p.setPen(QPen(QColor(190, 30, 30), 2));
      p.drawLine(r.topLeft(), r.bottomRight());
      p.drawLine(r.topRight(), r.bottomLeft());
      break;
    case kToolFinish:
      p.setPen(QPen(QColor(20, 140, 40), 2));
      p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.center().x() - 1, r.bottom()));
      p.drawLine(QPointF(r.center().x() - 1, r.bottom()), r.topRight());
      break;
    default:
      break;
  }
  p.restore();
}

// Relies on the four tool commands having consecutive values with rectangle first and arrow last.
bool IsTool(UINT command) { return command >= kToolRectangle && command <= kToolArrow; }

}  // namespace

// --- The button row ----------------------------------------------------------------------

BOOL CCaptureToolBar::CreateBar(CWnd* parent, const CRect& rect) {
  if (!Create(u"CaptureToolBar"_s, QString(), WS_CHILD | WS_VISIBLE, rect, parent, 0xE802)) return FALSE;
  // Tooltips are optional: when their window can't be created, the bar still works and the result
  // stays TRUE.
  if (m_tips.Create(this, TTS_ALWAYSTIP)) {
    for (int i = 0; i < kButtonCount; ++i) {
      if (!kButtons[i].tipKey) continue;
      const CRect button = ButtonRect(i);
      m_tips.AddTool(this, DOR::LoadStringW(QString::fromUtf16(kButtons[i].tipKey)), &button, kButtons[i].command);
    }
    m_tips.Activate(TRUE);
  }
  return TRUE;
}

CRect CCaptureToolBar::ButtonRect(int position) const {
  int x = 0;
  // Sums the widths in front of `position`: undo, at index 5, starts at 4 × 20 + 6 = 86.
  for (int i = 0; i < position; ++i) x += kButtons[i].tipKey ? kButtonWidth : kGapWidth;
  return CRect(x, 0, x + (kButtons[position].tipKey ? kButtonWidth : kGapWidth), 22);
}

// Gaps are skipped, so a point on a gap gives -1 just like a point outside the row.
int CCaptureToolBar::ButtonAt(CPoint point) const {
  for (int i = 0; i < kButtonCount; ++i)
    if (kButtons[i].tipKey && ButtonRect(i).PtInRect(point)) return i;
  return -1;
}

void CCaptureToolBar::Paint(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  dc->FillSolidRect(client, kPanelBackground);
  QPainter* painter = dc->GetPainter();
  if (!painter) return;
  for (int i = 0; i < kButtonCount; ++i) {
    if (!kButtons[i].tipKey) continue;
    const CRect rect = ButtonRect(i);
    // Pressed wins over checked, so the checked tool still shows that it is being pushed.
    if (i == m_pressed)
      dc->FillSolidRect(rect, kPressed);
    else if (i == m_checked)
      dc->FillSolidRect(rect, kChecked);
    // Offsets of 2 and 3 centre the 16 × 16 picture in the 20 × 22 button.
    DrawGlyph(*painter, kButtons[i].command, QRect(rect.left + 2, rect.top + 3, 16, 16));
  }
}

LRESULT CCaptureToolBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  switch (message) {
    // Paint fills the whole client area, so nothing has to be erased first.
    case WM_ERASEBKGND:
      return TRUE;
    case WM_PAINT:
      Paint(reinterpret_cast<CDC*>(wParam));
      return 0;
    case WM_LBUTTONDOWN:
      m_pressed = ButtonAt(point);
      Invalidate(FALSE);
      return 0;
    case WM_LBUTTONUP: {
      // The pressed state is cleared first, so the button goes back to normal even when the click
      // doesn't count. A click needs press and release on the same button: pressing save and
      // releasing on exit sends nothing.
      const int pressed = std::exchange(m_pressed, -1);
      Invalidate(FALSE);
      if (pressed < 0 || pressed != ButtonAt(point)) return 0;
      if (IsTool(kButtons[pressed].command)) m_checked = pressed;
      if (CWnd* parent = GetParent()) parent->SendMessage(WM_COMMAND, MAKEWPARAM(kButtons[pressed].command, 0), 0);
      return 0;
    }
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}

// --- The toolbar dialog --------------------------------------------------------------------

CCaptureToolBarDlg::CCaptureToolBarDlg() : m_panel(std::make_unique<CDrawOptionsDlg>()) {
  m_templateSize = CSize(kWidth, kHeight);
  m_templateStyle = WS_POPUP;
}

CCaptureToolBarDlg::~CCaptureToolBarDlg() {
  // The panel's window was created without a parent, so it is destroyed explicitly here.
  m_panel->DestroyWindow();
  DestroyWindow();
}

BOOL CCaptureToolBarDlg::CreateToolBar(CWnd* parent) { return Create(28, parent); }

void CCaptureToolBarDlg::SetOwner(CCaptureDlg* owner) {
  m_owner = owner;
  m_panel->SetOwner(owner);
}

BOOL CCaptureToolBarDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Leaves the border free: 182 × 28 becomes (4, 2) to (178, 26), which is 174 × 24 for the bar.
  CRect client(0, 0, kWidth, kHeight);
  client.DeflateRect(1, 1);
  client.left += 3;
  client.right -= 3;
  client.DeflateRect(0, 1);
  (void)m_bar.CreateBar(this, client);
  (void)m_panel->CreatePanel();
  return FALSE;
}

void CCaptureToolBarDlg::OnToolCommand(UINT command) {
  if (IsTool(command)) {
    // Gives 0 to 3, the index into kOwnerTools in OpenTool, whose order must therefore match the
    // command values. Choosing the current tool again switches it off and stores -1.
    const int tool = int(command - kToolRectangle);
    if (m_currentTool == tool) {
      m_currentTool = -1;
      CloseTool();
    } else {
      m_currentTool = tool;
      OpenTool(tool);
    }
    return;
  }
  // Tools are handled above this check, so the panel opens and closes even without an owner.
  if (!m_owner) return;
  switch (command) {
    case kToolUndo:
      m_owner->UndoPicture();
      m_owner->UndoScreen();
      break;
    case kToolSave:
      (void)RunSaveDialog();
      break;
    case kToolExit:
      m_owner->Exit();
      break;
    case kToolFinish:
      m_owner->Finish();
      break;
    default:
      break;
  }
}

void CCaptureToolBarDlg::OpenTool(int tool) {
  constexpr int kOwnerTools[] = {kRectangleTool, kEllipseTool, kTextTool, kArrowTool};
  const bool text = kOwnerTools[tool] == kTextTool;
  // The mode must be set before the panel is shown, because its width and its horizontal place
  // depend on it.
  m_panel->SetTextMode(text);
  ShowOptionsPanel(true);
  if (!m_owner) return;
  m_owner->SetDrawingTool(kOwnerTools[tool], true);
  // Text starts in black, cell 0. This has to follow ShowOptionsPanel(true), which has just set
  // the colour to red.
  if (text) {
    m_panel->SelectColour(0);
    m_owner->ClearTextFrameDrawn();
  }
}

void CCaptureToolBarDlg::CloseTool() {
  HideOptionsPanel();
  if (m_owner) m_owner->SetDrawingTool(kNoTool, false);
}

void CCaptureToolBarDlg::HideOptionsPanel() {
  if (m_panel->m_hWnd) m_panel->ShowWindow(SW_HIDE);
  m_panelShown = false;
}

void CCaptureToolBarDlg::ShowOptionsPanel(bool resetColour) {
  m_panel->ApplyModeSize();
  if (m_owner && m_hWnd) {
    CRect own;
    GetWindowRect(&own);
    // The panel below needs 34 pixels, a gap of 2 plus its height of 32. On a screen 1080 high, a
    // toolbar bottom of 1045 still fits (1079 > 1079 is false), while 1046 moves the toolbar up.
    if (own.bottom + 34 > m_owner->ScreenSize().cy - 1) {
      const CPoint topRight = m_owner->Tracker().HandlePoint(2);
      // The toolbar is 182 wide, so starting 181 to the left puts its last column on the handle's
      // x. Its bottom ends 5 above the handle (33 - 28).
      SetWindowPos(static_cast<const CWnd*>(nullptr), topRight.x - 181, topRight.y - 33, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
      // This method never clears the flag, so later calls keep the panel above until
      // SetPlacedAbove(false).
      m_placedAbove = true;
    }
  }
  if (m_hWnd && m_panel->m_hWnd) {
    CRect own;
    // Read again because the toolbar may just have been moved.
    GetWindowRect(&own);
    int x = own.left;
    int y = m_placedAbove ? own.top - 34 : own.bottom + 2;
    // The text panel is 82 wider than the plain one (245 - 163). Below the toolbar, a shift of 82
    // keeps the same right edge: with the toolbar at 500, plain covers 500 to 663 and text 418 to
    // 663. A toolbar at 82 or less gets no shift, so the panel doesn't leave the screen's left
    // side.
    if (m_panel->TextMode() && own.left > 82) x -= m_placedAbove ? 37 : 82;
    m_panel->SetWindowPos(static_cast<const CWnd*>(nullptr), x, y, 0, 0,
                          SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  }
  if (resetColour) m_panel->ResetColour();
  m_panelShown = true;
  if (m_panel->m_hWnd) m_panel->Invalidate(FALSE);
}

void CCaptureToolBarDlg::ShowOptionsPanelAt(int x, int y) {
  m_panel->ApplyModeSize();
  // Uses the mode already set on the panel, with the same starting colours as OpenTool: black for
  // text, red otherwise.
  if (m_panel->TextMode())
    m_panel->SelectColour(0);
  else
    m_panel->ResetColour();
  if (m_panel->m_hWnd)
    m_panel->SetWindowPos(static_cast<const CWnd*>(nullptr), x, y, 0, 0,
                          SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  m_panelShown = true;
}

BOOL CCaptureToolBarDlg::RunSaveDialog() {
  if (!m_owner) return TRUE;
  const QString folder = InstalledCaptureDesktop().DocumentsFolder();
  const QString proposed = u"截图未命名"_s;
  const QString start = folder + u'/' + proposed;
  // FolderExists looks at the part before the last separator, here the documents folder itself. If
  // that is empty or missing, the dialog starts with the bare file name.
  const auto path = port::ui::SaveFile(nullptr, !folder.isEmpty() && FolderExists(start) ? start : proposed,
                                       u"BMP文件 (*.bmp)|*.bmp|JPEG (*.jpg;*.jpeg)|*.jpg;*.jpeg|GIF (*.gif)|*.gif||"_s);
  // An empty path saves nothing, and the result is TRUE all the same.
  if (!path.OwnerGone() && !path->isEmpty()) m_owner->SaveChosen(*path);
  return TRUE;
}

BOOL CCaptureToolBarDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT command = LOWORD(wParam);
  if (command >= kToolRectangle && command <= kToolFinish) {
    OnToolCommand(command);
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

LRESULT CCaptureToolBarDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // The background is filled here, and WM_PAINT adds just the two border lines on top.
    case WM_ERASEBKGND: {
      auto* dc = reinterpret_cast<CDC*>(wParam);
      CRect client;
      GetClientRect(&client);
      dc->FillSolidRect(client, kPanelBackground);
      return TRUE;
    }
    case WM_PAINT: {
      auto* dc = reinterpret_cast<CDC*>(wParam);
      if (QPainter* painter = dc->GetPainter()) {
        CRect client;
        GetClientRect(&client);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(ToQColor(kPanelBorder), 1));
        // Half-pixel coordinates centre the 1-pixel pen on whole pixels, and the white line lies
        // one pixel further in.
        painter->drawRoundedRect(QRectF(0.5, 0.5, client.Width() - 1, client.Height() - 1), 2, 2);
        painter->setPen(QPen(Qt::white, 1));
        painter->drawRoundedRect(QRectF(1.5, 1.5, client.Width() - 3, client.Height() - 3), 1, 1);
      }
      return 0;
    }
    default:
      return CDialog::WindowProc(message, wParam, lParam);
  }
}

}  // namespace camera
