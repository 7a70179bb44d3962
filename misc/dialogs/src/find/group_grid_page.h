// The find window's group tab page: the grid of the most active groups, two rows of seven
// pictures; the mouse lights a group and a click selects it; resting on a picture shows the
// group's card.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "find/find_pages.h"
#include "frame/module_services.h"
#include "lookkit/statics.h"
#include "port/com.h"
#include "port/ui/static.h"
#include "port/visibility.h"

namespace sundrix::dialogs {

class CHotInfoDlg;
class ReplySink;

inline constexpr UINT kRecommendGroupTemplate = 3829;
inline constexpr int kIdMoreGroups = 3855;
inline constexpr int kGridGroups = 14;
inline constexpr BYTE kMostActiveGroups = 4;
// Resting on a picture shows the card, leaving it hides the card, each after this delay.
inline constexpr UINT_PTR kShowCardTimer = 1124;
inline constexpr UINT_PTR kHideCardTimer = 1125;
inline constexpr UINT kCardDelay = 500;

// Cell `index` of the grid: its picture and the rectangle the mouse hits it in.
ZV_TEST_API CRect GridPictureRect(int index);
ZV_TEST_API CRect GridHitRect(int index);

struct GridGroup {
  DWORD id = 0;
  QString name;
  QString introduction;
  DWORD option = 0;
  DWORD owner = 0;
};

class ZV_TEST_API CRecommendGroupDlg : public CFindPage {
 public:
  // The grid with the program's own card, or with the card given.
  explicit CRecommendGroupDlg(ServiceSource lookUp);
  CRecommendGroupDlg(ServiceSource lookUp, std::unique_ptr<CHotInfoDlg> card);
  ~CRecommendGroupDlg() override;
  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  const std::vector<DWORD>& Ids() const { return m_ids; }
  const std::map<DWORD, GridGroup>& Groups() const { return m_groups; }
  int HotIndex() const { return m_hot; }
  int SelectedIndex() const { return m_selected; }
  CHotInfoDlg& Card() { return *m_card; }

 protected:
  CWnd& FirstField() override { return m_moreGroups; }

 private:
  void OnPopular(LONG code, IBaseData* reply);
  void OnInfo(LONG code, IBaseData* reply);
  void Keep(IBaseArray* records);
  int CellAt(CPoint point) const;
  void Paint(CDC* dc);
  bool CardVisible() const;
  void PrepareCard(int cell);
  void OnMouse(UINT message, CPoint point);
  void OnTimer(UINT_PTR id);

  ServiceSource m_lookUp;
  ComPtr<ReplySink> m_popularSink;
  ComPtr<ReplySink> m_infoSink;
  std::vector<DWORD> m_ids;
  std::map<DWORD, GridGroup> m_groups;
  int m_hot = -1;
  int m_selected = -1;
  CStatic m_moreGroups;
  CHyperLink m_moreLink;
  std::unique_ptr<CHotInfoDlg> m_card;
};

}  // namespace sundrix::dialogs
