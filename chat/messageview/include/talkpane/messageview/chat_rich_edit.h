// The rich text views of the chat windows: the message view and the input box of every chat
// and lecture window. A window over a QTextEdit that carries links, in-text objects (faces,
// pictures, file links) and the selection across focus changes; it tells its owner window
// about link events (message 1025), context-menu requests and dropped files (message 1330).
#pragma once

#include <QString>

#include "port/ui/richedit.h"
#include "port/ui/wnd.h"
#include "port/visibility.h"

class QTextCharFormat;
class QTextEdit;

class ZV_TEST_API CLinkRichEdit : public CWnd {
 public:
  CLinkRichEdit();
  ~CLinkRichEdit() override;
  CLinkRichEdit(const CLinkRichEdit&) = delete;
  CLinkRichEdit& operator=(const CLinkRichEdit&) = delete;

  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  // The window that receives the view's notifications; set by the owner after creation.
  void SetOwnerWindow(HWND owner);
  HWND GetOwnerWindow() const;

  void SetBackgroundColor(COLORREF colour);
  // The format of text typed or appended without a format of its own.
  QTextCharFormat GetDefaultCharFormat() const;
  void SetDefaultCharFormat(const QTextCharFormat& format);

  // Hover and click handling of the link in the notified range (the owner passes the view's
  // EN_LINK notifications here).
  void OnLinkNotify(const ENLINK& notify);
  // The screen rectangle of the stock link under the mouse; FALSE when there is none.
  BOOL GetStockTipRect(RECT* rect) const;

  // The text widget; null before creation.
  QTextEdit* textEdit() const;
};

class ZV_TEST_API CChatRichEdit : public CLinkRichEdit {
 public:
  CChatRichEdit();
  ~CChatRichEdit() override;

  // The message the view sends its parent on a context-menu request: wParam 0 without an
  // object under the pointer, 1 with the object in lParam (2024 input box, 2025 message view).
  void SetNotifyMessage(UINT message);
};
