// The notice strip across the top of a chat window's message view: one line of notice text
// with an information icon and a close box. It ends its notice (message 1126 to the owner)
// when the close box is clicked or its lifetime runs out; the owner hides it.
#pragma once

#include <QString>

#include "port/ui/wnd.h"
#include "port/visibility.h"

namespace talkpane {
// Sent to the owner, synchronously, when the notice ends.
inline constexpr UINT kMsgNoticeStripEnded = 1126;
inline constexpr UINT kNoticeStripId = 100;
inline constexpr int kNoticeStripHeight = 18;
}  // namespace talkpane

struct IBaseData;

class ZV_TEST_API CBlueBar : public CWnd {
 public:
  CBlueBar();
  ~CBlueBar() override;

  // A hidden child of `owner` at `rect`; FALSE when the window could not be made.
  BOOL Create(const RECT& rect, CWnd* owner);
  // Shows the notice ("bsText", "nLifetime" in milliseconds: > 0 ends it after that time).
  void ShowNotice(IBaseData* notice);

  const QString& Text() const { return m_text; }
  const CRect& CloseBox() const { return m_closeBox; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Paint(CDC* dc);
  void EndNotice();

  QString m_text;
  CRect m_closeBox;
  CWnd* m_owner = nullptr;
};
