// The skinned search box of the contact, group and discussion lists: an edit with a grey
// prompt, a search (or drop-down) button, and clear and return buttons while the user
// types. It tells its parent what was typed (1126) and forwards the edit's navigation keys
// and wheel to the search result window (1133, 1134).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QString>

#include "port/ui/gdi.h"
#include "port/ui/wnd.h"
#include "port/visibility.h"

class CButtonEx;
class CSelectEdit;
class gToolTip;

enum WndType { WndType_Search = 0, WndType_DropDown = 1 };

class ZV_API CSelectWnd : public CWnd {
 public:
  static constexpr UINT kEditId = 6021;
  static constexpr UINT kSearchButtonId = 6017;
  static constexpr UINT kClearButtonId = 6020;
  static constexpr UINT kReturnButtonId = 6002;

  CSelectWnd();
  ZV_LOCAL ~CSelectWnd() override;

  BOOL Create(CWnd* parent, CRect rect, UINT id, WndType kind);
  // The search result window that hears the forwarded keys.
  void SetMsgWnd(HWND window);
  void SetWindowTextW(const QString& text);
  void GetWindowTextW(QString& text) const;
  void SetPromptStr(const QString& prompt) { m_prompt = prompt; }
  ZV_LOCAL void SetFilter(const std::vector<std::string>& filter);
  void SetMode(const char*) {}
  ZV_LOCAL LRESULT OnShowSearch(WPARAM text, LPARAM);
  ZV_LOCAL BOOL PreTranslateMessage(MSG* msg) override;
  ZV_LOCAL BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  ZV_LOCAL LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  CSelectEdit* Edit() const { return m_edit.get(); }

 private:
  ZV_LOCAL LRESULT OnCreate();
  ZV_LOCAL void OnSize();
  ZV_LOCAL void OnEnChangeEditSearchFirend();
  ZV_LOCAL void OnEnKillfocusEditMy();
  ZV_LOCAL void ShowTypingButtons(bool typing);
  ZV_LOCAL int CurrentMode() const;

  std::unique_ptr<CButtonEx> m_search;
  std::unique_ptr<CButtonEx> m_clear;
  std::unique_ptr<CButtonEx> m_return;
  std::unique_ptr<CSelectEdit> m_edit;
  std::unique_ptr<gToolTip> m_tip;
  CFont m_font;
  CBitmap m_background;
  QString m_prompt;
  std::vector<std::string> m_filter;
  WndType m_kind = WndType_Search;
};
