// The session toolbar of buddy and temporary chats: send file, invite or add, report.
#pragma once

#include <array>
#include <memory>

#include "lookkit/dor_toolbar_ctrl.h"
#include "port/visibility.h"

namespace talkpane {
inline constexpr UINT kSessionToolBarId = 59412;
}  // namespace talkpane

class ZV_TEST_API CBuddyToolBar : public CDORToolBarCtrl {
 public:
  CBuddyToolBar();
  ~CBuddyToolBar() override;
  using CDORToolBarCtrl::Create;
  // Creates the bar in the chat window and fills it for the mode (0 buddy, 2 temporary).
  BOOL Create(CWnd* parent, int mode, const RECT& rect);
  // Rebuilds buttons, texts and pictures of the mode.
  void Fill();
  void ApplyColours();

 private:
  int m_mode = 0;
  std::array<std::unique_ptr<CImageList>, 3> m_pictures;  // normal, hot, pressed
};
