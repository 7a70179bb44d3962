/*
 * Makes the manager's objects and hands each over with one reference, which the caller must
 * release. Past the pointer check, a failure leaves the output null.
 */
#include "connection_mgr.h"

#include "interfaces/channel.h"
#include "login_processor.h"
#include "tcp_channel.h"
#include "udp_channel.h"

HRESULT CIMConnectionMgr::CreateCSProcessor(IIMCSProcessorForLogin** processor) {
  if (!processor) return E_INVALIDARG;
  *processor = nullptr;
  // `created` gives up its own reference on return, so the caller's is added separately.
  ComPtr<CIMCSProcessorForLogin> created = CIMCSProcessorForLogin::Make();
  if (!created) return E_FAIL;
  *processor = static_cast<IIMCSProcessorForLogin*>(created.get());
  (*processor)->AddRef();
  return S_OK;
}

HRESULT CIMConnectionMgr::CreateChannel(LONG type, IIMChannel** channel) {
  if (!channel) return E_INVALIDARG;
  *channel = nullptr;
  if (type == kChannelUdp) {
    *channel = CUDPChannel::Make().Detach();
  } else if (type == kChannelTcp) {
    *channel = CTCPChannel::Make().Detach();
  } else {
    return E_NOTIMPL;
  }
  return *channel ? S_OK : E_FAIL;
}
