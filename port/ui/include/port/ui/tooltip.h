// Tooltips over windows of this layer: tools are a whole window or a rectangle of it (with
// an id), shown by Qt's tooltip when the control is active.
#pragma once

#include <vector>

#include <QString>

#include "port/ui/wnd.h"
#include "port/visibility.h"

namespace port::ui {
// The markup that shows `text` exactly as written in a tip.
ZV_API QString PlainTipText(const QString& text);
}  // namespace port::ui

inline constexpr DWORD TTS_ALWAYSTIP = 0x01;
inline constexpr DWORD TTS_NOPREFIX = 0x02;
inline constexpr DWORD TTS_BALLOON = 0x40;
inline constexpr UINT TTDT_AUTOMATIC = 0;
inline constexpr UINT TTDT_RESHOW = 1;
inline constexpr UINT TTDT_AUTOPOP = 2;
inline constexpr UINT TTDT_INITIAL = 3;

class ZV_API CToolTipCtrl : public CWnd {
 public:
  ~CToolTipCtrl() override;
  BOOL Create(CWnd* owner, DWORD style = 0);
  ZV_LOCAL BOOL DestroyWindow() override;

  void Activate(BOOL active);
  BOOL IsActive() const { return m_active; }
  // A null rectangle makes the whole window the tool.
  BOOL AddTool(CWnd* window, const QString& text, const RECT* rect = nullptr, UINT_PTR id = 0);
  void DelTool(CWnd* window, UINT_PTR id = 0);
  void UpdateTipText(const QString& text, CWnd* window, UINT_PTR id = 0);
  // The tool's text; empty when there is no such tool.
  QString GetToolText(CWnd* window, UINT_PTR id = 0) const;
  int GetToolCount() const { return int(m_tools.size()); }
  int SetMaxTipWidth(int width);
  int GetMaxTipWidth() const { return m_maxWidth; }
  void SetTipBkColor(COLORREF colour) { m_bkColour = colour; }
  COLORREF GetTipBkColor() const { return m_bkColour; }
  void SetDelayTime(UINT kind, int ms);
  // Qt shows the tips from its own events; relaying is not needed.
  void RelayEvent(MSG* msg) {}
  // The text the tip would show at a client point of `window` (the first tool containing
  // it); empty when inactive or no tool is there.
  QString TipTextAt(CWnd* window, POINT point) const;

 private:
  struct Tool {
    CWnd* window;
    UINT_PTR id;
    bool wholeWindow;
    RECT rect;
    QString text;
  };
  class Filter;
  ZV_LOCAL void Watch(CWnd* window);
  std::vector<Tool> m_tools;
  bool m_active = true;
  int m_maxWidth = -1;
  COLORREF m_bkColour = RGB(255, 255, 225);
  class Filter* m_filter = nullptr;
};
