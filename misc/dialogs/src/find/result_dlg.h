// The results window of one find request, run modally by the find window: the reply arrives
// as WM_FIND_SHOW_REPLY; the rows come ten to a page, the details of each page fetched from
// Kernel's finder or group manager.
#pragma once

#include <map>
#include <memory>

#include "find/find_result_list.h"
#include "find/result_pages.h"
#include "frame/module_services.h"
#include "lookkit/button_ex.h"
#include "lookkit/common_dlg.h"
#include "lookkit/statics.h"
#include "port/ui/static.h"
#include "port/visibility.h"

namespace sundrix::dialogs {

class ReplySink;

inline constexpr UINT kResultTemplate = 3772;
inline constexpr int kIdResultList = 3774;
inline constexpr int kIdResultTitle = 3773;
inline constexpr int kIdPageNumber = 3786;
inline constexpr int kIdPreviousPage = 3840;
inline constexpr int kIdNextPage = 3841;
inline constexpr int kIdResultClose = 3685;
inline constexpr UINT WM_FIND_SHOW_REPLY = 1224;
inline constexpr UINT WM_FIND_PREVIOUS_PAGE = 1225;
inline constexpr UINT WM_FIND_NEXT_PAGE = 1226;
inline constexpr UINT WM_FIND_PAGE_SHOWN = 1124;

class ZV_TEST_API CResultDlg : public CCommonDlg {
 public:
  explicit CResultDlg(ServiceSource lookUp);
  CResultDlg(ServiceSource lookUp, const FindRowActions& actions);
  ~CResultDlg() override;

  // The reply the next WM_FIND_SHOW_REPLY shows; null for none.
  void SetReply(IBaseData* reply) { m_reply = ComPtr<IBaseData>(reply); }

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnCancel() override { OnBnClickedButtonClose(); }
  void OnBnClickedButtonClose() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  CFindResultList& List() { return *m_list; }
  const ResultPages& Pages() const { return m_pages; }
  // Whether the page links take a click.
  bool PreviousEnabled() const;
  bool NextEnabled() const;

 protected:
  void CloseDialog() override;

 private:
  void ShowReply(int kind);
  void TurnPage(int step);
  void FetchContactPage();
  void LoadGroupPage();
  void ShowContactPage(IBaseData* details);
  void ShowGroupPage();
  void OnDetails(LONG code, IBaseData* reply);
  void OnGroupPage(LONG code, IBaseData* reply);
  void OnMemberCount(LONG code, IBaseData* reply);
  void AddGroupRow(IBaseData* group);
  void NoResult(const QString& text);
  void PageShown();

  ServiceSource m_lookUp;
  std::unique_ptr<CFindResultList> m_list;
  ComPtr<IBaseData> m_reply;
  ComPtr<ReplySink> m_detailsSink;
  ComPtr<ReplySink> m_groupPageSink;
  ComPtr<ReplySink> m_memberCountSink;
  ComPtr<ReplySink> m_longNickSink;  // replies unused: the changes come as events
  int m_kind = 0;
  ResultPages m_pages;
  std::map<DWORD, FoundGroup> m_groupRecords;
  CStatic m_title;
  CStatic m_pageNumber;
  CStatic m_previousText;
  CStatic m_nextText;
  CHyperLink m_previous;
  CHyperLink m_next;
  CButtonEx m_close;
};

}  // namespace sundrix::dialogs
