/*
 * Sizes itself to its text and paints itself. SetSizeText measures with the same LabelFont that
 * WM_PAINT draws with, so the width fits.
 */
#include "capture/sel_size_label.h"

#include <QPainter>

#include "capture/capture_ids.h"
#include "port/ui/gdi.h"

using namespace Qt::StringLiterals;

namespace camera {
namespace {

constexpr int kLabelHeight = 20;

QFont LabelFont() {
  CFont font;
  font.CreateFont(-14, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, QString());
  return font.GetQFont();
}

}  // namespace

BOOL CSelSizeLabel::CreateLabel(CWnd* parent) {
  return Create(u"SelSizeLabel"_s, QString(), WS_CHILD, CRect(0, 0, 60, kLabelHeight), parent, kSizeLabelId);
}

void CSelSizeLabel::SetSizeText(const QString& text) {
  SetWindowText(text);
  if (!m_hWnd) return;
  // 3 pixels on each side of the text, matching the left offset of 3 in WM_PAINT.
  const int width = QFontMetrics(LabelFont()).horizontalAdvance(text) + 6;
  CRect rect;
  GetWindowRect(&rect);
  // MoveWindow takes the parent's client coordinates, while GetWindowRect gives screen ones.
  if (CWnd* parent = GetParent()) parent->ScreenToClient(&rect);
  MoveWindow(rect.left, rect.top, width, rect.Height(), TRUE);
}

LRESULT CSelSizeLabel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      // WM_PAINT fills the whole client area, so nothing is erased first.
      return TRUE;
    case WM_PAINT: {
      auto* dc = reinterpret_cast<CDC*>(wParam);
      CRect client;
      GetClientRect(&client);
      dc->FillSolidRect(client, RGB(0, 0, 0));
      if (QPainter* painter = dc->GetPainter()) {
        painter->setPen(Qt::white);
        painter->setFont(LabelFont());
        painter->drawText(QRect(3, 0, client.Width() - 3, client.Height()), Qt::AlignVCenter, GetWindowText());
        // A Qt outline with a 1-pixel pen is one pixel wider and higher than its rectangle.
        painter->drawRect(0, 0, client.Width() - 1, client.Height() - 1);
      }
      return 0;
    }
    case WM_SETFOCUS:
      return 0;
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}

}  // namespace camera
