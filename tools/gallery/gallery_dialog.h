// The gallery's window: a common skinned dialog with a page bar, the pages of controls, a
// menu button, a message-box button and OK and Cancel. Closing it in any way (the close
// button, OK, Cancel, Escape) ends the program.
#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "lookkit/button_ex.h"
#include "lookkit/common_dlg.h"
#include "lookkit/menu_xp.h"
#include "lookkit/tab_ctrl_x.h"
#include "pages.h"

class Pictures;

class GalleryDialog : public CCommonDlg {
 public:
  explicit GalleryDialog(const Pictures& pictures);
  ~GalleryDialog() override;

  int pageCount() const { return int(m_pages.size()); }
  // A file-name-friendly name of the page.
  QString pageName(int index) const;
  void showPage(int index);
  // The menu the menu button opens (made anew).
  CMenuXP& menu();
  // Where the menu button opens its menu, in screen coordinates.
  CPoint menuPoint() const;

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 protected:
  void CloseDialog() override;
  void OnOK() override { CloseDialog(); }
  void OnCancel() override { CloseDialog(); }

 private:
  const Pictures& m_pictures;
  CTabCtrlX m_pageBar;
  std::vector<std::unique_ptr<GalleryPage>> m_pages;
  CButtonEx m_menuButton;
  CButtonEx m_boxButton;
  CButtonEx m_ok;
  CButtonEx m_cancel;
  std::unique_ptr<CMenuXP> m_menu;
};
