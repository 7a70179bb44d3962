// The small tip beside the tray icon while a reconnection waits: a title, the time left, a link
// to reconnect at once and one to cancel, and a close button.
#pragma once

#include <QString>

#include "port/ui/wnd.h"
#include "port/visibility.h"

namespace notibar {

inline constexpr int kTipWidth = 214, kTipHeight = 91;

class ZV_TEST_API CReconnectTip : public CWnd {
 public:
  // A hidden top-most tool window.
  BOOL CreateTip();
  void SetDetail(const QString& text, bool reconnectLink);
  // The layout and shape of a direction (0 to 3): the pointer of the background picture turns
  // to the icon, and below it (2, 3) everything lies 12 pixels lower.
  void SetDirection(int direction);
  const QString& Detail() const { return m_detail; }
  // Whether the close button is drawn lit: the pointer is over it.
  bool CloseLit() const { return m_closeLit; }
  bool ReconnectLinkShown() const { return m_reconnectLink; }

  CRect CloseRect() const;
  CRect ReconnectRect() const;
  CRect CancelRect() const;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  CRect Placed(int left, int top, int right, int bottom) const;
  void Paint(CDC* dc);
  void OnButtonUp(POINT point);
  void OnMouseMove(POINT point);

  QString m_detail;
  QString m_background;
  bool m_reconnectLink = true;
  int m_offset = 0;
  bool m_closeLit = false;
};

}  // namespace notibar
