// The face picker: every face, system faces first, 40 to a page in a grid of 48-pixel cells,
// with a preview of the face under the mouse; a click hands the face to the window that asked
// (message 1135), the context menu deletes and adds custom faces.
#pragma once

#include <memory>
#include <vector>

#include <QImage>
#include <QString>

#include "module/talkpane_service.h"
#include "port/com.h"
#include "port/ui/button.h"
#include "port/ui/dialog.h"
#include "port/ui/static.h"
#include "port/ui/tooltip.h"
#include "port/visibility.h"
#include "shared/service_source.h"

class CAddFaceDlg;
class CLinkRichEdit;
struct IBaseArray;

namespace facedialogs {

inline constexpr UINT kMsgFacePicked = 1135;  // wParam the face number, lParam 0 or the picture path
inline constexpr UINT kPickerAddId = 559;
inline constexpr UINT kPickerPrevId = 572;
inline constexpr UINT kPickerNextId = 579;
inline constexpr UINT kPickerPageLabelId = 616;
inline constexpr UINT kPickerLeftPreviewId = 1001;
inline constexpr UINT kPickerRightPreviewId = 1002;
inline constexpr UINT kPickerMenuDelete = 3001;
inline constexpr UINT kPickerMenuAdd = 3002;
inline constexpr UINT_PTR kPickerFocusTimer = 25;
inline constexpr UINT kPickerFocusPeriod = 20;
inline constexpr int kFacesPerPage = 40;
inline constexpr int kGridColumns = 8;
inline constexpr int kCellSide = 48;
inline constexpr RECT kGridRect{20, 33, 404, 273};

// The 1-based face number of a grid point on the page; 0 outside the grid.
ZV_TEST_API int FaceNumberAt(int page, POINT point);
// Pages for the faces: whole pages and one for a rest.
ZV_TEST_API int PageCountFor(int faces);

}  // namespace facedialogs

class ZV_TEST_API CCustomFaceDlg final : public CDialog {
 public:
  explicit CCustomFaceDlg(ServiceSource services = talkpane::PlatformService);
  ~CCustomFaceDlg() override;

  // Creates the picker, places its top-left corner at the rectangle's, shows it top-most and
  // remembers the window that asked.
  void Open(CWnd* requester, const RECT& rect);
  // Destroys the previews and the picker.
  void Close();
  // Reads the faces from the store again.
  void ReloadFaces();

  int Page() const { return m_page; }
  int PageCount() const { return m_pageCount; }
  int FaceTotal() const { return m_faceTotal; }
  int HoveredFace() const { return m_hovered; }

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  class ChangeSink;

  void PlaceButtons();
  void Paint(CDC* dc);
  void OnMouseMove(POINT point);
  void OnClick(POINT point);
  void OnRightClick(POINT point);
  void ShowPreview(int face, int column);
  void HidePreviews();
  void UpdateTip(int face);
  void TurnPage(int step);
  void UpdatePageControls();
  void DeleteMenuFace();
  void OpenAddDialog();
  QString CustomPicture(int face) const;
  bool IsSystemFace(int face) const { return face <= m_systemCount; }

  ComPtr<ChangeSink> m_sink;
  HWND m_requester = nullptr;
  std::vector<QString> m_faceIds;
  std::vector<QImage> m_images;
  int m_systemCount = 0;
  int m_faceTotal = 0;
  int m_page = 0;
  int m_pageCount = 1;
  int m_hovered = -1;
  int m_menuFace = 0;
  bool m_wasActive = false;
  std::unique_ptr<CLinkRichEdit> m_leftPreview;
  std::unique_ptr<CLinkRichEdit> m_rightPreview;
  std::unique_ptr<CAddFaceDlg> m_addDialog;
  CToolTipCtrl m_tip;
  CButton m_add;
  CButton m_prev;
  CButton m_next;
  CStatic m_pageLabel;
  ServiceSource m_services;  // where the emoticon store and the main window manager are found
};
