// Long nicknames in the info aspect "Contact"/"LongNickName": fetched for lists of users
// (command 16/2), uploaded for the user (16/0) and updated by the notice 0xFF04.
#pragma once

#include <map>

#include "info_common.h"
#include "interfaces/cs_processor.h"
#include "interfaces/long_nick.h"
#include "kernel/receiver_sink_adapter.h"
#include "kernel/sink_lists.h"
#include "services/service_source.h"

struct IIMInfoAspect;

namespace contacts {

class CLongNickName final
    : public CComponentObject<CLongNickName, ILongNickName, DispatchStub<IIMComponent>, ICSReplySink> {
 public:
  explicit CLongNickName(ServiceSource services = kernel::PlatformService);

  // ILongNickName
  HRESULT GetLongNickInfo(DWORD uin, IBaseData** record) override;
  HRESULT UpdateLongNicks(IBaseArray* uins, IKeyedSinkBase* sink) override;
  HRESULT CancelUpdateLongNicks(IKeyedSinkBase* sink) override;
  HRESULT UploadLongNick(IBaseData* info, ISinkHelper* sink) override;
  HRESULT CancelUploadLongNick(ISinkHelper* sink) override;

  // IIMComponent
  HRESULT OnStart() override;
  HRESULT OnStop() override { return S_OK; }
  HRESULT GetExtension(REFGUID pointId, REFGUID agentId, IBaseData* config, IUnknown** provider) override;

  // ICSReplySink
  HRESULT OnReply(IBaseData* reply, IBaseData* request) override;
  HRESULT OnTimeOut(IBaseData* request) override;

 private:
  ~CLongNickName() override;

  ComPtr<IBaseData> RecordForWriting(DWORD uin);
  void StoreNick(DWORD uin, IBaseData* record, const QString& text, DWORD version);
  void FinishFetch(LONG code, DWORD key, IBaseData* data);
  HRESULT OnNickPush(DWORD subCommand, IBaseData* data, IBuffer* body);

  ServiceSource m_services;
  ComPtr<IIMInfoAspect> m_aspect;
  ComPtr<CCSReceiverSinkAdapter<CLongNickName>> m_pushSink;
  CKeyedSinkMap m_fetchWaiters;
  CCallbackSinkList m_uploadWaiters;
  // The outstanding fetch of each caller's array object, by request number; the reference
  // keeps the array's identity while its fetch runs.
  std::map<DWORD, ComPtr<IBaseArray>> m_fetchArrays;
  DWORD m_nextKey = 1;
};

}  // namespace contacts
