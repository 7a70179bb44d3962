// The group window's background: the frame pieces for the right panel's state, the splitter
// band beside the panel and, with the member list showing, the group's head picture.
#pragma once

#include "port/ui/gdi.h"
#include "window/channel_back_layout.h"
#include "window/channel_dlg.h"

namespace talkpane {

class ChannelBackImage {
 public:
  ChannelBackImage(CChannelDlg& window, const CChannelDlg::Parts& parts);

  void Draw(CDC* dc, CRect rc);

 private:
  CChannelDlg& m_window;
  const CChannelDlg::Parts& m_parts;
  BackBitmaps m_bitmaps;
};

}  // namespace talkpane
