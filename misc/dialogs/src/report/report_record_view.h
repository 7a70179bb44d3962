// The record view of the abuse report dialog: the newest messages the reported person wrote
// in the conversation, from the local history; a double-click on one hands its evidence text
// to the parent window, once per page.
#pragma once

#include <map>

#include "frame/module_services.h"
#include "lookkit/web_view.h"
#include "port/com.h"
#include "port/visibility.h"

struct IMsgRecordList;

namespace sundrix::dialogs {

inline constexpr int kIdReportRecords = 1612;
// To the parent: wParam a `const QString*`, the evidence text of the record taken.
inline constexpr UINT WM_REPORT_RECORD_TAKEN = WM_USER + 101;

class ZV_TEST_API CReportRecordView : public CWYWebView {
 public:
  explicit CReportRecordView(ServiceSource lookUp = LookUpService);
  ~CReportRecordView() override;

  BOOL Create(const RECT& rect, CWnd* parent);
  // Shows the records of `reported` in the conversation of report kind `kind` (the person's
  // for kinds 1 and 2, group `conversation`'s for 3, discussion `conversation`'s for 4).
  void LoadRecords(BYTE kind, DWORD reported, DWORD conversation);
  void OnBeforeNavigate2(const QString& url, DWORD flags, const QString& targetFrame, const QByteArray& postData,
                         const QString& headers, BOOL* cancel) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  // The records on the page that can still be taken.
  const std::map<LONG, QString>& Evidence() const { return m_evidence; }

 private:
  void ShowPage();
  void Take(LONG id);

  ServiceSource m_lookUp;
  ComPtr<IMsgRecordList> m_records;
  DWORD m_reported = 0;
  std::map<LONG, QString> m_evidence;
};

}  // namespace sundrix::dialogs
