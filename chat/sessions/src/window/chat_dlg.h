// The chat window of buddy, temporary and discussion sessions: header, message view, input
// box with its quickbar, session toolbar, notice strip and side panel. Its session drives it
// through the operations below; the window reports user events back to the session.
#pragma once

#include <QString>

#include "lookkit/base_dlg.h"
#include "lookkit/layout.h"

class CChatRichEdit;
class CChatSideBar;
class CEdit;
class CInputQuickBar;
struct CHARFORMATW;
struct IBaseData;
struct IIMMsgPack;

namespace talkpane {
inline constexpr UINT kChatDlgTemplate = 532;
}  // namespace talkpane

class CChatDlg : public CBaseDlg, public CDockPanel {
 public:
  explicit CChatDlg(CWnd* parent = nullptr);
  ~CChatDlg() override;

  // Stores the session kind and key and builds the window's content; once, after creation.
  void Init(LONG kind, DWORD key);
  LONG GetKind() const;
  DWORD GetKey() const;

  // The caption and the header texts (for discussions the topic).
  void SetTitle(const QString& name, const QString& secondText);
  // Shows the tip (a data object with "nIconIndex", "bsText", "nLifetime") in the notice strip
  // and answers its id; `show` false hides the strip.
  int ShowNoticeStrip(IBaseData* notice, BOOL show);
  void ShowInfoTip(POINT point, const QString& text, int arrowDirection);
  // Shows a pack as a message of the own user.
  void AppendSentMessage(IIMMsgPack* pack, const QString& senderName);
  // Appends text to the message view with its stock codes as links.
  void AppendTextWithStockCodes(const QString& text, const CHARFORMATW& format);

  void CreateSideBar();
  void ShowSidePanel();
  void HideSidePanel();
  void OpenSidePage(UINT pageId);
  void CloseSidePage(UINT pageId);
  // Asks the session's close query, then removes the session.
  void RequestClose();
  // The font dialog of the input box.
  void OpenFontDialog();

  CChatRichEdit* MessageView();
  CChatRichEdit* InputBox();
  CInputQuickBar* QuickBar();
  CChatSideBar* SideBar();
  // The discussion topic: its rectangle in the header and its in-place editor.
  RECT TopicRect() const;
  CEdit* TopicEdit();
};
