// A horizontal slider drawn from bitmap files: the track, the filled track left of the thumb,
// an overlay up to a level (the input level while testing the microphone) and the thumb.
// Dragging posts WM_SLIDER_MOVED to the parent with the control id and the value; releasing
// the button and every key change post WM_SLIDER_SETTLED.
#pragma once

#include <QString>

#include "port/ui/gdi.h"
#include "port/ui/static.h"
#include "port/visibility.h"

inline constexpr UINT WM_SLIDER_MOVED = 10449;
inline constexpr UINT WM_SLIDER_SETTLED = 10450;

class ZV_API CVolumeSlider : public CStatic {
 public:
  // The track's size becomes the control's size; FALSE when a file does not load.
  BOOL SetChannelImages(const QString& track, const QString& active);
  BOOL SetThumbImages(const QString& thumb);
  BOOL SetLevelImage(const QString& overlay);

  void SetRange(int minimum, int maximum);
  // Kept within the range; repaints, notifies nobody.
  void SetPos(int value);
  int GetPos() const { return m_value; }
  int GetMin() const { return m_minimum; }
  int GetMax() const { return m_maximum; }
  // The overlay reaches this x (never beyond the thumb's centre); 0 none.
  void SetLevel(int level);
  int GetLevel() const { return m_level; }
  void SetEnabled(bool enabled);

  // The thumb centre's x for a value, and the value under a thumb centre's x.
  int PositionOf(int value) const;
  int ValueAt(int x) const;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void paint(CDC* dc);
  void moveThumbTo(int mouseX);
  void keyDown(UINT key);
  void notify(UINT message);
  int width() const;

  int m_minimum = 0;
  int m_maximum = 100;
  int m_value = 0;
  int m_page = 20;
  int m_level = 0;
  bool m_dragging = false;
  int m_dragOffset = 0;
  bool m_enabled = true;
  CBitmap m_track;
  CBitmap m_active;
  CBitmap m_overlay;
  CBitmap m_thumb;
};
