// The notice panel of the lecture window's right side: the room's notice as read-only text,
// and the in-place editor a user who may change it switches to. Leaving the editor with a
// changed text hands that text to the parent (message 2283), which decides what becomes of it.
#pragma once

#include <QString>

#include "port/ui/edit.h"
#include "port/ui/static.h"
#include "port/visibility.h"

namespace talkpane {
inline constexpr UINT kNoticeDisplayId = 6039;
inline constexpr UINT kNoticeEditCommand = 6040;
inline constexpr UINT kNoticeEditorId = 6041;
// wParam: the new text (NUL-terminated UTF-16, valid during the call); lParam 0.
inline constexpr UINT kNoticeChangedMessage = 2283;
}  // namespace talkpane

class ZV_TEST_API CChannelRightMsgInfoDlg : public CWnd {
 public:
  CChannelRightMsgInfoDlg();
  ~CChannelRightMsgInfoDlg() override;

  BOOL Create(CWnd* parent, const RECT& rect, UINT id);
  // The notice shown and compared with the edited text.
  void SetNoticeText(const QString& text);
  const QString& NoticeText() const { return m_notice; }
  CStatic& Display() { return m_display; }
  CEdit& Editor() { return m_editor; }

  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  // Tells the panel when it loses the focus.
  class NoticeEditor : public CEdit {
   public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  };

  void StartEditing();
  void EndEditing();

  CStatic m_display;
  NoticeEditor m_editor;
  QString m_notice;
  bool m_editing = false;
};
