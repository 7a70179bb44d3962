// The chat window's header band: the title texts, the drawing of head, status, name and second
// line, and the header mouse events reported to the session.
#pragma once

#include <QString>

#include "port/types.h"
#include "port/ui/gdi.h"
#include "shared/service_source.h"
#include "window/chat_dlg.h"

class CWnd;

namespace talkpane {

class HeaderBand {
 public:
  // The window owns the parts that hold the band and outlives them; the band draws from and
  // keeps its texts and rectangles in the parts.
  HeaderBand(CWnd& window, CChatDlg::Parts& parts, ServiceSource services);

  // The caption and the header texts (for discussions the topic).
  void SetTitle(const QString& name, const QString& secondText);
  void Draw(CDC* dc);
  // A header mouse message at a client point is reported to the session: true when it stops here.
  bool OnMouse(UINT message, CPoint point);

 private:
  CWnd& m_window;
  CChatDlg::Parts& m_parts;
  ServiceSource m_services;
};

}  // namespace talkpane
