// The announcement box at the top of the lecture window's right panel: the group's
// announcement, then the board text of the room the user is in. The group's owner and
// administrators edit it in place; leaving the editor with a changed text hands that text to
// the parent (message 2283), which sends it as the room's new board text. The shown text
// changes only when the room's board comes back.
#pragma once

#include <QString>

#include "lookkit/button_ex.h"
#include "module/talkpane_service.h"
#include "port/ui/edit.h"
#include "port/ui/gdi.h"
#include "port/ui/wnd.h"
#include "port/visibility.h"
#include "shared/service_source.h"

namespace lecture {
inline constexpr UINT kAnnounceBoxId = 10089;
inline constexpr UINT kAnnounceEditButtonId = 6040;
inline constexpr UINT kAnnounceEditorId = 6041;
inline constexpr int kAnnounceLimit = 140;
// wParam: the new text (NUL-terminated UTF-16, valid during the call); lParam 0.
inline constexpr UINT kMsgBoardEdited = 2283;
}  // namespace lecture

class ZV_TEST_API CChannelRightMsgInfoDlg : public CWnd {
 public:
  explicit CChannelRightMsgInfoDlg(ServiceSource services = talkpane::PlatformService);
  ~CChannelRightMsgInfoDlg() override;

  // Set before the box is made: whose rights and announcement it shows.
  void SetGroupId(DWORD group) { m_groupId = group; }
  // The box as a visible child of `parent` (id 10089).
  BOOL Create(CWnd* parent, const RECT& rect);
  // Shows the group's announcement; nothing without the group manager or the group.
  void ShowGroupAnnouncement();

  void SetBoardText(const QString& text);
  virtual BOOL ResetBoard();

  const QString& BoardText() const { return m_text; }
  bool Editing() const { return m_editing; }
  CButtonEx& EditButton() { return m_editButton; }
  CEdit& Editor() { return m_editor; }
  const CBitmap& Background() const { return m_background; }

  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // The editor tells the box when it loses the focus.
  class BoardEditor : public CEdit {
   public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  };

  LRESULT OnCreate();
  void Layout();
  void Paint(CDC* dc);
  bool SelfManagesGroup() const;
  void StartEditing();
  void EndEditing();

  CBitmap m_background;
  QString m_text;
  CFont m_font;
  CButtonEx m_editButton;
  BoardEditor m_editor;
  DWORD m_groupId = 0;
  bool m_editing = false;
  ServiceSource m_services;  // where the group manager is found
};
