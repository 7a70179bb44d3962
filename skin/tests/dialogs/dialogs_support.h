// Small helpers of the toolbar and dialog tests: a parent window that records what its
// children send, driving mouse messages by client point, pictures written to a folder, and where
// a dialog's child lies.
#pragma once

#include <vector>

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

#include "lookkit/dor_toolbar_ctrl.h"
#include "lookkit/toolbar_x.h"
#include "port/ui/gdi.h"
#include "port/ui/wnd.h"

namespace dialogs_test {

// One message a child sent: WM_COMMAND keeps the command; WM_NOTIFY keeps the code and the
// toolbar record's index and command (for the item toolbar: the hit part and the item id).
struct Sent {
  UINT message;
  int id;
  UINT code;
  int index;
  int command;
  bool operator==(const Sent&) const = default;
};

class RecordingParent : public CWnd {
 public:
  RecordingParent(int width = 400, int height = 300) {
    CreateEx(0, QStringLiteral("Recorder"), {}, WS_POPUP, RECT{0, 0, width, height}, nullptr, 0);
    // Shown, so that size changes reach the children at once.
    ShowWindow(SW_SHOWNA);
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND) {
      sent.push_back({message, int(LOWORD(DWORD(wParam))), 0, 0, 0});
      return 0;
    }
    if (message == WM_NOTIFY) {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->code <= 6) {
        const auto* record = reinterpret_cast<const tagToolBarNotify*>(lParam);
        sent.push_back({message, int(wParam), header->code, record->nIndex, record->nCommand});
      } else {
        const auto* block = reinterpret_cast<const NM_TB_X*>(lParam);
        sent.push_back({message, int(wParam), header->code, block->nPart, block->item.nID});
      }
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
  std::vector<Sent> codes() const {
    std::vector<Sent> result;
    for (const Sent& s : sent)
      if (s.message == WM_NOTIFY) result.push_back(s);
    return result;
  }
  std::vector<Sent> sent;
};

inline LPARAM at(int x, int y) { return MAKELPARAM(WORD(SHORT(x)), WORD(SHORT(y))); }

// A BMP file of a solid colour (or drawn by `paint`) in `folder`.
inline QString writePicture(const QString& folder, const QString& name, int w, int h, QColor colour) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(colour);
  const QString path = folder + QLatin1Char('/') + name;
  image.save(path, "BMP");
  return path;
}

inline QImage grabOf(CWnd& window) { return window.Widget()->grab().toImage(); }

inline COLORREF pixelAt(const QImage& image, int x, int y) { return FromQColor(image.pixelColor(x, y)); }

// Where a child of `parent` lies in the parent's client area; empty when there is no such child.
inline CRect placeOf(CWnd& parent, int id) {
  CRect rect;
  if (CWnd* child = parent.GetDlgItem(id)) {
    child->GetWindowRect(&rect);
    parent.ScreenToClient(&rect);
  }
  return rect;
}

}  // namespace dialogs_test
