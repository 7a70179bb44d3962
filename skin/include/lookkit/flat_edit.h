// Edits of the library: the flat edit (a thin rounded frame in its own colour, a prompt while
// empty, an optional set of allowed characters, a tool tip), the edit that grows with its
// text, and the password edit that refuses pasting, selection tricks and its context menu.
#pragma once

#include <memory>

#include <QByteArray>
#include <QString>

#include "port/ui/edit.h"
#include "port/ui/gdi.h"
#include "port/visibility.h"

class CToolTipCtrl;

class ZV_API CFlatEdit : public CEdit {
 public:
  CFlatEdit();
  ~CFlatEdit() override;

  // Shows `prompt` as the text (in grey) while the edit is empty and has been left.
  void SetInputPromote(const QString& prompt);
  // Only these characters (and Ctrl+C, backspace, Ctrl+V) may be typed; empty allows all.
  ZV_LOCAL void SetChecked(const QByteArray& allowed);
  ZV_LOCAL void SetIndent(int indent);
  ZV_LOCAL void SetToolTip(const QString& text);
  void SetFrameColor(COLORREF colour) { m_frameColour = colour; }
  COLORREF GetFrameColor() const { return m_frameColour; }
  // The background of a disabled or read-only edit.
  COLORREF GetReadOnlyBackground() const { return m_readOnlyBackground; }

  bool IsPromptShown() const { return m_promptShown; }
  CToolTipCtrl* ToolTip() const { return m_toolTip.get(); }

  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  ZV_LOCAL void ClearPrompt();
  ZV_LOCAL void ShowPromptLook();

  COLORREF m_frameColour = RGB(137, 182, 203);
  COLORREF m_readOnlyBackground = RGB(236, 233, 216);
  std::unique_ptr<CToolTipCtrl> m_toolTip;
  QByteArray m_allowed;
  QString m_prompt;
  bool m_promptEnabled = false;
  bool m_promptShown = false;
};

class ZV_API CAutoEdit : public CFlatEdit {
 public:
  // Sets the text and places the edit at `point`, 90 pixels wide for a text narrower than
  // 50 pixels, else the text width + 40, 20 high.
  void InitEdit(const QString& text, POINT point);

  ZV_LOCAL LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  ZV_LOCAL int TextWidth(const QString& text) const;
  POINT m_point{};
};

// Create with ES_PASSWORD: the field shows bullets, copy and cut are refused by it and
// accessibility tools get no text.
class ZV_API CPswEdit : public CFlatEdit {
 public:
  void SetFrameColor(COLORREF colour) { m_pswFrameColour = colour; }
  // Each picture that loads replaces the stored one.
  void SetBkBmp(const QString& normal, const QString& hover);

  ZV_LOCAL BOOL PreTranslateMessage(MSG* msg) override;
  ZV_LOCAL LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  CBitmap m_normal;
  CBitmap m_hover;
  COLORREF m_pswFrameColour = 0;
  bool m_shiftDown = false;  // from the Shift key's own down and up messages
};
