// A short message of the add-contact family in its own small window. A message that starts
// with a person written as a name and the Uin in parentheses shows that part as a link to the
// person's information. The window deletes itself once destroyed.
#pragma once

#include <memory>
#include <optional>

#include <QString>

#include "lookkit/button_ex.h"
#include "modeless/self_deleting_dlg.h"
#include "notices/tip_rich_view.h"
#include "port/visibility.h"

namespace sundrix::dialogs {

inline constexpr UINT kMsgDlgTemplate = 3776;
inline constexpr int kIdMsgText = 3814;
inline constexpr int kIdMsgClose = 3675;

// The person link of a message: the text up to and including the first ")", the Uin between
// the first "(" and that ")", then the rest as plain text.
struct PersonLink {
  QString linkText;
  DWORD uin = 0;
  QString rest;
};
// None when the message has no ")" after its first character.
ZV_TEST_API std::optional<PersonLink> SplitPersonLink(const QString& text);

class ZV_TEST_API CMsgDlg : public CSelfDeletingDlg {
 public:
  CMsgDlg(QString text, ServiceSource lookUp);
  ~CMsgDlg() override;

  // Creates the window (the desktop as parent) and shows it; on failure the object is deleted.
  static CMsgDlg* Open(const QString& text, ServiceSource lookUp);

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  notices::CTipRichView& View() { return m_view; }

 private:
  QString m_text;
  ServiceSource m_lookUp;
  notices::CTipRichView m_view;
  CButtonEx m_close;
};

}  // namespace sundrix::dialogs
