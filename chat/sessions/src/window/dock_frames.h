// Frames and elements of the chat windows' dock layouts.
#pragma once

#include "lookkit/layout.h"
#include "port/ui/wnd.h"
#include "shared/base_data.h"

namespace talkpane {

enum Dock : INT { kDockRight = 1, kDockTop = 2, kDockBottom = 3, kDockFill = 4 };
enum DockPoint : BYTE { kPointTopLeft = 1, kPointBottomLeft = 3, kPointBottomRight = 4, kPointLeftCentred = 5 };

// The data object that docks a frame to a side ("dock").
inline ComPtr<IBaseData> DockData(INT dock) {
  ComPtr<IBaseData> data;
  if (BaseData::CreateData(data.Put())) (void)data->SetInt(u"dock", dock);
  return data;
}

// An element placing `window` at its alignment point with its size and margins.
inline CIFrame DockElement(CWnd* window, BYTE point, SIZE size, const CRect& margin = {}, bool autoWidth = false,
                           bool autoHeight = false) {
  CIFrame e;
  e.hwnd = window ? window->m_hWnd : nullptr;
  e.put_point(point);
  e.put_size(size);
  e.put_margin(margin);
  e.put_autoWidth(autoWidth);
  e.put_autoHeight(autoHeight);
  return e;
}

// Where the last layout put a frame (client coordinates).
inline CRect FrameRect(const CIFrame& frame) {
  CRect rect;
  frame.get_rect(rect);
  return rect;
}

// The strip on the right edge holding the side panel's toggle, centred.
inline void BuildToggleStrip(CIFrame& strip, CWnd* toggle) {
  strip.put_size({7, 52});
  strip.AddElement(DockElement(toggle, kPointLeftCentred, {7, 52}));
}

// The button row along the window's bottom with the send-mode arrow, the send and the close
// button from its right edge.
inline void BuildButtonRow(CIFrame& row, CWnd* sendMode, CWnd* send, CWnd* close) {
  row.put_size({392, 34});
  row.put_margin(CRect(15, 0, 0, 0));
  row.AddElement(DockElement(sendMode, kPointBottomRight, {24, 24}, CRect(0, 0, 2, 5)));
  row.AddElement(DockElement(send, kPointBottomRight, {60, 24}, CRect(0, 0, 26, 5)));
  row.AddElement(DockElement(close, kPointBottomRight, {71, 24}, CRect(0, 0, 97, 5)));
}

}  // namespace talkpane
