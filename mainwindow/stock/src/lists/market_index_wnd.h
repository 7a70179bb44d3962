// The market index sprite: a translucent clock face floating on the desktop, redrawn twice a
// second; it can be dragged anywhere, and its menu or a drop onto the main window glides it
// home to the main window, where it hides.
#pragma once

#include <QImage>
#include <QTime>

#include "port/ui/wnd.h"
#include "port/visibility.h"

namespace homedeck::stock {

// The rotation (degrees) of the hour, minute and second hands at a time of day.
struct HandAngles {
  double hour, minute, second;
};
ZV_TEST_API HandAngles HandAnglesAt(const QTime& time);
// One glide step with `remaining` steps left: the centre moves that share of the way.
ZV_TEST_API POINT GlideStep(int remaining, POINT centre, POINT target);
// A drop glides home when the sprite, shrunk by a quarter of its size on each side, meets
// the main window.
ZV_TEST_API bool DropGoesHome(const CRect& sprite, const CRect& mainWindow);

class ZV_TEST_API CMarketIndexWnd : public CWnd {
 public:
  static constexpr UINT_PTR kTickTimer = 100;
  static constexpr UINT kTickMs = 500;
  static constexpr UINT_PTR kGlideTimer = 101;
  static constexpr UINT kGlidePeriod = 60;
  static constexpr int kGlideSteps = 6;
  static constexpr BYTE kConstantAlpha = 204;

  explicit CMarketIndexWnd(CWnd* mainWindow) : m_main(mainWindow) {}

  // Creates the top-level sprite at a screen point and starts its clock.
  bool CreateSprite(POINT at);
  // The face at a time of day, as it is put on the screen.
  QImage Compose(const QTime& time) const;
  void StartGlideHome();
  bool Gliding() const { return m_glideLeft >= 0; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Show(const QTime& time);
  void GlideTick();
  void StopGlide();

  CWnd* m_main;
  QImage m_background, m_hour, m_minute, m_second, m_digits;
  int m_glideLeft = -1;
  POINT m_dragOffset{};
  bool m_dragging = false;
};

}  // namespace homedeck::stock
