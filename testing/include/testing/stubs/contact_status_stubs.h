// A base for test stand-ins of Kernel's contact status service: every operation answers
// E_NOTIMPL, so a stand-in overrides only the operations its test watches and still fills
// the whole table that real callers reach.
#pragma once

#include "interfaces/contact_status.h"

namespace testing_stubs {

class ContactStatusStub : public IContactStatusMgr {
 public:
  HRESULT GetStatus(DWORD, WORD*) override { return E_NOTIMPL; }
  HRESULT GetRichStatusItems(DWORD, IBaseArray**) override { return E_NOTIMPL; }
  HRESULT UpdateBuddyStatus(ISinkHelper*) override { return E_NOTIMPL; }
  HRESULT CancelUpdateBuddyStatus(ISinkHelper*) override { return E_NOTIMPL; }
  HRESULT AddRichStatus(WORD, IBaseData*, IKeyedSinkBase*) override { return E_NOTIMPL; }
  HRESULT CancelAddRichStatus(WORD, IKeyedSinkBase*) override { return E_NOTIMPL; }
  HRESULT RemoveRichStatus(WORD, IKeyedSinkBase*) override { return E_NOTIMPL; }
  HRESULT CancelRemoveRichStatus(WORD, IKeyedSinkBase*) override { return E_NOTIMPL; }
  HRESULT UpdateGroupMembersStatus(DWORD, IBaseArray*, IKeyedSinkBase*) override { return E_NOTIMPL; }
  HRESULT CancelGroupStatusSink(DWORD, IKeyedSinkBase*) override { return E_NOTIMPL; }
  HRESULT CancelGroupStatusRequest(DWORD) override { return E_NOTIMPL; }
  HRESULT UpdateContactStatus(DWORD, IKeyedSinkBase*) override { return E_NOTIMPL; }
  HRESULT CancelUpdateContactStatus(IKeyedSinkBase*) override { return E_NOTIMPL; }
  HRESULT SetAutoChangeConfig(IBaseData*) override { return E_NOTIMPL; }
  HRESULT GetAutoChangeConfig(IBaseData**) override { return E_NOTIMPL; }

 protected:
  ~ContactStatusStub() = default;
};

}  // namespace testing_stubs
