// The main window's background: frame, splitter and search band.
#include "window/homedeck_base_dlg.h"

#include "manager/dialog_templates.h"

using namespace Qt::StringLiterals;

namespace {

// Places of the frame pictures in the dialog base's arrays (bitmap entry, size entry).
struct FrameSlot {
  std::size_t bitmap;
  std::size_t size;
};
// The two arrays are ordered differently: the top-left corner is bitmap 1 but size 3, the left
// edge bitmap 3 but size 6. Hence the pair for each place.
constexpr FrameSlot kTop{0, 1};
constexpr FrameSlot kLeftTop{1, 3};
constexpr FrameSlot kRightTop{2, 2};
constexpr FrameSlot kLeft{3, 6};
constexpr FrameSlot kRight{4, 7};
constexpr FrameSlot kBottom{5, 8};
constexpr FrameSlot kLeftBottom{6, 4};
constexpr FrameSlot kRightBottom{7, 5};
constexpr FrameSlot kCentre{8, 9};

// Must stay in the order of the Piece enum, since one index serves the file name, the bitmap and
// the size.
constexpr const char16_t* kPieceFiles[CHomedeckBaseDlg::kPieceCount] = {
    u"BackSplite.bmp",    u"SearchBkl.bmp",     u"SearchBkm.bmp",    u"SearchBkr.bmp",    u"SearchLeftBkl.bmp",
    u"SearchLeftBkm.bmp", u"SearchLeftBkr.bmp", u"SearchMidBkl.bmp", u"SearchMidBkm.bmp", u"SearchMidBkr.bmp"};

constexpr int kColumnRight = 265;  // right edge of the contact column
constexpr int kBoxRowLeft = 272;   // left edge of the right-hand area

// `bitmap` (or its part `source`) stretched over (x, y, w, h); a picture that did not load
// and an empty place paint nothing.
void Stretch(CDC* dc, const CBitmap& bitmap, LONG x, LONG y, LONG w, LONG h, const RECT& source = {}) {
  if (bitmap.IsNull() || w <= 0 || h <= 0) return;
  dc->DrawBitmap(RECT{x, y, x + w, y + h}, bitmap, source);
}

}  // namespace

CHomedeckBaseDlg::CHomedeckBaseDlg() : CBaseDlg(homedeck::templates::kMainWindow, nullptr) {}

CHomedeckBaseDlg::~CHomedeckBaseDlg() = default;

void CHomedeckBaseDlg::SetBitMapPath(QString strPath) {
  // The frame's nine pictures, then this window's own ten.
  CBaseDlg::SetBitMapPath(strPath);
  for (std::size_t i = 0; i < m_pieces.size(); ++i) {
    const QString file = strPath + QString::fromUtf16(kPieceFiles[i]);
    // Drops the picture of an earlier path, so GetPiece gives null until the new one is read.
    m_pieces[i] = CBitmap();
    m_pieceSizes[i] = PictureFileSize(file);
    // A file whose size could not be found gets an empty path.
    ReadAtFirstPaint(m_pieces[i], m_pieceSizes[i].cx > 0 ? file : QString());
  }
}

void CHomedeckBaseDlg::DrawBackImage(CDC* pDC, CRect rc) {
  const auto frame = [this](FrameSlot slot) -> const CBitmap& { return m_bmpFrame[slot.bitmap]; };
  const auto recorded = [this](FrameSlot slot) { return m_szFrame[slot.size]; };
  if (!pDC) return;
  // Must come before the null test below, because the pictures deferred by SetBitMapPath are read
  // here.
  ReadPendingPictures();
  // The top-left corner stands for the whole set: without it nothing is painted.
  if (frame(kLeftTop).IsNull()) return;
  // The main window passes its client rectangle, so there L and T are 0 and R and B are the width
  // and height.
  const LONG L = rc.left;
  const LONG T = rc.top;
  const LONG R = rc.right;
  const LONG B = rc.bottom;
  const LONG W = R - L;
  const auto corner = [this, pDC](const CBitmap& bitmap, LONG left, LONG top, LONG right, LONG bottom) {
    DrawCornerImage(&bitmap, pDC, CRect(left, top, right, bottom));
  };
  const CSize lt = frame(kLeftTop).GetSize();
  const CSize lb = frame(kLeftBottom).GetSize();
  const CSize rt = frame(kRightTop).GetSize();
  const CSize rb = frame(kRightBottom).GetSize();

  corner(frame(kLeftTop), L, T, lt.cx, lt.cy);
  corner(frame(kLeftBottom), L, B - lb.cy - T, lb.cx, B);
  corner(frame(kRightTop), R - rt.cx - L, T, W, rt.cy);
  corner(frame(kRightBottom), R - rb.cx - L, B - rb.cy - T, W, B - T);

  // Both side edges run from under the top-right corner down to the bottom-right corner.
  const LONG edgeTop = T + rt.cy;
  // With B = 600, T = 0, a top corner 100 high and a bottom corner 40 high, the edges start at 100
  // and are 460 high, ending at 560.
  const LONG edgeHeight = B - edgeTop - T - rb.cy;
  Stretch(pDC, frame(kLeft), 0, edgeTop, frame(kLeft).Width(), edgeHeight);
  Stretch(pDC, frame(kRight), R - frame(kRight).Width() - L, edgeTop, frame(kRight).Width(), edgeHeight);

  // With the middle image the top strip spans the full width; otherwise it fills the gap between
  // the two corners.
  if (m_bMiddleImage)
    Stretch(pDC, frame(kTop), 0, 0, W, frame(kTop).Height());
  else
    Stretch(pDC, frame(kTop), lt.cx, 0, W - lt.cx - rt.cx, frame(kTop).Height());
  Stretch(pDC, frame(kBottom), lb.cx, B - frame(kBottom).Height() - T, (R - rb.cx - L) - lb.cx,
          frame(kBottom).Height());

  if (m_bMiddleImage) {
    // Starts 30 pixels above the lower edge of the top-left corner and ends where the bottom-left
    // corner begins.
    Stretch(pDC, MiddleImage(), 0, lt.cy - 30, W, B - lb.cy - lt.cy - T + 30);
  } else {
    Stretch(pDC, frame(kCentre), recorded(kLeft).cx, recorded(kTop).cy,
            R - recorded(kRight).cx - recorded(kLeft).cx - L, B - recorded(kBottom).cy - recorded(kTop).cy - T);
  }

  const CBitmap& splitter = GetPiece(kSplitter);
  // Both forms end 40 pixels above the bottom, as 104 + (B - 144) = B - 40. The collapsed one hugs
  // the right edge and leaves out the last two columns of the picture.
  if (m_nCollapsed == 0)
    Stretch(pDC, splitter, kColumnRight, T + 104, 7, B - T - 144);
  else
    Stretch(pDC, splitter, R - 7, T + 104, 5, B - T - 144, RECT{0, 0, splitter.Width() - 2, splitter.Height()});

  const LONG bandRight = m_nCollapsed == 0 ? kColumnRight : R - 7;
  const bool contacts = m_nContactTab == 1;
  // The middle and right pieces are taken as first + 1 and first + 2, so the enum has to keep each
  // band's three pieces together.
  const std::size_t first = contacts ? kMidBandLeft : kLeftBandLeft;
  const LONG bandHeight = contacts ? 92 : 70;
  const CSize left = m_pieceSizes[first];
  const CSize right = m_pieceSizes[first + 2];
  // One pixel is left free for the window's edge, and the width shrinks by as much, so the piece
  // still ends at left.cx where the middle one begins.
  Stretch(pDC, m_pieces[first], L + 1, T + 102, left.cx - L - 1, bandHeight);
  Stretch(pDC, m_pieces[first + 1], left.cx, T + 102, bandRight - right.cx - left.cx, bandHeight);
  Stretch(pDC, m_pieces[first + 2], bandRight - right.cx, T + 102, right.cx, bandHeight);

  if (m_nCollapsed == 0) {
    const CSize boxLeft = m_pieceSizes[kBoxLeft];
    const CSize boxRight = m_pieceSizes[kBoxRight];
    Stretch(pDC, GetPiece(kBoxLeft), kBoxRowLeft, T + 148, boxLeft.cx, 61);
    // With R = 800 and end pieces 10 wide, the middle runs from 282 for 508 pixels and meets the
    // right piece at 790.
    Stretch(pDC, GetPiece(kBoxMiddle), kBoxRowLeft + boxLeft.cx, T + 148, R - boxRight.cx - boxLeft.cx - kBoxRowLeft,
            61);
    Stretch(pDC, GetPiece(kBoxRight), R - boxRight.cx, T + 148, boxRight.cx - 1, 61);
  }
}
