// What the chat window and the group window do alike with their message view and input box:
// sending the input through the session, the own message echoed into the view, text with
// stock codes as links, a stored message quoted into the input box, and the modifiers of the
// keys pressed in a window.
#pragma once

#include <functional>

#include <QObject>
#include <QString>

#include "port/types.h"
#include "port/visibility.h"
#include "shared/service_source.h"

class CChatRichEdit;
class QWidget;
struct CHARFORMATW;
struct IBaseData;
struct IIMMsgPack;

namespace talkpane {

// The close query of a chat or group window: the session answers through `send` whether the
// window may go; when it may, the boxes' in-text objects are released and true is returned. The
// walk over the objects deletes their selection, so a refused close leaves the typed text.
ZV_TEST_API bool CloseQueryAllows(const std::function<void(int, IBaseData*)>& send, CChatRichEdit* view,
                                  CChatRichEdit* input);
// Sends the input box through the session (kind, key), then focuses the input box; an
// offline user gets the "SendNotOnline" notice in the view instead and keeps the input.
ZV_TEST_API void SendInputOrTellOffline(const ServiceSource& services, CChatRichEdit* view, CChatRichEdit* input,
                                        DWORD key, LONG kind);
// The own message: the sender's header line with the time, the parts, a line end.
ZV_TEST_API void AppendOwnMessage(const ServiceSource& services, CChatRichEdit& view, IIMMsgPack* pack,
                                  const QString& senderName);
// Text with the stock codes the session manager finds turned into stock links.
ZV_TEST_API void AppendTextWithStockLinks(const ServiceSource& services, CChatRichEdit& view, const QString& text,
                                          const CHARFORMATW& format);
// The stored message `id`: sender and time, its parts plainly, a line end in the notice colour.
ZV_TEST_API void QuoteStoredMessage(const ServiceSource& services, CChatRichEdit& input, LONG id);

// With face shortcuts switched on, replaces the shortcuts typed into the input box when its
// text differs from `lastText`, which keeps the text for the next check.
ZV_TEST_API void ReplaceFaceShortcutsOnChange(const ServiceSource& services, CChatRichEdit& input, QString& lastText);

// Notes the modifiers of each key pressed in `window`: key messages carry no modifiers, and a
// key sent to a control by another program does not change the keyboard's state. Installed on
// the application, so it sees the key before the window's key handling.
class KeyModifierWatch : public QObject {
 public:
  explicit KeyModifierWatch(QWidget* window);
  ~KeyModifierWatch() override;
  Qt::KeyboardModifiers Modifiers() const { return m_modifiers; }
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  QWidget* m_window;
  Qt::KeyboardModifiers m_modifiers;
};

}  // namespace talkpane
