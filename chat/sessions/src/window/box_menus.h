// The context menus of a chat window's two boxes, the message view and the input box, and the
// commands of their items: cut, copy, paste, select all, clear the view, face shortcuts, save a
// picture, add a picture or face as a custom face, open a linked file or its folder. The font
// item is the window's own (its font dialog).
#pragma once

#include <utility>

#include "port/com.h"
#include "port/types.h"
#include "port/visibility.h"
#include "shared/service_source.h"

class CChatRichEdit;
class CWnd;

namespace talkpane {

enum BoxMenuItem : UINT {
  kMenuCut = 18995,
  kMenuCopy = 18996,
  kMenuPaste = 18997,
  kMenuSelectAll = 18998,
  kMenuClear = 18999,
  kMenuFont = 19000,
  kMenuFaceShortcuts = 19001,
  kMenuSaveAs = 19002,
  kMenuAddFace = 19004,
  kMenuOpenFile = 19010,
  kMenuOpenFolder = 19011,
};

class ZV_TEST_API BoxMenus {
 public:
  // The settings and the emoticon store are found through `services`.
  explicit BoxMenus(ServiceSource services) : m_services(std::move(services)) {}

  // The menu of the box that sent `message` (the input box's or the view's menu message),
  // with an object selected when `withObject` is set; answers the chosen command, 0 for none
  // (also when `owner` went while the menu was open).
  UINT Show(CWnd& owner, UINT message, WPARAM withObject, LPARAM object, CChatRichEdit* view, CChatRichEdit* input);
  // Carries out a box command on the box of the last menu; false for other commands and the
  // font item.
  bool Command(UINT id, CChatRichEdit* view, CChatRichEdit* input);

 private:
  void AddFace();
  void OpenLinkedFile(UINT id);

  UINT m_box = 0;             // 19005 input box, 19006 message view: the box of the last menu
  ComPtr<IUnknown> m_object;  // the object the last menu was opened on
  ServiceSource m_services;
};

}  // namespace talkpane
