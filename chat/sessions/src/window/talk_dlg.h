// The frame the chat window and the group window share: a skinned dialog that lays its parts
// out again after each size change, paints its whole background itself, hands a close request
// to its session, keeps the face picker it opened and lets its drawn header and splitter strip
// answer hit tests as frame. Both windows find the program's services through the look-up they
// were made with.
#pragma once

#include <functional>

#include "lookkit/base_dlg.h"
#include "port/com.h"
#include "port/types.h"
#include "port/ui/wnd.h"
#include "shared/service_source.h"

class CChatRichEdit;
class CDC;
struct IBaseData;

class CTalkDlg : public CBaseDlg {
 public:
  // `headerHeight`: the height of the header drawn at the top of the client area.
  CTalkDlg(UINT templateId, CWnd* parent, int headerHeight, ServiceSource services);
  ~CTalkDlg() override;

  // Asks the session's close question; the session removes the window when it agrees.
  virtual void RequestClose() = 0;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // Where the window and the parts it makes find the program's services.
  const ServiceSource& Services() const { return m_services; }

 protected:
  // The service of interface I, or null when the look-up has none.
  template <typename I>
  ComPtr<I> Service() const {
    return FindService<I>(m_services);
  }

  // The face picker for the input box: opened for this window, closed only when it opened it.
  void OpenFacePicker();
  void CloseFacePicker();
  // The session's close question through `send` (it may ask the user, and the window may go
  // meanwhile); when it allows, the face picker closes and the session `key` of `kind` goes.
  void CloseSessionWhenAllowed(const std::function<void(int, IBaseData*)>& send, CChatRichEdit* view,
                               CChatRichEdit* input, DWORD key, LONG kind);

 private:
  virtual void OnResized() = 0;
  virtual void DrawWindow(CDC* dc) = 0;
  // The row of the quick bar, whose top edge is the splitter strip.
  virtual RECT QuickbarRow() const = 0;

  const int m_headerHeight;
  const ServiceSource m_services;
  bool m_facePickerOpen = false;
};
