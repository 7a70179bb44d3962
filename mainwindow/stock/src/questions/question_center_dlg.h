// The question centre ("问题盒子"): the user's own questions and the questions put to him as
// administrator, in two tabs, filtered by group, type and state, fifteen to a page with a
// pager; the tabs show the counts the service reports. The rows are the question list's.
#pragma once

#include <memory>
#include <vector>

#include "lookkit/button_ex.h"
#include "lookkit/common_dlg.h"
#include "lookkit/flat_edit.h"
#include "lookkit/tab_ctrl_x.h"
#include "manager/shell_hosts.h"
#include "port/ui/combo_box.h"
#include "port/visibility.h"
#include "questions/list_header.h"
#include "questions/question_event_sink.h"
#include "questions/question_list.h"

namespace homedeck::questions {
class QuestionServices;
inline constexpr UINT kIdPageFirst = 677;
inline constexpr UINT kIdPagePrevious = 717;
inline constexpr UINT kIdPageNext = 718;
inline constexpr UINT kIdPageLast = 719;
inline constexpr UINT kIdPageText = 720;
inline constexpr UINT kIdGroupFilter = 713;
inline constexpr UINT kIdTypeFilter = 714;
inline constexpr UINT kIdStateFilter = 715;
inline constexpr UINT kIdQuestionList = 9005;
inline constexpr UINT kIdQuestionHeader = 9006;
inline constexpr UINT kIdQuestionTabs = 9007;
inline constexpr int kTabMyQuestions = 502;
inline constexpr int kTabMyAnswers = 501;
}  // namespace homedeck::questions

class ZV_TEST_API CQuestionCenterDlg : public CCommonDlg,
                                       public homedeck::QuestionCentre,
                                       public homedeck::questions::QuestionEvents {
 public:
  // `tab` 0 my questions, 1 questions to answer; `group` preselects both tabs' filters (0 none).
  CQuestionCenterDlg(BYTE tab, DWORD group, std::shared_ptr<homedeck::questions::QuestionServices> services);
  ~CQuestionCenterDlg() override;

  CWnd* Window() override { return GetSafeHwnd() ? this : nullptr; }
  void AddQuestion(IBaseData* question) override { m_list.AddQuestion(question); }

  void OnQuestionCounts(DWORD userTotal, IBaseArray*, DWORD adminTotal, IBaseArray*) override;

  int CurrentTab() const { return m_currentTab; }
  int CurrentPage() const { return m_page; }
  int PageCount() const { return m_pageCount; }
  DWORD TabGroup(int tab) const { return m_tabGroup[tab ? 1 : 0]; }
  CQuestionList& List() { return m_list; }
  CListHeader& Header() { return m_header; }
  CTabCtrlX& Tabs() { return m_tabs; }

  BOOL OnInitDialog() override;
  void OnCancel() override { CloseDialog(); }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void CloseDialog() override;

 private:
  void OnTabChange(int item);
  void FillGroups();
  void FillList(BYTE type, BYTE state);
  void OnFilterChange();
  void ShowPage(int page);
  void UpdatePager();
  void LayOut();

  std::shared_ptr<homedeck::questions::QuestionServices> m_services;
  ComPtr<homedeck::questions::QuestionEventSink> m_sink;
  std::vector<DWORD> m_groups;
  DWORD m_tabGroup[2] = {0, 0};
  DWORD m_passedGroup = 0;
  int m_page = 1;
  int m_pageCount = 1;
  BYTE m_requestedTab = 0;
  int m_currentTab = 0;
  CButtonEx m_first;
  CButtonEx m_previous;
  CButtonEx m_next;
  CButtonEx m_last;
  CFlatEdit m_pageText;
  CComboBox m_groupFilter;
  CComboBox m_typeFilter;
  CComboBox m_stateFilter;
  CTabCtrlX m_tabs;
  CListHeader m_header;
  CQuestionList m_list;
};
