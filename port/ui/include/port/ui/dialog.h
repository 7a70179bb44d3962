// Dialogs: a top-level window whose controls the class creates in OnInitDialog. DoModal runs
// a modal loop until EndDialog and gives the focus back to the control that had it; Create
// makes a modeless dialog. When OnInitDialog answers TRUE the first tab stop (WS_TABSTOP, in
// creation order) gets the focus; Tab and Shift+Tab walk the tab stops. Enter presses the
// focused push button, else the default button (IDOK unless SetDefID names another); Escape
// sends IDCANCEL (unless PreTranslateMessage takes the key first). A hidden or disabled button
// is not pressed. When a dialog first shows, a caption band above or beside the screen's
// available area is moved onto it.
#pragma once

#include "port/ui/nested_loop.h"
#include "port/ui/wnd.h"
#include "port/visibility.h"

class ZV_API CDialog : public CWnd {
 public:
  explicit CDialog(UINT templateId = 0, CWnd* parent = nullptr);
  ~CDialog() override;

  // Modal run: creates the window, runs OnInitDialog, shows it and returns EndDialog's result
  // (-1 when the window cannot be created). The window is destroyed afterwards. A nested loop for
  // this dialog and its parent (port/ui/nested_loop.h): IDCANCEL when either went.
  virtual port::ui::LoopResult<INT_PTR> DoModal();
  // Modeless: creates the window and runs OnInitDialog; shown when the style has WS_VISIBLE.
  BOOL Create(UINT templateId, CWnd* parent = nullptr);
  // Ends a modal run with `result`; a modeless dialog is hidden.
  void EndDialog(int result);
  BOOL IsModal() const { return m_modalLoop != nullptr; }
  UINT GetTemplateId() const { return m_templateId; }
  // The control Enter presses. A default button that is hidden or disabled takes no Enter.
  void SetDefID(UINT id) { m_defId = id; }
  UINT GetDefID() const { return m_defId; }

  virtual BOOL OnInitDialog() { return TRUE; }
  virtual void OnOK() { EndDialog(IDOK); }
  virtual void OnCancel() { EndDialog(IDCANCEL); }
  // Data exchange hook; nothing is bound here.
  virtual void DoDataExchange(void* exchange) {}

  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  // The dialog's size and style when its window is made (the template's part): 400 × 300,
  // WS_POPUP | WS_CAPTION | WS_SYSMENU by default; set before DoModal or Create.
  CSize m_templateSize{400, 300};
  DWORD m_templateStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  CWnd* m_pParentWnd = nullptr;

 private:
  ZV_LOCAL BOOL CreateWindow(DWORD extraStyle);
  // Sends the button's BN_CLICKED, unless the button exists and is hidden or disabled.
  ZV_LOCAL void PressButton(int id);
  ZV_LOCAL void FocusFirstTabStop();
  UINT m_templateId = 0;
  UINT m_defId = IDOK;
  class QEventLoop* m_modalLoop = nullptr;
  int m_result = 0;
  bool m_ended = false;
  bool m_shown = false;
};
