// The own-stock sheet's 16-pixel status strip: data fetch failed, connecting, online or
// waiting for the next automatic login, with a "重连" link in the failure and waiting states.
#pragma once

#include <optional>

#include <QString>

#include "port/ui/gdi.h"
#include "port/ui/wnd.h"
#include "port/visibility.h"
#include "shared/service_source.h"

namespace homedeck::stock {

inline constexpr UINT kIdSelfStkYellowTip = 26115;
inline constexpr int kStatusStripHeight = 16;

class ZV_TEST_API CSelfStkYellowTip : public CWnd {
 public:
  enum State { kFetchFailed = 1, kConnecting = 2, kOnline = 3, kWaitingLogin = 4 };
  static constexpr UINT_PTR kWaitingTimer = 100;
  static constexpr UINT_PTR kConnectingTimer = 101;

  explicit CSelfStkYellowTip(ServiceSource services);

  int GetState() const { return m_state; }
  void SetState(int state) { m_state = state; }
  const QString& Text() const { return m_text; }
  bool LinkShown() const { return m_link; }
  // Refreshes the text from the state and the stock service, and repaints.
  void UpdateText();
  // Logs in to the stock service again when the user is online, else says why not.
  void Reconnect();

  // The text of a state: `marketTime` the local "%H:%M" of the latest market data,
  // `secondsToLogin` the whole seconds until the next automatic login.
  static QString StatusText(int state, int counter, const std::optional<QString>& marketTime, int secondsToLogin);

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Paint(CDC* dc);

  ServiceSource m_services;
  int m_state = kFetchFailed;
  int m_counter = 0;
  QString m_text;
  bool m_link = false;
  CRect m_linkRect;
  bool m_pressed = false;
  CFont m_font;
  CBitmap m_background;
};

}  // namespace homedeck::stock
