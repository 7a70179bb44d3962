// The skinned base of the main window: the nine-piece frame of the dialog base plus the
// splitter between the contact column and the right-hand area and the pieces of the search
// band under the head picture.
#pragma once

#include <array>

#include <QString>

#include "lookkit/base_dlg.h"
#include "port/visibility.h"

class ZV_TEST_API CHomedeckBaseDlg : public CBaseDlg {
 public:
  // The pieces this class adds to the frame, in loading order.
  enum Piece {
    kSplitter,
    kBoxLeft,
    kBoxMiddle,
    kBoxRight,
    kLeftBandLeft,
    kLeftBandMiddle,
    kLeftBandRight,
    kMidBandLeft,
    kMidBandMiddle,
    kMidBandRight,
    kPieceCount
  };

  CHomedeckBaseDlg();
  ~CHomedeckBaseDlg() override;

  // Paints the whole background of the rectangle (client coordinates of the window).
  void DrawBackImage(CDC* pDC, CRect rc) override;
  // `strPath` ends with a separator; the frame and the ten pieces load from it, their sizes
  // now and their pixels at the first paint.
  void SetBitMapPath(QString strPath) override;

  // The piece's picture: null until the first paint read it.
  const CBitmap& GetPiece(Piece which) const { return m_pieces[std::size_t(which)]; }

  // Kept by the main window: non-zero while the right-hand column is collapsed.
  int m_nCollapsed = 0;
  // Kept by the main window: the selected main tab (1: contacts, which has the taller band).
  int m_nContactTab = 0;

 private:
  std::array<CBitmap, kPieceCount> m_pieces;
  std::array<CSize, kPieceCount> m_pieceSizes{};
};
