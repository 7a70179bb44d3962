// The event sinks of the session manager: each calls the handler it is bound to, and does
// nothing once unbound (the manager unbinds them when it stops or goes).
#pragma once

#include <functional>

#include "interfaces/contact_relation.h"
#include "interfaces/msg_chain.h"
#include "interfaces/sessions.h"

namespace talkpane {

class RelationSink final : public ComObject<RelationSink, SingleThreadCount, IContactRelationEvt> {
 public:
  std::function<void(DWORD uin, DWORD oldType, DWORD newType)> handler;

  HRESULT OnRelationChanged(DWORD uin, DWORD oldType, DWORD newType) override {
    if (handler) handler(uin, oldType, newType);
    return S_OK;
  }

 private:
  ~RelationSink() = default;
};

class ChainSink final : public ComObject<ChainSink, SingleThreadCount, IIMMsgChainReader> {
 public:
  std::function<void(BSTR mainType, BSTR subType, BSTR key, IBaseArray* items)> handler;

  HRESULT OnMsgTaken(BSTR mainType, BSTR subType, BSTR key, IBaseArray* items) override {
    if (handler) handler(mainType, subType, key, items);
    return S_OK;
  }

 private:
  ~ChainSink() = default;
};

// Temporary-session events: the manager takes part but has nothing to do with them.
class TempSessionSink final : public ComObject<TempSessionSink, SingleThreadCount, ITempMsgExtension> {
 public:
  HRESULT OnTempMsg(DWORD, DWORD, IIMMsgPack*, IBaseData*) override { return S_OK; }
  HRESULT OnSessionChanged(DWORD, ITempSession*) override { return S_OK; }

 private:
  ~TempSessionSink() = default;
};

}  // namespace talkpane
