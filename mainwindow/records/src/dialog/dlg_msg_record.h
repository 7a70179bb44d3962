// The paged message-record window: one conversation's stored messages (or search results) in
// the record view, 50 to a page, with first, previous, next and last page buttons, a page box,
// the page count, a date picker that jumps to a day, and on request a link to the message
// manager at the same conversation. Chat windows embed it; the main-window manager opens it.
#pragma once

#include <vector>

#include <QString>

#include "listbox/msg_record_list_box.h"
#include "lookkit/button_ex.h"
#include "lookkit/flat_edit.h"
#include "lookkit/statics.h"
#include "port/ui/dialog.h"
#include "port/ui/static.h"
#include "port/visibility.h"
#include "view/msg_record_view.h"

class QDate;
class QDateEdit;

namespace homedeck::records {
inline constexpr UINT kMsgRecordTemplate = 6181;
inline constexpr UINT WM_RECORD_CALENDAR = 1129;
inline constexpr UINT WM_RECORD_OPENRESULT = 1130;
inline constexpr UINT WM_RECORD_LINKMGR = 2031;
inline constexpr int kIdLastPage = 6165;
inline constexpr int kIdFirstPage = 6167;
inline constexpr int kIdPageBox = 6170;
inline constexpr int kIdDatePicker = 6171;
inline constexpr int kIdPrevPage = 6173;
inline constexpr int kIdNextPage = 6174;
inline constexpr int kIdPageCount = 6177;
inline constexpr int kIdPageLabel = 6078;
inline constexpr int kIdManagerLink = 6251;
}  // namespace homedeck::records

class ZV_TEST_API CDlgMsgRecord : public CDialog {
 public:
  explicit CDlgMsgRecord(CWnd* parent = nullptr, ServiceSource services = homedeck::PlatformService);
  ~CDlgMsgRecord() override;

  // Set by a host before the window is created to get the message-manager link.
  int m_bShowLinkMsgMgr = 0;

  void InitData(const QString& key, DWORD peer, int sessionKind);
  void UpdatePage();
  void SetCurPage(int page);
  void ShowSearchResult(const std::vector<DWORD>* ids, const QString& keyword);
  void LoadEmptyHtml();
  void DeleteSelectRecord();
  void OnBnClickedButtonStartpage();
  void OnBnClickedButtonPrepage();
  void OnBnClickedButtonNextpage();
  void OnBnClickedButtonLastpage();
  // The page box's Enter: its number, 0 or -1 as 1, above the count as the count.
  void GoToTypedPage();
  void OnDateChanged(const QDate& day);
  // The window deletes this object when it is destroyed (a dialog the host does not keep).
  void DeleteWhenDestroyed() { m_deleteWhenDestroyed = true; }

  int CurrentPage() const { return m_page; }
  homedeck::records::CMsgRecordView& View() { return m_view; }
  // The record list box, kept hidden and without records.
  CMsgRecordListBox& RecordList() { return m_recordList; }
  QDateEdit* DatePicker() const { return m_date; }

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Layout();
  void ShowPage(int page);

  int m_page = 0;
  DWORD m_peer = 0;
  QString m_key;
  bool m_deleteWhenDestroyed = false;
  ServiceSource m_services;
  homedeck::records::CMsgRecordView m_view;
  CMsgRecordListBox m_recordList;
  CFlatEdit m_pageBox;
  CButtonEx m_first, m_prev, m_next, m_last;
  CStatic m_pageCount, m_pageLabel, m_linkWindow;
  CHyperLink m_link;
  QDateEdit* m_date = nullptr;  // owned by the dialog's widget
};

namespace homedeck::records {
// A record dialog on `parent` that goes with its window: shown, bound to the conversation with
// the chat-session kind, with the manager link when `link` is set; its window, null on failure.
ZV_TEST_API HWND OpenMessageRecord(HWND parent, DWORD peer, const QString& key, LONG kind, BOOL link);
}  // namespace homedeck::records
