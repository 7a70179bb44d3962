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
  if (BaseData::CreateData(data.put())) (void)data->SetInt(u"dock", dock);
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

}  // namespace talkpane
