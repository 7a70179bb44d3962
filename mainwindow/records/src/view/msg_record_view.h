// The view of one page of stored messages inside the message-record dialog: a conversation's
// records by day, or search results by conversation with the keyword highlighted. Clicks on a
// record's anchor select it (the dialog's host hears of it), a double-click asks the chat window
// (for search results: the dialog) to show it, a right-click offers to delete it, and a
// right-click elsewhere offers to copy the selection.
#pragma once

#include <vector>

#include <QString>

#include "lookkit/web_view.h"
#include "manager/homedeck_service.h"
#include "port/com.h"
#include "port/visibility.h"

struct IMsgRecordList;

namespace homedeck::records {

inline constexpr UINT WM_RECORD_PAGECHANGED = 1131;
inline constexpr UINT WM_RECORD_VIEWDBLCLK = 1132;
inline constexpr UINT WM_RECORD_SHOW = 2029;
inline constexpr UINT WM_RECORD_CLICKED = 2030;
inline constexpr UINT kRecordViewId = 1611;
inline constexpr UINT kCommandDeleteRecord = 108;
inline constexpr UINT kCommandCopy = 109;
inline constexpr int kRecordsPerPage = 50;

class ZV_TEST_API CMsgRecordView : public CWYWebView {
 public:
  explicit CMsgRecordView(ServiceSource services = homedeck::PlatformService);
  ~CMsgRecordView() override;

  BOOL Create(CWnd* parent);
  HRESULT SetRecordList(const QString& aspect, DWORD peer);
  void SetSearchResult(const QString& keyword, const std::vector<DWORD>* ids);
  void ShowPage(int page);
  int GetRecordCount() const;
  int GetPageCount() const;
  void GoToDate(const QString& dayText);
  void DeleteSelectedRecord();

  void SetSessionKind(LONG kind) { m_sessionKind = kind; }
  DWORD SelectedRecord() const { return m_selected; }
  int CurrentPage() const { return m_page; }
  bool SearchMode() const { return m_searchMode; }

  void OnBeforeNavigate2(const QString& url, DWORD flags, const QString& targetFrame, const QByteArray& postData,
                         const QString& headers, BOOL* cancel) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void HandleClick(const QString& url);
  void ReportAnchor(const QString& optype, const QUrl& anchor);
  std::vector<DWORD> ListIds() const;
  QString RecordMarkup(DWORD id) const;
  QString NormalBody(int start, int count) const;
  QString SearchBody(int start, int count) const;
  void Load(const QString& body);
  void ShowEmpty();
  void Popup(UINT command, const QString& text);
  // Deletes the record from the conversation's list it belongs to; true when it went.
  bool DeleteFromItsList(DWORD record) const;

  bool m_searchMode = false;
  DWORD m_peer = 0;
  LONG m_sessionKind = 0;
  ServiceSource m_services;
  QString m_aspect;
  QString m_keyword;
  DWORD m_selected = 0;
  int m_page = 0;
  std::vector<DWORD> m_searchIds;
  ComPtr<IMsgRecordList> m_list;
};

}  // namespace homedeck::records
