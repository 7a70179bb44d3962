// The find window: people by account, by name or without conditions on its contact tab,
// groups by number or keyword on its group tab. The find action checks the input, sends the
// request and runs the results window modally; the reply reaches that window while it runs.
#pragma once

#include <array>
#include <functional>
#include <memory>

#include "find/city_page.h"
#include "frame/module_services.h"
#include "lookkit/button_ex.h"
#include "lookkit/common_dlg.h"
#include "lookkit/statics.h"
#include "lookkit/tab_ctrl_x.h"
#include "port/ui/button.h"
#include "port/ui/edit.h"
#include "port/ui/static.h"
#include "port/visibility.h"

namespace sundrix::dialogs {

class CExactFindPage;
class CFindByNamePage;
class CFindRecent;
class CRecommendGroupDlg;
class CResultDlg;
class ReplySink;

inline constexpr UINT kFindTemplate = 3625;
inline constexpr int kIdFind = 3623;
inline constexpr int kIdFindClose = 3624;
inline constexpr int kIdExactOrNumber = 3628;
inline constexpr int kIdByName = 3629;
inline constexpr int kIdByKeyword = 3630;
inline constexpr int kIdByCity = 3633;
inline constexpr int kIdNoConditions = 3634;
inline constexpr int kIdByStock = 3637;
inline constexpr int kIdWebLink = 3640;
inline constexpr int kIdPageArea = 3780;
inline constexpr int kIdGroupLabel = 3793;
inline constexpr int kIdGroupText = 3794;
inline constexpr int kIdFindTabs = 6018;
inline constexpr int kTabContacts = 6001;
inline constexpr int kTabGroups = 6002;
inline constexpr UINT kGroupTextLimit = 48;
inline constexpr UINT WM_FIND_WEB_LINK = 1128;

// The search kinds, as the results window gets them.
enum FindKind : int { kFindExact = 0, kFindCondition = 1, kFindGroupNumber = 2, kFindGroupKeyword = 3 };

struct FindEnvironment {
  ServiceSource lookUp = LookUpService;
  std::function<bool()> selfOnline;
  std::function<int()> currentYear;
  AreaSource areas;
  std::function<DWORD()> ownCity;
  // A random popular stock for the stock page to start on; null when none.
  std::function<ComPtr<IBaseData>()> hotStock;
  // Runs the results window modally; tests stand in for the modal loop.
  std::function<void(CResultDlg&)> runResults;

  static FindEnvironment Platform();
};

class ZV_TEST_API CFindDlg : public CCommonDlg {
 public:
  // `initialTab` 0 the contact tab, any other value the group tab; `closed` runs when the
  // window has gone (the window object then is deleted by its owner).
  CFindDlg(FindEnvironment environment, int initialTab, std::function<void()> closed);
  ~CFindDlg() override;

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnOK() override { Find(); }
  void OnCancel() override { OnBnClickedButtonClose(); }
  void OnBnClickedButtonClose() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // Shows page n of the registered ones (-1 none); false for a page that is not registered.
  bool ShowPage(int page);
  int CurrentPage() const { return m_currentPage; }
  bool GroupTabShown() const { return m_groupTab; }
  CHallTabCtrl& Tabs() { return m_tabs; }
  CExactFindPage& ExactPage() { return *m_exact; }
  CFindByNamePage& NamePage() { return *m_byName; }
  CFindByCityPage& CityPage() { return *m_byCity; }
  CFindRecent& StockPage() { return *m_byStock; }
  CRecommendGroupDlg& GroupGrid() { return *m_groupGrid; }
  CResultDlg& Results() { return *m_results; }

 protected:
  void CloseDialog() override;

 private:
  void Find();
  void FindPeople();
  // The request of the stock page for the stock chosen there; null when none.
  ComPtr<IBaseData> StockCriteria();
  void FindGroups();
  void OnTabChanged(int item);
  void LayoutRadioRows();
  void ShowGroupTab();
  void OnRadio(int id);
  void OnReply(FindKind kind, LONG code, IBaseData* reply);
  void Message(const QString& caption, const QString& text);
  void close(bool hideFirst);
  CWnd* Page(int n);

  FindEnvironment m_env;
  int m_initialTab = 0;
  std::function<void()> m_closed;
  std::unique_ptr<CResultDlg> m_results;
  std::unique_ptr<CExactFindPage> m_exact;
  std::unique_ptr<CFindByNamePage> m_byName;
  std::unique_ptr<CFindByCityPage> m_byCity;
  std::unique_ptr<CFindRecent> m_byStock;
  std::unique_ptr<CRecommendGroupDlg> m_groupGrid;
  std::array<ComPtr<ReplySink>, 4> m_sinks;
  int m_registeredPages = 5;
  CRect m_pageArea;
  int m_currentPage = 0;
  int m_lastContactPage = 3;
  int m_contactKind = 0;
  int m_groupKind = 6;
  bool m_groupTab = false;
  CHallTabCtrl m_tabs;
  CButtonEx m_find;
  CButtonEx m_close;
  std::array<CButton, 6> m_radios;
  CStatic m_webLinkText;
  CHyperLink m_webLink;
  CStatic m_pageAreaMark;
  CStatic m_groupLabel;
  CEdit m_groupText;
};

}  // namespace sundrix::dialogs
