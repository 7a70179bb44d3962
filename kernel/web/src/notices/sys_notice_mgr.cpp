/*
 * Offers itself as a push sink through GetExtension, then filters, decodes and passes on what
 * OnReceive is given. The sinks all get the same record object, so a change made by one is seen by
 * the next.
 */
#include "notices/sys_notice_mgr.h"

#include "common/vec_sink.h"
#include "kernel/receiver_sink_adapter.h"
#include "shared/base_data.h"

namespace web_notices {

void CCSSysMsgCodec::DescribeReply(IBaseData*) {
  DecodeField(u"dwMsgID", BVT_DWORD);
  DecodeField(u"cShowType", BVT_BYTE);
  DecodeField(u"cMsgType", BVT_BYTE);
  DecodeStrZ(u"strTitle", 0);
  DecodeStrZ(u"strMsg", 0);
  DecodeStrZ(u"strUrl", 0);
}

HRESULT CIMSysMsgMgr::GetExtension(REFGUID pointId, REFGUID, IBaseData*, IUnknown** provider) {
  return ProvidePushSink(pointId, this, provider, E_INVALIDARG);
}

HRESULT CIMSysMsgMgr::OnReceive(DWORD subCommand, IBaseData*, IBuffer* body) {
  // Other push types are not an error, hence S_OK.
  if (subCommand != kSysNoticePushType) return S_OK;
  if (!m_codec && (FAILED(CPacketFieldCoder::Create<CCSSysMsgCodec>(m_codec.Put())) || !m_codec)) return E_FAIL;
  ComPtr<IBaseData> notice;
  if (!body || FAILED(m_codec->Decode(body, notice.Put(), nullptr)) || !notice) return E_FAIL;
  // Results are ignored so that one failing sink does not keep the notice from the rest.
  for (IIMSysMsgSink* sink : CVecSink<IIMSysMsgSink>()) (void)sink->OnSysMsg(notice.get());
  return S_OK;
}

}  // namespace web_notices
