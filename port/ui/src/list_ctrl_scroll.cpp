// The report list's vertical scroll bar and background picture.
#include <QScrollBar>
#include <QWidget>

#include "list_ctrl_private.h"
#include "port/ui/gdi.h"
#include "port/ui/scroll_action.h"

QScrollBar* CListCtrl::CreateVerticalScrollBar(QWidget* parent) { return new QScrollBar(Qt::Vertical, parent); }

// The right edge available to the rows: the client width less a shown scroll bar, and at least 0.
// isHidden is used because it reflects the bar's own setting even while the parent window is not
// yet on screen.
int CListCtrl::rowsRight() const {
  RECT client;
  GetClientRect(&client);
  if (m_vbar && !m_vbar->isHidden()) client.right -= m_vbar->width();
  return std::max<int>(0, client.right);
}

// Brings the bar in line with the rows and m_top. The largest value is the top row that still
// fills the page: 25 rows with a page of 10 give 0 to 15.
void CListCtrl::updateScrollBar() {
  if (!m_vbar || !widget()) return;
  const int page = std::max(1, GetCountPerPage());
  const int rows = int(m_rows.size());
  const bool overflow = rows > page;
  const bool wasShown = !m_vbar->isHidden();
  // Setting the range and value would otherwise emit signals as though the user had moved the bar.
  const QSignalBlocker block(m_vbar);
  m_vbar->setRange(0, std::max(0, rows - page));
  m_vbar->setPageStep(page);
  m_vbar->setSingleStep(1);
  m_vbar->setValue(m_top);
  const int width = m_vbar->sizeHint().width();
  m_vbar->setGeometry(widget()->width() - width, 0, width, widget()->height());
  m_vbar->setVisible(overflow);
  // Showing or hiding the bar changes the width left for the columns.
  if (wasShown != overflow) layoutHeader();
  if (!overflow && m_top > 0) scrollTo(0);
}

// The bar moves by messages, as the window would be scrolled by any other scroll bar; the
// bar then shows where the rows really are.
void CListCtrl::onScrollAction(int action) {
  // The bar is tested again after the message, whose handling may have removed it.
  if (port::ui::SendScrollAction(*this, *m_vbar, action) && m_vbar) m_vbar->setSliderPosition(m_top);
}

LRESULT CListCtrl::setBkImage(const LVBKIMAGEW* image) {
  if (!image) return FALSE;
  if ((image->ulFlags & LVBKIF_SOURCE_MASK) == LVBKIF_SOURCE_URL && image->pszImage) {
    QImage picture = port::ui::loadImage(QString::fromUtf16(image->pszImage), std::nullopt);
    // A failed load keeps the current picture and its tiling.
    if (picture.isNull()) return FALSE;
    m_bkImage = std::move(picture);
    m_bkTile = (image->ulFlags & LVBKIF_STYLE_TILE) != 0;
  } else {
    m_bkImage = QImage();
  }
  Invalidate();
  return m_bkImage.isNull() ? FALSE : TRUE;
}

void CListCtrl::eraseBackground(CDC* dc) {
  RECT client;
  GetClientRect(&client);
  if (m_bkColour != CLR_NONE) dc->FillSolidRect(client, m_bkColour);
  if (m_bkImage.isNull()) return;
  // The picture begins under the header and is not moved by scrolling.
  const int top = headerHeight();
  const int w = m_bkImage.width();
  const int h = m_bkImage.height();
  if (!m_bkTile) {
    dc->DrawImage(RECT{0, top, w, top + h}, m_bkImage);
    return;
  }
  for (int y = top; y < client.bottom; y += h)
    for (int x = 0; x < client.right; x += w) dc->DrawImage(RECT{x, y, x + w, y + h}, m_bkImage);
}
