// The call-back of own-stock requests: hands the reply data to its owner while it is
// there; without one (or once detached) the reply is accepted and dropped.
#pragma once

#include <functional>

#include "interfaces/callback_sinks.h"

namespace homedeck::stock {

class ReplySink final : public ComObject<ReplySink, SingleThreadCount, ISinkHelper> {
 public:
  explicit ReplySink(std::function<void(IBaseData*)> deliver) : m_deliver(std::move(deliver)) {}
  void Detach() { m_deliver = nullptr; }
  HRESULT OnResult(LONG, IBaseData* data) override {
    if (m_deliver) m_deliver(data);
    return S_OK;
  }

 private:
  std::function<void(IBaseData*)> m_deliver;
  ~ReplySink() = default;
};

}  // namespace homedeck::stock
