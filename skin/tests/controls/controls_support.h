// Helpers of the control tests: a parent window that records what its children send,
// one-colour pictures written to a temporary folder, and pixels read back from a window.
#pragma once

#include <vector>

#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>

#include "port/ui/gdi.h"
#include "port/ui/wnd.h"

namespace controls_test {

inline QRgb rgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

struct Sent {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// A shown top-level window that records every message at or above WM_NOTIFY it receives;
// `keep` returns what it answers for WM_NOTIFY copies (the record dies with the call).
class RecordingParent : public CWnd {
 public:
  explicit RecordingParent(int width = 400, int height = 300) {
    CreateEx(0, QStringLiteral("Recorder"), {}, WS_POPUP, RECT{0, 0, width, height}, nullptr, 0);
    ShowWindow(SW_SHOWNA);
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND || message == WM_NOTIFY || message >= WM_USER) {
      sent.push_back({message, wParam, lParam});
      if (onMessage) onMessage(message, wParam, lParam);
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
  std::vector<UINT> messages() const {
    std::vector<UINT> result;
    for (const Sent& s : sent) result.push_back(s.message);
    return result;
  }
  std::vector<Sent> sent;
  std::function<void(UINT, WPARAM, LPARAM)> onMessage;
};

// Pictures of one colour (with optional pixels of another) saved as 24-bit BMP files.
class Pictures {
 public:
  QString solid(const QString& name, int width, int height, COLORREF colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(rgb(colour));
    return save(name, image);
  }
  QString save(const QString& name, const QImage& image) {
    const QString path = dir.filePath(name);
    image.convertToFormat(QImage::Format_RGB888).save(path, "BMP");
    return path;
  }
  QString path(const QString& name) const { return dir.filePath(name); }
  QTemporaryDir dir;
};

inline QImage grab(CWnd& window) { return window.Widget()->grab().toImage().convertToFormat(QImage::Format_ARGB32); }
inline QRgb pixel(CWnd& window, int x, int y) { return grab(window).pixel(x, y); }

}  // namespace controls_test
