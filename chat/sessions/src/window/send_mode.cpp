/*
 * Reads and stores whether Enter or Ctrl+Enter sends a message, and shows that choice on the send
 * button's tooltip and in a two-item menu. The settings service is looked up and asked again on
 * each call, so no copy of the mode is kept here. A menu choice takes effect when its command id
 * is handed to RunSendModeCommand, which stores the mode and renews the tip.
 */
#include "window/send_mode.h"

#include <QWidget>

#include "interfaces/talkpane_setting.h"
#include "lookkit/button_ex.h"
#include "lookkit/menu_xp.h"
#include "port/ui/menu.h"
#include "storage/config.h"

using namespace Qt::StringLiterals;

namespace talkpane {
namespace {

QString SendTip(BOOL byEnter) { return DOR::LoadStringW(byEnter ? u"SendBtnTip2"_s : u"SendBtnTip1"_s); }

}  // namespace

void ShowSendTip(const ServiceSource& services, CButtonEx& send) {
  BOOL byEnter = FALSE;
  // Without the settings service byEnter stays FALSE, so the button carries SendBtnTip1, the
  // Ctrl+Enter tip.
  if (const auto settings = FindService<ITalkpaneSetting>(services)) (void)settings->GetSendMsgByEnter(&byEnter);
  send.SetToolTip(SendTip(byEnter));
}

void TrackSendModeMenu(const ServiceSource& services, CWnd* owner, CButtonEx& arrow) {
  const auto settings = FindService<ITalkpaneSetting>(services);
  if (!settings) return;
  BOOL byEnter = FALSE;
  (void)settings->GetSendMsgByEnter(&byEnter);
  CMenuXP menu;
  (void)menu.CreatePopupMenu();
  (void)menu.AppendODMenu(MF_STRING | (byEnter ? MF_CHECKED : 0U),
                          new CMenuXPText(kMenuSendByEnter, DOR::LoadStringW(u"SendByEnter"_s)));
  (void)menu.AppendODMenu(MF_STRING | (byEnter ? 0U : MF_CHECKED),
                          new CMenuXPText(kMenuSendByCtrlEnter, DOR::LoadStringW(u"SendByCtrlEnter"_s)));
  CRect place;
  arrow.GetWindowRect(&place);
  if (QWidget* w = owner->Widget()) w->activateWindow();
  (void)menu.TrackPopupMenu(TPM_LEFTBUTTON, place.left, place.bottom, owner);
}

void StoreSendMode(const ServiceSource& services, BOOL byEnter, CButtonEx& send) {
  const auto settings = FindService<ITalkpaneSetting>(services);
  // The tip changes only after the setting was stored, so the button doesn't announce a mode that
  // was not saved.
  if (!settings || FAILED(settings->SetSendMsgByEnter(byEnter))) return;
  send.SetToolTip(SendTip(byEnter));
}

bool RunSendModeCommand(const ServiceSource& services, UINT command, CButtonEx& send) {
  if (command != kMenuSendByEnter && command != kMenuSendByCtrlEnter) return false;
  StoreSendMode(services, command == kMenuSendByEnter ? TRUE : FALSE, send);
  // True even when storing failed: the command was this menu's and needs no other handler.
  return true;
}

}  // namespace talkpane
