// The side bar's message-record page: the main window's record dialog embedded for the chat's
// contact, group or discussion, and the link to the full record window.
#pragma once

#include <utility>

#include <QString>

#include "module/talkpane_service.h"
#include "port/ui/wnd.h"
#include "port/visibility.h"
#include "shared/service_source.h"

namespace talkpane {
inline constexpr UINT kRecordPageId = 34306;
// The command of the embedded dialog's link to the full record window.
inline constexpr UINT kCmdFullRecords = 34561;
}  // namespace talkpane

class ZV_TEST_API CChatRecordPage : public CWnd {
 public:
  explicit CChatRecordPage(ServiceSource services = talkpane::PlatformService) : m_services(std::move(services)) {}

  void SetSession(DWORD key, LONG type);
  // Embeds the record dialog; false (the page stays empty) when it cannot be made.
  bool Create();
  // The category of the session type: for the embedded dialog, or for the full record window
  // (a temporary chat's records are filed apart there).
  QString GetCategoryText(bool embedded) const;
  // The embedded dialog's window, null when none.
  HWND RecordWindow() const { return m_record; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  DWORD m_key = 0;
  LONG m_type = 0;
  HWND m_record = nullptr;
  ServiceSource m_services;  // where the main window manager is found
};
