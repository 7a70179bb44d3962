/*
 * Holds one chain for each combination of main type, sub type and key, and creates it when first
 * asked for. The manager owns a reference to each chain, while the chain points back without one
 * and uses TakeChain to leave once it is empty or closed.
 */
#include "services/msg_chain_impl.h"
#include "shared/base_data.h"

namespace kernel {

namespace {
DWORD g_lastChainNumber = 0;
}

CIMMsgChainMgr::~CIMMsgChainMgr() {
  // Clients may still hold chains, so their back pointers are cleared before the manager's memory
  // goes.
  for (auto& entry : m_chains) entry.second->ForgetOwner();
}

HRESULT CIMMsgChainMgr::GetChains(IBaseArray** chains) {
  if (!chains) return E_POINTER;
  if (!*chains && !BaseData::CreateArray(chains)) return E_OUTOFMEMORY;
  for (const auto& entry : m_chains)
    (*chains)->AddUnknown(uuidof<IMsgChain>(), static_cast<IMsgChain*>(entry.second.get()));
  return S_OK;
}

HRESULT CIMMsgChainMgr::FindChain(BSTR mainType, BSTR subType, BSTR key, IMsgChain** chain) {
  if (!chain) return E_POINTER;
  *chain = nullptr;
  const QString main = ToQString(mainType), sub = ToQString(subType), keyText = ToQString(key);
  for (const auto& entry : m_chains) {
    if (!entry.second->Matches(main, sub, keyText)) continue;
    *chain = ComPtr<IMsgChain>(entry.second.get()).Detach();
    return S_OK;
  }
  return E_FAIL;
}

HRESULT CIMMsgChainMgr::GetChain(BSTR mainType, BSTR subType, BSTR key, IMsgChain** chain) {
  if (!chain) return E_POINTER;
  // FindChain compares all three texts, so asking twice with equal texts gives the same chain
  // while it is held here.
  if (SUCCEEDED(FindChain(mainType, subType, key, chain))) return S_OK;
  const DWORD number = ++g_lastChainNumber;
  const ComPtr<CMsgChain> made = CMsgChain::Make(ToQString(mainType), ToQString(subType), ToQString(key), number, this);
  m_chains.emplace(number, made);
  *chain = ComPtr<IMsgChain>(made.get()).Detach();
  return S_OK;
}

HRESULT CIMMsgChainMgr::BroadcastMsg(BSTR mainType, BSTR subType, BSTR key, IBaseData* message) {
  ComPtr<IBaseArray> messages;
  if (!BaseData::CreateArray(messages.Put())) return E_OUTOFMEMORY;
  if (message) messages->AddData(message);
  // The message goes straight to the readers; no chain is looked up or created and no message
  // number is used.
  AnnounceTaken(ToQString(mainType), ToQString(subType), ToQString(key), messages.get());
  return S_OK;
}

ComPtr<CMsgChain> CIMMsgChainMgr::TakeChain(DWORD chainNumber) {
  const auto it = m_chains.find(chainNumber);
  if (it == m_chains.end()) return {};
  // Moved out before the erase, so the reference passes to the caller and the chain survives
  // leaving the map.
  ComPtr<CMsgChain> chain = std::move(it->second);
  m_chains.erase(it);
  return chain;
}

}  // namespace kernel
