// A static window that shows a picture loaded from a file or from memory; an animated GIF
// plays its frames with their delays and disposal methods. Frames are drawn into the
// control's own picture by a window timer on the window's thread, and the window paints from
// that picture, so drawing and painting never overlap and stopping ends both at once.
#pragma once

#include <vector>

#include <QByteArray>
#include <QImage>
#include <QString>

#include "port/ui/wnd.h"
#include "port/visibility.h"

namespace homedeck::gif {
struct Layout;
}

class ZV_TEST_API CAnimGifCtrl : public CWnd {
 public:
  // The window timer that moves to the next frame.
  static constexpr UINT_PTR kFrameTimer = 1;
  // A GIF beyond these is refused: its screen's width or height, its frames, and the bytes
  // its frames decode to (every frame decodes on the whole screen).
  static constexpr int kMaxScreenSide = 2048;
  static constexpr std::size_t kMaxFrames = 512;
  static constexpr qint64 kMaxDecodedBytes = 128LL << 20;

  CAnimGifCtrl();
  ~CAnimGifCtrl() override;

  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  // Reads the whole file and opens it as OpenMemory does; FALSE when it cannot be read.
  BOOL OpenFile(const QString& path);
  // Parses the data and prepares the picture (the window takes the picture's size); TRUE
  // when a picture is ready to show. Needs the window.
  BOOL OpenMemory(const QByteArray& data);
  // Nothing unless prepared. A GIF of several frames starts playing and answers FALSE; any
  // other picture is drawn over the whole picture area, answering TRUE when it was drawn.
  BOOL Play();
  // Stops playing and releases every picture; a later open starts afresh.
  void Close();
  // Stops playing; the frames and the current frame stay, so Play continues there.
  void StopPlay();

  // State, for owners and tests.
  BOOL IsPlaying() const { return m_playing; }
  BOOL IsPrepared() const { return m_prepared; }
  BOOL IsGif() const { return m_isGif; }
  UINT CurrentFrame() const { return m_currentFrame; }
  std::size_t FrameCount() const { return m_frames.size(); }
  CSize PictureSize() const { return {m_width, m_height}; }
  COLORREF BackgroundColor() const { return m_background; }
  // The picture as drawn so far; null when nothing is prepared.
  const QImage& Canvas() const { return m_canvas; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  struct Frame {
    QImage picture;
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    UINT delayMs = 100;
    BYTE disposal = 0;
  };

  BOOL OpenGif(const QByteArray& data);
  static bool WithinBounds(const homedeck::gif::Layout& layout);
  BOOL Prepare();
  void ShowFrame(const Frame& frame);
  void UndoFrame(const Frame& frame);
  void NextFrame();
  void FillBackground(const QRect& area);

  int m_width = 0;
  int m_height = 0;
  COLORREF m_background = 0xFFFFFF;
  UINT m_currentFrame = 0;
  BOOL m_isGif = FALSE;
  BOOL m_playing = FALSE;
  BOOL m_prepared = FALSE;
  QImage m_canvas;
  // The area under the current frame when its disposal restores the previous picture.
  QImage m_savedBackground;
  QImage m_picture;
  std::vector<Frame> m_frames;
};
