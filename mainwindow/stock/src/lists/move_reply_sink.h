// The call-back of the sheet's move requests: hands the reply data to the sheet while it is
// there; the sheet detaches it when it goes, so a late reply reaches nobody.
#pragma once

#include <functional>

#include "interfaces/callback_sinks.h"

namespace homedeck::stock {

class MoveReplySink final : public ComObject<MoveReplySink, SingleThreadCount, ISinkHelper> {
 public:
  explicit MoveReplySink(std::function<void(IBaseData*)> deliver) : m_deliver(std::move(deliver)) {}
  void Detach() { m_deliver = nullptr; }
  HRESULT OnResult(LONG, IBaseData* data) override {
    if (m_deliver) m_deliver(data);
    return S_OK;
  }

 private:
  std::function<void(IBaseData*)> m_deliver;
  ~MoveReplySink() = default;
};

}  // namespace homedeck::stock
