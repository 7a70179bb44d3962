// The skinned dialog base: frame, caption, caption buttons, corners, hit zones, window shapes and shadow.
#include "lookkit/base_dlg.h"

#include <algorithm>

#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include "lookkit/drawing.h"
#include "lookkit/shadow_image.h"
#include "port/ui/image_size.h"
#include "shared/module_log.h"

using namespace Qt::StringLiterals;

namespace {

// Gives a skinned dialog its self-painted frame, caption buttons, drag and resize zones, cut
// corners, translucency and drop shadow. WindowProc routes messages to the handlers. OnInitDialog
// creates the buttons, applies the shared translucency and shadow values and then enters a
// non-child dialog in a process-wide set, which the _All methods walk and the destructor leaves.
// SetBitMapPath measures the frame pictures and queues them; the next background erase loads them
// and paints the frame through an off-screen bitmap. Translucency and shadow values are static, so
// a value stored through one dialog is seen by the others at their next update.
std::set<CBaseDlg*>& DialogSet() {
  static std::set<CBaseDlg*> set;
  return set;
}

constexpr BYTE kFontFamilySwiss = 0x20;

// Frame pieces: file name, bitmap entry, size entry.
struct FramePiece {
  const char16_t* file;
  int bitmap;
  // Index into m_szFrame, numbered apart from the bitmap index: the top piece is bitmap 0 but size
  // 1. Sizes run from 1 to 9 and bitmaps from 0 to 8, so neither number can stand in for the
  // other.
  int size;
};
constexpr FramePiece kLeft{u"BackgroundL.bmp", 3, 6};
constexpr FramePiece kRight{u"BackgroundR.bmp", 4, 7};
constexpr FramePiece kTop{u"BackgroundT.bmp", 0, 1};
constexpr FramePiece kBottom{u"BackgroundB.bmp", 5, 8};
constexpr FramePiece kCentre{u"BackgroundC.bmp", 8, 9};
constexpr FramePiece kLeftTop{u"BackgroundLT.bmp", 1, 3};
constexpr FramePiece kRightTop{u"BackgroundRT.bmp", 2, 2};
constexpr FramePiece kLeftBottom{u"BackgroundLB.bmp", 6, 4};
constexpr FramePiece kRightBottom{u"BackgroundRB.bmp", 7, 5};
// SetBitMapPath measures and queues just the pieces in this list, so a new piece must be added
// here as well as defined above.
constexpr FramePiece kFramePieces[] = {kLeft,    kRight,    kTop,        kBottom,     kCentre,
                                       kLeftTop, kRightTop, kLeftBottom, kRightBottom};

// Pictures of one caption button in its three states, given relative to the skin folder, and its
// tooltip. The maximize button has two of these sets and swaps between them.
struct CaptionButtonSkin {
  const char16_t* normal;
  const char16_t* hover;
  const char16_t* pressed;
  const char16_t* tip;
};
constexpr CaptionButtonSkin kMinSkin{u"dialog\\MinimizeNormal.bmp", u"dialog\\MinimizeHover.bmp",
                                     u"dialog\\MinimizeDown.bmp", u"最小化"};
constexpr CaptionButtonSkin kMaxSkin{u"dialog\\MaxMizeNormal.bmp", u"dialog\\MaxMizeHover.bmp",
                                     u"dialog\\MaxMizeDown.bmp", u"最大化"};
constexpr CaptionButtonSkin kRestoreSkin{u"dialog\\SmallMizeNormal.bmp", u"dialog\\SamllMizeHover.bmp",
                                         u"dialog\\SmallMizeDown.bmp", u"还原"};
constexpr CaptionButtonSkin kCloseSkin{u"dialog\\CloseNormal.bmp", u"dialog\\CloseHover.bmp", u"dialog\\Closedown.bmp",
                                       u"关闭"};

// Can be called again on a button that already has a skin, which is how the maximize button
// changes its look when the dialog is maximized or restored.
void SkinButton(CButtonEx& button, const CaptionButtonSkin& skin) {
  button.SetBitmaps(lookkit::SkinPath(QString::fromUtf16(skin.normal)),
                    lookkit::SkinPath(QString::fromUtf16(skin.hover)),
                    lookkit::SkinPath(QString::fromUtf16(skin.pressed)), {}, {});
  button.SetToolTip(QString::fromUtf16(skin.tip));
}

}  // namespace

CCornerButton::~CCornerButton() = default;

// Defaults shared by all dialogs. UpdateShadow copies them into a dialog's own shadow after
// checking their ranges, so a value stored here has no visible effect until an update method runs.
int CBaseDlg::m_nSize = 5;
int CBaseDlg::m_nSharpness = 8;
int CBaseDlg::m_nDarkness = 95;
UINT CBaseDlg::m_uPerAlpha = 0;
int CBaseDlg::m_nColorR = 0;
int CBaseDlg::m_nColorG = 0;
int CBaseDlg::m_nColorB = 0;
int CBaseDlg::m_nPosX = 0;
int CBaseDlg::m_nPosY = 0;
// Both switches start on, so OnInitDialog turns shadow and translucency off for each dialog unless
// the switches were cleared before it ran. Clearing them later does not bring the effects back for
// a dialog already initialised.
bool CBaseDlg::s_bNoShadow = true;
bool CBaseDlg::s_bNoAlpha = true;

const std::set<CBaseDlg*>& CBaseDlg::Dialogs() { return DialogSet(); }

CBaseDlg::CBaseDlg(UINT nIDTemplate, CWnd* pParentWnd) : CDialog(nIDTemplate, pParentWnd) {
  // The frame is painted by the dialog itself, so the window has no system frame.
  m_templateStyle = WS_POPUP | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;
  m_fontCaption.CreateFont(12, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, kFontFamilySwiss, u"宋体"_s);
}

// The dialog leaves the set before its window is destroyed, so an _All call made during the
// destruction can't reach it. The derived part is already gone here, so virtual calls end in this
// class's handlers.
CBaseDlg::~CBaseDlg() {
  DialogSet().erase(this);
  if (m_hWnd) DestroyWindow();
}

// --- Creation and initialisation --------------------------------------------------------

int CBaseDlg::OnCreate() {
  ModifyStyle(WS_CAPTION, WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX);
  return 0;
}

// The order matters: the child test and the global switches must settle m_bShadow and m_bAlpha
// before the translucency and shadow calls read them. Registration comes last, so the _All methods
// see a dialog only once it is set up.
BOOL CBaseDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (HICON icon = LoadIconFromFile(lookkit::SkinPath(u"MAIN\\g_icon.ico"_s))) {
    if (QWidget* w = Widget()) w->setWindowIcon(QIcon(QPixmap::fromImage(IconImage(icon))));
    // The icon handle belongs to this method and is released once the window icon has been built
    // from its image, also when there was no widget to give it to.
    DestroyIcon(icon);
  }
  DrawButton();
  // A child dialog gets neither translucency nor shadow and stays out of the set, so HideWnd_All
  // and the other _All methods pass it by.
  const bool child = (CWnd::GetStyle() & WS_CHILD) != 0;
  if (child) m_bShadow = m_bAlpha = FALSE;
  if (s_bNoShadow) m_bShadow = FALSE;
  if (s_bNoAlpha) m_bAlpha = FALSE;
  // Passing the shared percentage back in gives a new dialog the translucency that is currently in
  // force.
  AlphaUpdateWnd(m_uPerAlpha);
  UpdateShadow();
  if (!child) DialogSet().insert(this);
  return TRUE;
}

// Serves both creation and resizing: with create set it makes the enabled buttons, otherwise it
// moves those that have a window. The layout is worked out afresh from the client rectangle each
// time.
void CBaseDlg::PlaceCaptionButtons(bool create) {
  CRect client;
  GetClientRect(&client);
  const lookkit::CaptionButtonPlaces places = lookkit::PlaceCaptionButtons(client, m_bEnableMax != 0);
  // The entries hold references to the member buttons, so creating or moving through an entry acts
  // on the dialog's own button.
  const struct {
    BOOL enabled;
    CCornerButton& button;
    const CRect& place;
    UINT id;
  } buttons[] = {{m_bEnableClose, m_btnClose, places.close, lookkit::kIdCaptionClose},
                 {m_bEnableMax, m_btnMax, places.max, lookkit::kIdCaptionMax},
                 {m_bEnableMin, m_btnMin, places.min, lookkit::kIdCaptionMin}};
  for (const auto& entry : buttons) {
    if (!entry.enabled) continue;
    if (create)
      entry.button.Create(QString(), WS_CHILD | WS_VISIBLE, entry.place, this, entry.id);
    else if (entry.button.m_hWnd)
      entry.button.MoveWindow(entry.place, TRUE);
  }
}

// The buttons must be created first, because the corner shapes need their window handles and
// client sizes. Minimize gets a cut at its lower left and close at its lower right, the two outer
// ends of the row; the maximize button between them gets none.
void CBaseDlg::DrawButton() {
  PlaceCaptionButtons(true);
  if (m_bEnableMin) {
    SkinButton(m_btnMin, kMinSkin);
    m_btnMin.m_cornerShape.nLeftBottomWidth = m_btnMin.m_cornerShape.nLeftBottomHeight = 2;
    m_btnMin.m_cornerShape.hWnd = m_btnMin.m_hWnd;
    ApplyCornerShape(m_btnMin.m_cornerShape, &m_btnMin);
  }
  if (m_bEnableMax) SkinButton(m_btnMax, kMaxSkin);
  if (m_bEnableClose) {
    SkinButton(m_btnClose, kCloseSkin);
    m_btnClose.m_cornerShape.nRightBottomWidth = m_btnClose.m_cornerShape.nRightBottomHeight = 2;
    m_btnClose.m_cornerShape.hWnd = m_btnClose.m_hWnd;
    ApplyCornerShape(m_btnClose.m_cornerShape, &m_btnClose);
  }
}

// Sets a window region with the corners stepped off. The current region stays as it is when the
// shape opts out, the window does not exist or the outline has too many points.
void CBaseDlg::ApplyCornerShape(tagCornerShape& shape, CWnd* window) {
  if (shape.bNoRegion || !window || !window->m_hWnd) return;
  CRect client;
  window->GetClientRect(&client);
  if (lookkit::CornerShapePoints(shape, client.Width(), client.Height()).empty()) return;
  window->SetWindowRgn(lookkit::CornerShapeRegion(shape, client.Width(), client.Height()), TRUE);
}

// --- Messages ----------------------------------------------------------------------------

LRESULT CBaseDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // Decoded for every message but meaningful only for those that carry a position. The macros keep
  // the sign, which matters on a monitor left of or above the primary one, where screen
  // coordinates are negative.
  const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  switch (message) {
    case WM_CREATE:
      result = CDialog::WindowProc(message, wParam, lParam);
      // A result of -1 means that creation failed, so the style change is skipped and the failure
      // is passed on.
      if (result != -1) result = OnCreate();
      break;
    case WM_ERASEBKGND:
      result = OnEraseBkgnd(reinterpret_cast<CDC*>(wParam));
      break;
    case WM_NCHITTEST:
      result = OnNcHitTest(point);
      break;
    case WM_SIZE:
      // The base class handles the new size first, so OnSize lays out the buttons and cuts the
      // corners afterwards.
      CDialog::WindowProc(message, wParam, lParam);
      OnSize(UINT(wParam), LOWORD(DWORD(lParam)), HIWORD(DWORD(lParam)));
      break;
    case WM_LBUTTONDBLCLK:
      OnLButtonDblClk(UINT(wParam), point);
      break;
    case WM_NCLBUTTONDBLCLK:
      OnNcLButtonDblClk(UINT(wParam), point);
      break;
    case WM_NCACTIVATE:
      result = OnNcActivate(BOOL(wParam));
      break;
    case WM_PAINT:
      result = CDialog::WindowProc(message, wParam, lParam);
      // In this port wParam carries a CDC pointer. The queued pictures go on top of what the base
      // class painted and are then dropped, so each lasts for one paint and has to be queued again
      // to reappear.
      if (auto* dc = reinterpret_cast<CDC*>(wParam)) {
        for (const auto& [rect, image] : m_clientDraws) dc->DrawImage(rect, image);
      }
      m_clientDraws.clear();
      break;
    case WM_COMMAND:
      // Clicks on the three caption buttons end here and reach neither the base class nor the
      // shadow; other commands go on to the base class.
      if (HIWORD(DWORD(wParam)) == BN_CLICKED) {
        switch (LOWORD(DWORD(wParam))) {
          case lookkit::kIdCaptionMin:
            OnBnClickedButtonMin();
            return 0;
          case lookkit::kIdCaptionMax:
            OnBnClickedButtonMax();
            return 0;
          case lookkit::kIdCaptionClose:
            OnBnClickedButtonClose();
            return 0;
          default:
            break;
        }
      }
      result = CDialog::WindowProc(message, wParam, lParam);
      break;
    default:
      result = CDialog::WindowProc(message, wParam, lParam);
      break;
  }
  // The shadow hears of a message after the dialog has handled it, so it works with the dialog's
  // new size, position or visibility.
  if (m_shadow.Window()) m_shadow.ParentMessage(this, message, wParam, lParam);
  return result;
}

BOOL CBaseDlg::PreTranslateMessage(MSG* pMsg) {
  // Swallows Enter before dialog handling sees it, so the key can't press a default button and
  // close the dialog. Controls in the dialog don't get this key press either.
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) return TRUE;
  return CDialog::PreTranslateMessage(pMsg);
}

void CBaseDlg::OnSize(UINT nType, int cx, int cy) {
  // Posted rather than sent, so the receiver runs after this resize has been dealt with.
  if (nType == SIZE_MAXIMIZED) PostMessage(WM_BASEDLG_MAXIMIZED, 0, 0);
  m_rcContent = lookkit::ContentRect(cx, cy);
  // A minimized window keeps its old region. In other cases the region has to be rebuilt at each
  // size, since its outline is made from the current width and height.
  if (!IsIconic() && m_bCornerShape) {
    m_cornerShape.hWnd = m_hWnd;
    m_cornerShape.nLeftTopWidth = m_cornerShape.nLeftTopHeight = 2;
    m_cornerShape.nRightTopWidth = m_cornerShape.nRightTopHeight = 2;
    m_cornerShape.nLeftBottomWidth = m_cornerShape.nLeftBottomHeight = 2;
    m_cornerShape.nRightBottomWidth = m_cornerShape.nRightBottomHeight = 2;
    ApplyCornerShape(m_cornerShape, this);
  }
  // Sizes can arrive before DrawButton has run; without a close button window there is nothing to
  // lay out yet.
  if (m_btnClose.m_hWnd) PlaceCaptionButtons(false);
  Invalidate(FALSE);
}

// Rectangle and point are both brought into client coordinates so that they can be compared. Since
// HTCLIENT is passed as the default, a point outside the border zones comes back as HTCAPTION: the
// dialog can be dragged by its bare interior, and a double click there arrives as
// WM_NCLBUTTONDBLCLK.
LRESULT CBaseDlg::OnNcHitTest(CPoint point) {
  CRect window;
  GetWindowRect(&window);
  ScreenToClient(&window);
  ScreenToClient(&point);
  return lookkit::BaseDlgHitTest(window, point, m_bSizeGrip != 0, IsZoomed() != 0, HTCLIENT);
}

CBrush* CBaseDlg::OnCtlColor(CDC* pDC, CWnd*, UINT nCtlColor) {
  switch (nCtlColor) {
    case CTLCOLOR_STATIC:
    case CTLCOLOR_EDIT:
    case CTLCOLOR_BTN:
    case CTLCOLOR_DLG:
      pDC->SetBkMode(TRANSPARENT);
      pDC->SetTextColor(RGB(0, 0, 0));
      // The brush stays a member of the dialog, so the caller must not delete it.
      return &m_hBkBrush;
    default:
      return nullptr;
  }
}

// --- Maximize and restore ---------------------------------------------------------------

CRect CBaseDlg::WorkArea() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return {};
  const QRect area = screen->availableGeometry();
  // QRect's right() and bottom() name the last pixel inside, whereas CRect ends one past it. An
  // area 1920 wide starting at 0 has right() 1919 and gives 1920 here.
  return {area.left(), area.top(), area.right() + 1, area.bottom() + 1};
}

void CBaseDlg::OnBnClickedButtonMin() { ShowWindow(SW_MINIMIZE); }

// SendMessage returns after the command has been handled, so the picture is swapped once the state
// has changed. The button then shows what the next click will do.
void CBaseDlg::OnBnClickedButtonMax() {
  if (IsZoomed()) {
    SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
    if (m_btnMax.m_hWnd) SkinButton(m_btnMax, kMaxSkin);
  } else {
    SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    if (m_btnMax.m_hWnd) SkinButton(m_btnMax, kRestoreSkin);
    Invalidate(TRUE);
  }
}

void CBaseDlg::OnNcLButtonDblClk(UINT, CPoint) {
  if (m_bEnableMax) OnBnClickedButtonMax();
}

void CBaseDlg::OnLButtonDblClk(UINT, CPoint point) {
  // The caption row of the frame is the band that restores a maximized dialog.
  if (IsZoomed() && point.y >= 0 && point.y < 28) ShowWindow(SW_RESTORE);
}

// --- Set of dialogs ----------------------------------------------------------------------

BOOL CBaseDlg::HideWnd_All() {
  for (CBaseDlg* dialog : DialogSet())
    if (dialog->m_hWnd) dialog->ShowWindow(SW_HIDE);
  return TRUE;
}

// --- Images ------------------------------------------------------------------------------

namespace {

void LogUnreadablePicture(const QString& strFile) {
  ModuleLog::Write(u"-", 0, u"--", 2, u"CBaseDlg::SetImage", u"加载图片失败(%s)", strFile.utf16());
}

}  // namespace

// Loads into a temporary first, so that a file that can't be read leaves bmp with the picture it
// had.
void CBaseDlg::SetImage(CBitmap& bmp, const QString& strFile) {
  CBitmap loaded;
  if (!loaded.LoadFromFile(strFile, std::nullopt)) {
    LogUnreadablePicture(strFile);
    return;
  }
  bmp = loaded;
}

// Returns 0 by 0 for an unreadable file and logs it; SetBitMapPath takes a width of zero as the
// sign to skip the piece.
CSize CBaseDlg::PictureFileSize(const QString& strFile) {
  const QSize size = port::ui::ImageFileSize(strFile);
  if (size.isEmpty()) {
    LogUnreadablePicture(strFile);
    return {};
  }
  return {size.width(), size.height()};
}

void CBaseDlg::SetImageSize(const CBitmap* pBmp, CSize& size) {
  if (pBmp && !pBmp->IsNull()) size = pBmp->GetSize();
}

const CBitmap& CBaseDlg::MiddleImage() {
  if (!m_middleRead) {
    // Set before the attempt, so a missing file is tried and logged once and not at every paint.
    // SetBitMapPath clears the flag for a new folder.
    m_middleRead = true;
    SetImage(m_bmpMiddle, m_strBitmapPath + u"BackgroundM.bmp"_s);
  }
  return m_bmpMiddle;
}

// strPath is joined directly to the file names, so it must end with a separator. Sizes are known
// as soon as this returns, while the pictures themselves are loaded by the next DrawBackImage.
void CBaseDlg::SetBitMapPath(QString strPath) {
  m_strBitmapPath = strPath;
  m_bmpMiddle = CBitmap();
  m_middleRead = false;
  // A piece whose file does not read keeps the picture it had (or was to read) and its size.
  for (const FramePiece& piece : kFramePieces) {
    const QString file = strPath + QString::fromUtf16(piece.file);
    const CSize size = PictureFileSize(file);
    if (size.cx <= 0) continue;
    m_szFrame[std::size_t(piece.size)] = size;
    ReadAtFirstPaint(m_bmpFrame[std::size_t(piece.bitmap)], file);
  }
}

// The queue is keyed by the bitmap's address: a second request for the same bitmap replaces the
// first, and an empty name cancels it. The bitmap must stay alive and in place until the queue is
// read.
void CBaseDlg::ReadAtFirstPaint(CBitmap& bmp, const QString& strFile) {
  if (strFile.isEmpty())
    m_pendingPictures.erase(&bmp);
  else
    m_pendingPictures[&bmp] = strFile;
}

void CBaseDlg::ReadPendingPictures() {
  // The queue is emptied before loading begins, so later paints find nothing to do and a file that
  // fails is not tried again.
  for (const auto& [bmp, file] : std::exchange(m_pendingPictures, {})) SetImage(*bmp, file);
}

// Source and target rectangles have the same size, so a corner is copied unscaled where the edges
// are stretched.
void CBaseDlg::DrawCornerImage(const CBitmap* pBmp, CDC* pDC, CRect rc) {
  if (!pBmp || pBmp->IsNull() || !pDC || rc.IsRectEmpty()) return;
  pDC->DrawBitmap(rc, *pBmp, RECT{0, 0, rc.Width(), rc.Height()});
}

// Paints the frame into rc: corners first, then side edges, top, bottom and the filling, with
// later pieces covering earlier ones where they overlap. Some positions use the loaded bitmaps and
// others the recorded sizes, so both must describe the same pictures.
void CBaseDlg::DrawBackImage(CDC* pDC, CRect rc) {
  ReadPendingPictures();
  const auto bmp = [this](const FramePiece& p) -> const CBitmap& { return m_bmpFrame[std::size_t(p.bitmap)]; };
  const auto rec = [this](const FramePiece& p) { return m_szFrame[std::size_t(p.size)]; };
  // The left top corner stands for the whole skin: without it no piece is painted.
  if (bmp(kLeftTop).IsNull()) return;
  const LONG L = rc.left;
  const LONG T = rc.top;
  const LONG R = rc.right;
  const LONG B = rc.bottom;
  const auto stretch = [pDC](const CBitmap& bitmap, LONG x, LONG y, LONG w, LONG h) {
    if (!bitmap.IsNull() && w > 0 && h > 0) pDC->DrawBitmap(RECT{x, y, x + w, y + h}, bitmap);
  };
  const auto corner = [this, pDC](const CBitmap& bitmap, LONG x, LONG y, LONG w, LONG h) {
    DrawCornerImage(&bitmap, pDC, CRect(x, y, x + w, y + h));
  };
  const CSize lt = bmp(kLeftTop).GetSize();
  const CSize lb = bmp(kLeftBottom).GetSize();
  const CSize rt = bmp(kRightTop).GetSize();
  const CSize rb = bmp(kRightBottom).GetSize();
  corner(bmp(kLeftTop), L, T, lt.cx - L, lt.cy - T);
  corner(bmp(kLeftBottom), L, B - lb.cy - T, lb.cx - L, lb.cy + T);
  corner(bmp(kRightTop), R - rt.cx - L, T, rt.cx, rt.cy - T);
  corner(bmp(kRightBottom), R - rb.cx - L, B - rb.cy - T, rb.cx, rb.cy);
  // Both side edges take their length from the right-hand corners, so the left corners need
  // matching heights. With T = 0, B = 300, a right top corner 30 high and a right bottom one 5
  // high, the edges start at y = 30 and are 265 high.
  const LONG edgeHeight = B - 2 * T - rt.cy - rec(kRightBottom).cy;
  stretch(bmp(kLeft), 0, T + rt.cy, bmp(kLeft).Width(), edgeHeight);
  stretch(bmp(kRight), R - bmp(kRight).Width() - L, T + rt.cy, bmp(kRight).Width(), edgeHeight);
  // With a middle image the top strip spans the full width, over the corners already painted;
  // otherwise it fills only the gap between them.
  if (m_bMiddleImage)
    stretch(bmp(kTop), 0, 0, R - L, bmp(kTop).Height());
  else
    stretch(bmp(kTop), rec(kLeftTop).cx, 0, R - rec(kRightTop).cx - rec(kLeftTop).cx - L, bmp(kTop).Height());
  stretch(bmp(kBottom), lb.cx, B - bmp(kBottom).Height() - T, R - rb.cx - L - lb.cx, bmp(kBottom).Height());
  if (m_bMiddleImage) {
    // The middle image starts 30 pixels higher than the centre piece would and is 30 taller, so
    // both end on the same row. With T = 0, B = 300, a left top size of 40 and a left bottom size
    // of 10, it runs from 10 to 290, the centre piece from 40 to 290.
    stretch(MiddleImage(), 0, rec(kLeftTop).cy - 30, R - L, B - rec(kLeftBottom).cy - rec(kLeftTop).cy - T + 30);
  } else {
    stretch(bmp(kCentre), rec(kLeft).cx, rec(kLeftTop).cy, R - rec(kRight).cx - rec(kLeft).cx - L,
            B - rec(kLeftBottom).cy - rec(kLeftTop).cy - T);
  }
}

// Composes frame, flag and caption off screen and copies the result in one step, so the
// half-painted stages don't flicker on the window.
BOOL CBaseDlg::OnEraseBkgnd(CDC* pDC) {
  if (!pDC) return FALSE;
  CRect rc;
  GetWindowRect(&rc);
  ScreenToClient(&rc);
  CBitmap buffer;
  // At least one pixel each way is requested, so an empty window still asks for a valid bitmap
  // size.
  if (!buffer.CreateCompatibleBitmap(pDC, std::max<LONG>(rc.Width(), 1), std::max<LONG>(rc.Height(), 1))) return FALSE;
  {
    // The inner block ends the memory DC's life before the bitmap selected into it is copied to
    // the window.
    CDC memory;
    memory.CreateCompatibleDC(pDC);
    memory.SelectObject(&buffer);
    DrawBackImage(&memory, rc);
    if (m_bHasCaption) {
      DrawResPictrue(lookkit::SkinPath(u"main\\flag.png"_s), &memory, 8, 8, 22, 18);
      memory.SetBkMode(TRANSPARENT);
      memory.SetTextColor(RGB(0, 0, 0));
      memory.SelectObject(&m_fontCaption);
      memory.DrawText(m_strCaption, CRect(35, 11, rc.right - 50, 28), 0);
    }
  }
  pDC->DrawBitmap(CRect(0, 0, buffer.Width(), buffer.Height()), buffer);
  return TRUE;
}

void CBaseDlg::SetCaption(const QString& str, BOOL bRedraw) {
  m_bHasCaption = TRUE;
  m_strCaption = str;
  SetWindowText(str);
  if (bRedraw && m_hWnd) Invalidate(TRUE);
}

// Queues the picture for the next WM_PAINT instead of drawing at once. A cx or cy of -1 takes that
// measure from the image: a 32 by 16 picture with cx = 64 and cy = -1 is drawn 64 by 16. Without a
// window or a readable image nothing is queued.
void CBaseDlg::DrawBmp(int x, int y, const QString& strFile, int cx, int cy) {
  const QImage image = port::ui::LoadImage(strFile);
  if (image.isNull() || !m_hWnd) return;
  const int width = cx == -1 ? image.width() : cx;
  const int height = cy == -1 ? image.height() : cy;
  m_clientDraws.emplace_back(CRect(x, y, x + width, y + height), image);
  Invalidate(FALSE);
}

// Window shapes of the skinned dialog base: small corners, colour-key regions, corner
// bitmaps, and the region without the children.
void CBaseDlg::SetupRegion() {
  CRect window;
  GetWindowRect(&window);
  SetWindowRgn(lookkit::SmallCornerRegion(window.Width(), window.Height()), TRUE);
}

// Sets pRgn to the rectangle rc, moved to the origin, less its pixels of colour clr. It returns
// FALSE both for bad input and when no pixel matches; from the CreateRectRgn call on, pRgn then
// holds the full rectangle.
BOOL CBaseDlg::CreateRegion(RECT rcIn, CRgn* pRgn, CDC* pDC, COLORREF clr) {
  if (!pDC || !pRgn) return FALSE;
  const CRect rc(rcIn);
  pRgn->CreateRectRgn(0, 0, rc.Width(), rc.Height());
  const CBitmap* bitmap = pDC->GetCurrentBitmap();
  if (!bitmap || bitmap->IsNull()) return FALSE;
  const QImage& image = bitmap->GetImage();
  if (rc.left < 0 || rc.top < 0 || rc.right > image.width() || rc.bottom > image.height() || rc.left > rc.right ||
      rc.top > rc.bottom)
    return FALSE;
  const QRgb key = qRgb(GetRValue(clr), GetGValue(clr), GetBValue(clr)) & 0xFFFFFF;
  QRegion cut;
  for (int y = 0; y < rc.Height(); ++y)
    for (int x = 0; x < rc.Width(); ++x) {
      const QRgb pixel = image.pixel(rc.left + x, rc.top + y);
      // Only fully opaque pixels count as key colour, so a translucent pixel of the same colour is
      // kept.
      if (qAlpha(pixel) == 255 && (pixel & 0xFFFFFF) == key) cut += QRect(x, y, 1, 1);
    }
  if (cut.isEmpty()) return FALSE;
  *pRgn = CRgn(pRgn->GetRegion() - cut);
  return TRUE;
}

void CBaseDlg::SetCornerShape(CDC* pDC, COLORREF clr, const QString& strFile, CRgn& rgn, int nCorner, CRect rc) {
  CBitmap corner;
  if (!corner.LoadFromFile(strFile, std::nullopt)) return;
  SetupRegion();
  // The corner's shape is its pixels of the key colour: those are cut from the window.
  CDC memory;
  memory.CreateCompatibleDC(pDC);
  memory.SelectObject(&corner);
  CRgn kept;
  if (!CreateRegion(CRect(0, 0, corner.Width(), corner.Height()), &kept, &memory, clr)) return;
  QRegion cut = QRegion(0, 0, corner.Width(), corner.Height()) - kept.GetRegion();
  // The cut is in the picture's own coordinates and must be moved to its corner of the window;
  // corner 0, left top, is already in place. In a 400 by 300 window corner 3 moves by (397, 297),
  // which puts a 3 by 3 picture exactly in the bottom right.
  switch (nCorner) {
    case 1:
      cut.translate(rc.Width() - corner.Width(), 0);
      break;
    case 2:
      cut.translate(0, rc.Height() - 3);
      break;
    case 3:
      cut.translate(rc.Width() - 3, rc.Height() - 3);
      break;
    default:
      break;
  }
  rgn = CRgn(rgn.GetRegion() - cut);
}

void CBaseDlg::SetMainRect() {
  if (m_strBitmapPath.isEmpty()) return;
  CRect window;
  GetWindowRect(&window);
  CRgn region;
  region.CreateRectRgn(0, 0, window.Width(), window.Height());
  CDC dc;
  // The position in this list is the corner number that SetCornerShape uses to place the cut, so
  // the order must not change.
  const QString names[] = {u"left_top.bmp"_s, u"right_top.bmp"_s, u"left_bottom.bmp"_s, u"right_bottom.bmp"_s};
  for (int corner = 0; corner < 4; ++corner)
    SetCornerShape(&dc, RGB(255, 0, 255), m_strBitmapPath + names[corner], region, corner, window);
  SetWindowRgn(&region, TRUE);
}

// The caller owns the returned region and must delete it.
CRgn* CBaseDlg::GetNCPaintRegion(HWND hWnd) {
  CRect window;
  GetWindowRect(&window);
  QRegion region(0, 0, window.Width(), window.Height());
  if (CWnd* owner = CWnd::FromHandle(hWnd); owner && owner->Widget()) {
    for (QWidget* child : owner->Widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (child->isWindow()) continue;
      const QPoint topLeft = child->mapTo(owner->Widget()->window(), QPoint(0, 0));
      region -= QRect(topLeft, child->size());
    }
  }
  return new CRgn(region);
}

// Translucency and drop shadow of the skinned dialogs, with the parameters all dialogs share.
namespace {

HINSTANCE g_shadowInstance = nullptr;

// Constant alpha of a translucency percentage (0 opaque, 100 invisible).
BYTE TranslucencyAlpha(UINT percent) { return BYTE(double(100 - std::min(percent, 100u)) * 255.0 / 100.0); }

}  // namespace

BOOL CBaseDlg::InitializeShadowWnd(HINSTANCE hInst) {
  // Composition never switches shadows off here: the shadow is a translucent top-level
  // window of its own.
  g_shadowInstance = hInst;
  return TRUE;
}

void CBaseDlg::AlphaUpdateWnd(UINT uPerAlpha) {
  // Leaving before the assignment means that a dialog without translucency doesn't change the
  // shared percentage.
  if (!m_bAlpha) return;
  m_uPerAlpha = uPerAlpha;
  if (uPerAlpha == 0) {
    // Going back to opaque sets full alpha first, then drops the layered style and repaints at
    // once. The colour argument has no effect, as only LWA_ALPHA is given.
    SetLayeredWindowAttributes(RGB(255, 22, 255), 255, LWA_ALPHA);
    ModifyStyleEx(WS_EX_LAYERED, 0);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    return;
  }
  // The layered style must be set first, because Win32 accepts these attributes only on a layered
  // window. Of 255, 50 percent gives 127 after truncation, and 100 or more gives 0.
  ModifyStyleEx(0, WS_EX_LAYERED);
  SetLayeredWindowAttributes(RGB(255, 22, 255), TranslucencyAlpha(uPerAlpha), LWA_ALPHA);
}

BOOL CBaseDlg::AlphaUpdateWnd_All(UINT uPerAlpha) {
  for (CBaseDlg* dialog : Dialogs()) {
    if (!dialog->m_hWnd) continue;
    dialog->AlphaUpdateWnd(uPerAlpha);
    dialog->_UpdateShadowDarkness(UINT(lookkit::DerivedDarkness(m_uPerAlpha, UINT(m_nDarkness))));
  }
  return TRUE;
}

// Zero hides the shadow and returns FALSE. Any other value creates the shadow if needed and shows
// it without activating it; above 255 the stored darkness stays as it was.
BOOL CBaseDlg::_UpdateShadowDarkness(UINT n) {
  if (n == 0) {
    if (CWnd* shadow = m_shadow.Window()) shadow->ShowWindow(SW_HIDE);
    return FALSE;
  }
  _TryCreateShadow();
  CWnd* shadow = m_shadow.Window();
  if (shadow && !shadow->IsWindowVisible()) shadow->ShowWindow(SW_SHOWNA);
  if (n <= 255) {
    m_shadow.m_darkness = BYTE(n);
    if (m_shadow.GetStatus() & CDropShadow::kVisible) m_shadow.Render(this);
  }
  return TRUE;
}

BOOL CBaseDlg::UpdateShadowDarkness(UINT n) {
  // The base darkness is stored, not the derived one, so a later change of translucency can derive
  // from it again.
  m_nDarkness = int(n);
  return _UpdateShadowDarkness(UINT(lookkit::DerivedDarkness(m_uPerAlpha, n)));
}

BOOL CBaseDlg::UpdateShadowDarkness_All(UINT n) {
  for (CBaseDlg* dialog : Dialogs()) {
    if (!dialog->m_hWnd) continue;
    m_nDarkness = int(n);
    dialog->_UpdateShadowDarkness(UINT(lookkit::DerivedDarkness(m_uPerAlpha, n)));
  }
  return TRUE;
}

void CBaseDlg::_TryCreateShadow() {
  if (m_bShadow && !m_shadow.Window() && m_hWnd) m_shadow.Create(this);
}

void CBaseDlg::UpdateShadow() {
  if (!m_bShadow) return;
  if (!_UpdateShadowDarkness(UINT(m_nSharpness))) return;
  CDropShadow& s = m_shadow;
  bool changed = false;
  // Copies a value and notes whether it differed, so that one Render at the end covers all the
  // changed fields.
  const auto apply = [&changed](auto& field, auto value) {
    if (field != value) changed = true;
    field = value;
  };
  if (m_nSize >= -20 && m_nSize <= 20) apply(s.m_size, static_cast<signed char>(m_nSize));
  if (UINT(m_nSharpness) <= 20) apply(s.m_sharpness, BYTE(m_nSharpness));
  if (UINT(m_nDarkness) <= 255) apply(s.m_darkness, BYTE(m_nDarkness));
  // The two offsets are taken as a pair: with 5 and 30 neither is applied, and the shadow keeps
  // its position.
  if (m_nPosX >= -20 && m_nPosX <= 20 && m_nPosY >= -20 && m_nPosY <= 20) {
    apply(s.m_xOffset, static_cast<signed char>(m_nPosX));
    apply(s.m_yOffset, static_cast<signed char>(m_nPosY));
  }
  apply(s.m_colour, RGB(BYTE(m_nColorR), BYTE(m_nColorG), BYTE(m_nColorB)));
  if (changed && (s.GetStatus() & CDropShadow::kVisible)) s.Render(this);
}
