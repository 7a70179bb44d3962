// A head picture: drawn over an optional frame picture, grey while the contact is offline,
// following Kernel's events for its contact; in owner mode the mouse resting on it asks the
// main window for the user's own card.
#pragma once

#include <QString>

#include "port/com.h"
#include "port/ui/wnd.h"
#include "port/visibility.h"
#include "shared/service_source.h"

struct IBaseData;

namespace homedeck {
class HeadSink;
}

class ZV_API CHeaderStatic : public CWnd {
 public:
  // Over the platform core's services.
  CHeaderStatic();
  // The main window's manager is found through `services`.
  ZV_LOCAL explicit CHeaderStatic(ServiceSource services);
  ZV_LOCAL ~CHeaderStatic() override;

  BOOL Create(const RECT& rect, CWnd* parent, UINT id);

  void SetUin(DWORD uin) { m_uin = uin; }
  // Takes the bound contact's status and the picture, and redraws at once.
  void UpdateHead(const QString& path);
  ZV_LOCAL void UpdateStatus(WORD status);
  ZV_LOCAL void SetheadFrame(const QString& normal, const QString& hover, const QString& pressed);
  void SetOwnerMode(int on) { m_ownerMode = on; }
  void SetGroupMode(int on) { m_groupMode = on; }
  void SetStkExpertMode(int on) { m_expertMode = on; }
  void SetNeedStatus(int on) { m_needStatus = on; }
  void SetNeedHand() { m_needHand = 1; }

  // Kernel's events (the sinks forward here).
  ZV_LOCAL HRESULT OnContactIMStatusEvt(LONG event, DWORD uin, IBaseData* record);
  ZV_LOCAL HRESULT OnContactIMInfoEvt(LONG event, DWORD uin);

  const QString& HeadPath() const { return m_head; }
  WORD Status() const { return m_status; }

  ZV_LOCAL LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  ZV_LOCAL void RedrawNow();
  ZV_LOCAL void Paint(CDC* dc);
  ZV_LOCAL void HoverOwnCard(LONG entering, LONG hideNow);

  ServiceSource m_services;
  QString m_head;
  QString m_frameNormal;
  QString m_frameHover;
  QString m_framePressed;
  WORD m_status = 255;
  DWORD m_uin = 0;
  int m_ownerMode = 0;
  int m_needHand = 0;
  int m_groupMode = 0;
  int m_expertMode = 0;
  int m_needStatus = 1;
  int m_hovered = 0;
  int m_pressed = 0;
  ComPtr<homedeck::HeadSink> m_statusSink;
  ComPtr<homedeck::HeadSink> m_infoSink;
};
