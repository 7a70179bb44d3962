// The stock centre's listening side: the reference-updated and own-stock events it registers
// for, and the IM server's own-stock push (0xFF23) it takes through Kernel's push receiver.
// Forwards to the centre; the centre detaches it before it goes.
#pragma once

#include "interfaces/cs_receiver.h"
#include "interfaces/self_stock.h"
#include "interfaces/stock_reference.h"
#include "port/com.h"

namespace stock {

class CStockCenter;

class CStockCenterEvents final : public ComObject<CStockCenterEvents, SingleThreadCount, IStockReferenceEvent,
                                                  ISelfStockListEvent, ICSReceiverSink> {
 public:
  explicit CStockCenterEvents(CStockCenter* owner) : m_owner(owner) {}
  void Detach() { m_owner = nullptr; }

  HRESULT OnReferenceUpdated(BOOL tradeDateChanged, IBaseArray* indexes) override;
  HRESULT OnSelfStockChanged(DWORD folder, IBaseArray* keys) override;
  HRESULT OnReceive(DWORD subCommand, IBaseData* data, IBuffer* body) override;

 private:
  ~CStockCenterEvents() = default;
  CStockCenter* m_owner;
};

}  // namespace stock
