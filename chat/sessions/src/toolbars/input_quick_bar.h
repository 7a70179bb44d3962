// The quickbar above a chat window's input box: font, face, picture, screen capture and, by
// mode, the group's receive mode or the temporary partner's put-out button.
#pragma once

#include <array>
#include <memory>

#include <QString>

#include "lookkit/dor_toolbar_ctrl.h"
#include "module/talkpane_service.h"
#include "port/visibility.h"
#include "shared/service_source.h"

namespace talkpane {
inline constexpr UINT kInputQuickBarId = 59413;
}  // namespace talkpane

class ZV_TEST_API CInputQuickBar : public CDORToolBarCtrl {
 public:
  explicit CInputQuickBar(ServiceSource services = talkpane::PlatformService);
  ~CInputQuickBar() override;
  using CDORToolBarCtrl::Create;
  // Modes: 0 buddy, 1 group, 2 temporary, 3 discussion.
  BOOL Create(int mode, DWORD key, CWnd* parent, const RECT& rect);
  // Rebuilds buttons, texts, tips and pictures of the mode.
  void Fill();
  // Modes 1 and 2: the picture of the fifth button, "unforbiden" when the flag is set, else
  // "forbiden".
  void SetForbidState(BOOL flag);
  // The tip of the capture button: the "Camera" hot key, or the plain capture tip.
  QString BuildCaptureTip();
  void SetButtonTipById(UINT commandId, const QString& tip);

 private:
  // The tip of the fifth button; false when the mode's service cannot be had.
  bool FifthButtonTip(int command, QString& tip) const;
  void BuildPictures();

  int m_mode = 0;
  DWORD m_key = 0;
  std::array<std::unique_ptr<CImageList>, 3> m_pictures;  // normal, hot, pressed
  ServiceSource m_services;                               // where the groups, the settings and the hot keys are found
};
