/*
 * Gives the gallery's pages a shared base: a child window that paints its own flat background and
 * owns its caption labels, with createPage needed before title or note because the labels are
 * children of the page.
 */
#include "pages.h"
#include "port/ui/gdi.h"

using namespace Qt::StringLiterals;

LRESULT GalleryPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ERASEBKGND) {
    CRect client;
    GetClientRect(&client);
    // The message carries a CDC pointer in wParam here, not a device context handle.
    reinterpret_cast<CDC*>(wParam)->FillSolidRect(client, RGB(250, 252, 255));
    return TRUE;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

BOOL GalleryPage::createPage(CWnd* parent, const RECT& area) {
  // Without WS_VISIBLE the page stays hidden until the dialog shows it.
  return CreateEx(0, u"GalleryPage"_s, {}, WS_CHILD, area, parent, 0);
}

void GalleryPage::title(const QString& text, int x, int y, int width) {
  // Made on the first title and shared by the later ones.
  if (m_titleFont.IsNull()) m_titleFont.CreateFont(12, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, u"宋体"_s);
  auto label = std::make_unique<CStatic>();
  label->Create(text, WS_CHILD | WS_VISIBLE | SS_CENTERIMAGE | SS_NOPREFIX, RECT{x, y, x + width, y + 16}, this);
  label->SetFont(&m_titleFont);
  m_labels.push_back(std::move(label));
}

void GalleryPage::note(const QString& text, const RECT& rect) {
  auto label = std::make_unique<CStatic>();
  label->Create(text, WS_CHILD | WS_VISIBLE | SS_NOPREFIX, rect, this);
  m_labels.push_back(std::move(label));
}
