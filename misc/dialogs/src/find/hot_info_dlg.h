// The card of a group of the most-active grid, shown while the mouse rests on its picture:
// the group's picture and name, which open its information, and a button that asks to join
// it. The card keeps one join dialog per group and closes them when it goes.
#pragma once

#include <functional>
#include <map>
#include <memory>

#include "find/find_result_list.h"
#include "frame/module_services.h"
#include "lookkit/my_base_dlg.h"
#include "port/ui/gdi.h"
#include "port/ui/static.h"
#include "port/visibility.h"

namespace sundrix::dialogs {

class CAddGroupDlg;
struct GridGroup;

inline constexpr UINT kHotInfoTemplate = 6234;
inline constexpr int kIdHotGroupName = 6287;

class ZV_TEST_API CHotInfoDlg : public CMyBaseDlg {
 public:
  // `pointer` gives the mouse position on the screen.
  CHotInfoDlg(ServiceSource lookUp, FindRowActions actions, std::function<CPoint()> pointer);
  ~CHotInfoDlg() override;

  // Creates the window, hidden, on the desktop; true when it exists.
  bool EnsureWindow();
  // Takes the group shown next; `index` is its place in the grid.
  void Fill(const GridGroup& group, int index);

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnPaint(CDC& dc) override;
  CBrush* OnCtlColor(CDC* dc, CWnd* control, UINT kind) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  void Join();
  void ShowGroupInformation();

  // Whether the mouse is on the card.
  bool PointerInside() const;
  DWORD GroupId() const { return m_group; }
  int Index() const { return m_index; }
  const CRect& PictureRect() const { return m_picture; }
  const CRect& JoinRect() const { return m_join; }
  COLORREF ButtonColour() const { return m_buttonColour; }
  // The join dialog open for a group; null when none.
  CAddGroupDlg* JoinDialog(DWORD group) const;

 private:
  void Message(const QString& text);
  void SetButtonColour(COLORREF colour);
  void OnPress(CPoint point);

  ServiceSource m_lookUp;
  FindRowActions m_actions;
  std::function<CPoint()> m_pointer;
  DWORD m_group = 0;
  DWORD m_option = 0;
  DWORD m_owner = 0;
  int m_index = -1;
  QString m_name;
  QString m_picturePath;
  QString m_introduction;
  QString m_ownerName;
  CRect m_picture{15, 15, 65, 65};
  CRect m_join;
  COLORREF m_buttonColour;
  CFont m_bold;
  CStatic m_nameLabel;
  std::map<DWORD, std::unique_ptr<CAddGroupDlg>> m_joins;
  bool m_tracking = false;
};

}  // namespace sundrix::dialogs
