// The tip window of a system notice: a skinned dialog with the notice's text, a button that
// opens the notice's link and a close button. Closing in any way asks the pop-up tip manager
// to close the pop-up of the window's message id and show type.
#pragma once

#include <QRect>
#include <QString>

#include "frame/module_services.h"
#include "lookkit/button_ex.h"
#include "lookkit/common_dlg.h"
#include "notices/tip_rich_view.h"
#include "port/visibility.h"

namespace sundrix::notices {

inline constexpr UINT kPopUpTemplate = 9083;
inline constexpr UINT kIdTipText = 3814;
inline constexpr UINT kIdTipLink = 3669;
inline constexpr UINT kIdTipClose = 3668;
// The prompt's slide (every 20 ms) and the close after the link was opened (3 s).
inline constexpr UINT_PTR kSlideTimer = 10;
inline constexpr UINT_PTR kCloseTimer = 11;

class ZV_TEST_API CPopUpWnd : public CCommonDlg {
 public:
  explicit CPopUpWnd(ServiceSource services = LookUpService);
  ~CPopUpWnd() override;

  // Stores what the window shows: the message key and the link (an empty link disables the
  // link button).
  void Fill(DWORD msgId, BYTE showType, const QString& title, const QString& text, const QString& link);
  // Gives the buttons their pictures and puts the view and the buttons in place.
  void LayoutControls();
  // Starts the slide of a prompt from its current place.
  void StartSlide();

  CTipRichView& View() { return m_view; }
  int SlidOut() const { return m_slidOut; }
  // True while one of the window's messages is being handled.
  bool IsDispatching() const { return m_dispatchDepth > 0; }

  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void DrawBackImage(CDC* pDC, CRect rc) override;
  void OnCancel() override { CloseDialog(); }

 protected:
  void CloseDialog() override;

 private:
  void OnSlideTick();
  void OnLinkClicked();

  ServiceSource m_services;
  CTipRichView m_view;
  CButtonEx m_linkButton;
  CButtonEx m_closeButton;
  DWORD m_msgId = 0;
  BYTE m_showType = 0;
  QString m_link;
  int m_slidOut = 0;
  int m_dispatchDepth = 0;
};

// The place of a sliding prompt whose window has risen `slidOut` pixels in the work area.
QRect PromptPlace(const QRect& workArea, int slidOut);

}  // namespace sundrix::notices
