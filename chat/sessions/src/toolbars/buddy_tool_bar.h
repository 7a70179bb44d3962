// The session toolbar of buddy and temporary chats: send file, invite or add, report.
#pragma once

#include "lookkit/dor_toolbar_ctrl.h"

namespace talkpane {
inline constexpr UINT kSessionToolBarId = 59412;
}  // namespace talkpane

class CBuddyToolBar : public CDORToolBarCtrl {
 public:
  using CDORToolBarCtrl::Create;
  // Creates the bar in the chat window and fills it for the mode (0 buddy, 2 temporary).
  BOOL Create(CWnd* parent, int mode, const RECT& rect);
  // Rebuilds buttons, texts and pictures of the mode.
  void Fill();
  void ApplyColours();
};
