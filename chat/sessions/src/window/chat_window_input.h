// The chat window's keys before they reach a control (Enter and Alt+S send, Escape asks before
// closing, a click outside the topic ends its editing) and the files dropped onto the window,
// which are sent one by one.
#pragma once

#include <memory>

#include "port/ui/winuser.h"
#include "shared/service_source.h"
#include "window/chat_dlg.h"

class QObject;

namespace talkpane {

class KeyModifierWatch;

class ChatWindowInput {
 public:
  // The window owns the parts that hold its input and outlives them.
  ChatWindowInput(CChatDlg& window, CChatDlg::Parts& parts, ServiceSource services);
  ~ChatWindowInput();
  ChatWindowInput(const ChatWindowInput&) = delete;
  ChatWindowInput& operator=(const ChatWindowInput&) = delete;

  // Takes drops and watches the modifier keys once the window has its widget.
  void Install();

  // Where a key or mouse message goes after the window saw it.
  enum class KeyRoute { kConsumed, kDispatch, kBase };
  KeyRoute TranslateKey(MSG* msg);

 private:
  bool InputHasFocus(const MSG& msg) const;

  CChatDlg& m_window;
  CChatDlg::Parts& m_parts;
  ServiceSource m_services;
  std::unique_ptr<QObject> m_dropFilter;
  std::unique_ptr<KeyModifierWatch> m_keyWatch;
};

}  // namespace talkpane
