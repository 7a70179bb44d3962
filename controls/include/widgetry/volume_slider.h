// A horizontal slider drawn from picture files: a track, an active picture for the part left
// of the thumb, a thumb (and its pressed form) and an optional level overlay. It tells its
// parent of moves (posted, wParam the control id, lParam the value): kMsgSliderMoving while
// dragging, kMsgSliderMoved when the drag ends or a key changed the value.
#pragma once

#include <QString>

#include "port/ui/gdi.h"
#include "port/ui/static.h"
#include "port/visibility.h"

namespace widgetry {
inline constexpr UINT kMsgSliderMoving = 10449;
inline constexpr UINT kMsgSliderMoved = 10450;
// The mask colour that means "the picture's pixel at the mask point".
inline constexpr COLORREF kMaskFromPixel = 0xFF000000;
}  // namespace widgetry

class ZV_API CVolumeSlider : public CStatic {
 public:
  CVolumeSlider() = default;

  // Track and active pictures; an empty track file removes both. The control takes the
  // track's size. FALSE when a picture does not load (the active one also drops the track).
  BOOL SetChannelImages(const QString& track, const QString& active, BOOL transparent,
                        COLORREF maskColour = widgetry::kMaskFromPixel, int maskX = 0, int maskY = 0);
  // Thumb and pressed-thumb pictures, as SetChannelImages.
  BOOL SetThumbImages(const QString& thumb, const QString& pressed, BOOL transparent,
                      COLORREF maskColour = widgetry::kMaskFromPixel, int maskX = 0, int maskY = 0);
  // The level overlay, drawn from the left up to the level; always TRUE.
  BOOL SetLevelImage(const QString& file);
  // Loaded and kept, never drawn; always TRUE.
  BOOL SetSpareImage(const QString& file);

  void SetRange(int minimum, int maximum);
  int GetRangeMin() const { return m_minimum; }
  int GetRangeMax() const { return m_maximum; }
  // Clamps into the range and repaints; tells nobody.
  void SetPos(int value);
  int GetPos() const { return m_value; }
  void SetPage(int page) { m_page = page; }
  void SetLevel(int level);
  int GetLevel() const { return m_level; }
  // A disabled slider draws only its track and ignores the mouse and keys; disabling ends a
  // drag.
  void SetEnabled(bool enabled);
  bool IsEnabled() const { return m_enabled; }
  bool IsDragging() const { return m_dragging; }

  // The thumb centre for a value and the value for a thumb centre. An empty range or a track
  // no longer than the thumb puts the thumb at the left and answers the minimum.
  int CentreOf(int value) const;
  ZV_LOCAL int ValueAt(int centre) const;
  int TrackWidth() const { return m_width; }
  int ThumbWidth() const { return m_thumb.Width(); }

  ZV_LOCAL LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  ZV_LOCAL void Paint(CDC* dc);
  ZV_LOCAL void OnPress(int x);
  ZV_LOCAL void OnMove(int x);
  ZV_LOCAL void OnRelease();
  ZV_LOCAL bool OnKey(UINT key);
  ZV_LOCAL void Notify(UINT message);
  ZV_LOCAL void TakeClientSize();

  int m_maximum = 100;
  int m_minimum = 0;
  int m_value = 0;
  int m_page = 20;
  int m_level = 0;
  int m_width = 0;
  int m_height = 0;
  CBitmap m_track, m_active, m_thumb, m_pressed, m_levelImage, m_spare;
  bool m_dragging = false;
  int m_dragOffset = 0;
  bool m_focused = false;
  bool m_enabled = true;
};
