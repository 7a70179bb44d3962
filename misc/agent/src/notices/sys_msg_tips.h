// The two manners of showing a system notice behind ISysMsgTip: CSysMsgTip centres a
// 362 × 186 window on the screen; CSysMsgPrompt slides a 237 × 157 top-most tool window up
// from the bottom-right corner of the work area. Both are made only by the pop-up tip manager.
#pragma once

#include <memory>

#include <QString>

#include "frame/module_services.h"
#include "frame/sundrix_object.h"
#include "interfaces/notices.h"
#include "port/visibility.h"

namespace sundrix::notices {

class CPopUpWnd;

inline constexpr CLSID CLSID_CSysMsgTip = "{2F63DC77-4F8F-462E-A59C-841926150E3A}"_guid;
inline constexpr CLSID CLSID_CSysMsgPrompt = "{B7125B64-48C7-4E78-8D4C-A5B44124C3EA}"_guid;

class ZV_TEST_API CSysMsgTip : public SundrixObject<CSysMsgTip, DispatchStub<ISysMsgTip>> {
 public:
  CSysMsgTip();

  HRESULT Show(DWORD msgId, BYTE showType, IBaseData* notice) override;
  HRESULT Close() override;
  HRESULT GetTipWnd(HWND* window) override;

  void SetServiceSource(ServiceSource source) { m_services = std::move(source); }
  // The tip window while it exists (tests).
  CPopUpWnd* Window() const { return m_window.get(); }
  BYTE MsgKind() const { return m_msgKind; }

 protected:
  ~CSysMsgTip() override;

  // Puts the filled window in its place before it is shown.
  virtual void PlaceWindow(CPopUpWnd& window);

 private:
  // A window whose own message handling closed it is deleted once that handling is over.
  struct WindowDisposer {
    void operator()(CPopUpWnd* window) const;
  };

  void CreateAndFill();

  std::unique_ptr<CPopUpWnd, WindowDisposer> m_window;
  ServiceSource m_services = LookUpService;
  DWORD m_msgId = 0;
  BYTE m_showType = 0;
  BYTE m_msgKind = 0;
  QString m_title;
  QString m_text;
  QString m_link;
};

class CSysMsgPrompt : public CSysMsgTip {
 protected:
  CSysMsgPrompt() = default;
  ~CSysMsgPrompt() override = default;

  void PlaceWindow(CPopUpWnd& window) override;
};

}  // namespace sundrix::notices
