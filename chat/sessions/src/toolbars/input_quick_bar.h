// The quickbar above a chat window's input box: font, face, picture, screen capture and, by
// mode, the group's receive mode or the temporary partner's put-out button.
#pragma once

#include <QString>

#include "lookkit/dor_toolbar_ctrl.h"

namespace talkpane {
inline constexpr UINT kInputQuickBarId = 59413;
}  // namespace talkpane

class CInputQuickBar : public CDORToolBarCtrl {
 public:
  using CDORToolBarCtrl::Create;
  // Modes: 0 buddy, 1 group, 2 temporary, 3 discussion.
  BOOL Create(int mode, DWORD key, CWnd* parent, const RECT& rect);
  // Modes 1 and 2: the picture of the fifth button (receive or put-out state).
  void SetForbidState(BOOL forbidden);
  // The tip of the capture button: the "Camera" hot key, or the plain capture tip.
  QString BuildCaptureTip();
  void SetButtonTipById(UINT commandId, const QString& tip);
};
