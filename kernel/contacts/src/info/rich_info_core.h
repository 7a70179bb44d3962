// The rich-information requests of the contact-information manager: fetching every schema
// field of a contact (17/10, relayed by the server's cookie) and uploading the user's own
// changed fields (17/9).
#pragma once

#include <map>

#include "kernel/cs_request.h"
#include "kernel/sink_lists.h"
#include "shared/service_source.h"

struct IBaseArray;
struct IBaseData;
struct IBuffer;

namespace contacts {

class CContactInfoMgr;

class CContactInfoCore {
 public:
  // At most this many follow-up packets per fetch (so eight packets in all).
  static constexpr DWORD c_dwMaxUpdateCount = 7;

  CContactInfoCore(CContactInfoMgr* owner, ServiceSource services);
  ~CContactInfoCore();
  CContactInfoCore(const CContactInfoCore&) = delete;
  CContactInfoCore& operator=(const CContactInfoCore&) = delete;

  HRESULT UpdateRichInfo(DWORD uin, IKeyedSinkBase* sink);
  HRESULT CancelUpdateRichInfo(IKeyedSinkBase* sink);
  HRESULT UploadSelfRichInfo(IBaseData* data, ISinkHelper* sink);
  HRESULT CancelUploadSelfRichInfo(ISinkHelper* sink);

  DWORD SendCount(DWORD uin) const;

 private:
  HRESULT OnReply(IBaseData* reply, IBaseData* request);
  HRESULT OnTimeOut(IBaseData* request);
  HRESULT SendFetchPacket(DWORD uin, IBuffer* cookie, IBaseArray* ids);
  HRESULT OnFetchReply(IBaseData* reply, IBaseData* request);
  void FinishFetch(LONG code, DWORD uin, IBaseData* data);
  HRESULT StoreFields(DWORD uin, IBaseArray* fields);
  HRESULT OnUploadReply(IBaseData* reply, IBaseData* request);
  void FinishUpload(LONG code, IBaseData* data);

  ComPtr<CSReplyAdapter<CContactInfoCore>> m_adapter;
  std::map<DWORD, DWORD> m_sendCounts;
  CKeyedSinkMap m_fetchWaiters;
  CCallbackSinkList m_uploadWaiters;
  CContactInfoMgr* m_owner;
  ServiceSource m_services;
};

}  // namespace contacts
