/*
 * Passes each event it hears to the stock centre and returns the centre's answer, or 0 once Detach
 * has cleared the raw owner pointer.
 */
#include "stock_center_events.h"

#include "stock_center.h"

namespace stock {

HRESULT CStockCenterEvents::OnReferenceUpdated(BOOL, IBaseArray*) {
  return m_owner ? m_owner->OnReferenceUpdated() : 0;
}

HRESULT CStockCenterEvents::OnSelfStockChanged(DWORD folder, IBaseArray* keys) {
  return m_owner ? m_owner->OnSelfStockChanged(folder, keys) : 0;
}

HRESULT CStockCenterEvents::OnReceive(DWORD subCommand, IBaseData* data, IBuffer* body) {
  return m_owner ? m_owner->OnRecvPush(subCommand, data, body) : 0;
}

}  // namespace stock
