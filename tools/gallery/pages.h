// The pages of the gallery: child windows of the gallery dialog's content area, each holding
// one family of controls in their states.
#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "port/ui/gdi.h"
#include "port/ui/static.h"
#include "port/ui/wnd.h"

class Pictures;

class GalleryPage : public CWnd {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  BOOL createPage(CWnd* parent, const RECT& area);
  // A section title at (x, y).
  void title(const QString& text, int x, int y, int width = 360);
  // A caption under or beside a control.
  void note(const QString& text, const RECT& rect);

 private:
  std::vector<std::unique_ptr<CStatic>> m_labels;
  CFont m_titleFont;
};

using PageMaker = std::unique_ptr<GalleryPage> (*)(CWnd* parent, const RECT& area, const Pictures& pictures);

std::unique_ptr<GalleryPage> MakeButtonsPage(CWnd* parent, const RECT& area, const Pictures& pictures);
std::unique_ptr<GalleryPage> MakeToolbarsPage(CWnd* parent, const RECT& area, const Pictures& pictures);
std::unique_ptr<GalleryPage> MakeTextPage(CWnd* parent, const RECT& area, const Pictures& pictures);
std::unique_ptr<GalleryPage> MakeListsPage(CWnd* parent, const RECT& area, const Pictures& pictures);
std::unique_ptr<GalleryPage> MakeControlsPage(CWnd* parent, const RECT& area, const Pictures& pictures);
