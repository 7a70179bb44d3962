/*
 * Loads the scroll bar bitmap and installs the menu hook; stopping removes only the hook and keeps
 * the bitmap loaded.
 */
#include "lookkit/module_skin.h"

#include "lookkit/menu_xp.h"
#include "lookkit/scroll_skin.h"
#include "shared/path_util.h"

namespace lookkit {

void StartModuleSkin() {
  InitSkin(PathUtil::GetSkinDir() + QStringLiteral("public/scrollbar/sbskin.bmp"));
  CoolSB_InitializeApp();
  CMenuWndHook::InstallHook(nullptr);
}

void StopModuleSkin() { CMenuWndHook::UnInstallHook(); }

}  // namespace lookkit
