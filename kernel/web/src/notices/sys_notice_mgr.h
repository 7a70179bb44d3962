// The system notice manager: takes the server's 0xFF0F pushes from Kernel's push receiver,
// decodes them and hands each notice to the registered IIMSysMsgSink objects. Shows nothing.
#pragma once

#include "info/info_common.h"
#include "interfaces/cs_receiver.h"
#include "interfaces/sys_notice.h"
#include "port/visibility.h"
#include "shared/field_coder.h"

namespace web_notices {

// The body of a notice push.
class ZV_TEST_API CCSSysMsgCodec final : public CPacketFieldCoder {
 protected:
  void DescribeReply(IBaseData* context) override;
};

class ZV_TEST_API CIMSysMsgMgr final
    : public contacts::CComponentObject<CIMSysMsgMgr, IIMSysMsgMgr, ICSReceiverSink, DispatchStub<IIMComponent>> {
 public:
  // IIMComponent
  HRESULT OnStart() override { return S_OK; }
  HRESULT OnStop() override { return S_OK; }
  HRESULT GetExtension(REFGUID pointId, REFGUID agentId, IBaseData* config, IUnknown** provider) override;

  // ICSReceiverSink
  HRESULT OnReceive(DWORD subCommand, IBaseData* data, IBuffer* body) override;

 private:
  ~CIMSysMsgMgr() override = default;

  ComPtr<IProtocolParseBase> m_codec;  // made at the first notice
};

}  // namespace web_notices
