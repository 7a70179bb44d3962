// The message chain, its manager and the filter that picks the listeners of a chain.
#pragma once

#include <map>

#include <QString>

#include "interfaces/extension.h"
#include "interfaces/msg_chain.h"
#include "interfaces/platform_core.h"
#include "shared/base_data.h"

namespace kernel {

class CIMMsgChainMgr;

class CIMMsgChainMatch final
    : public ComObject<CIMMsgChainMatch, SingleThreadCount, DispatchStub<IIMExtensionAgentMatch>> {
 public:
  CIMMsgChainMatch() = default;
  CIMMsgChainMatch(QString mainType, QString subType, QString key)
      : m_mainType(std::move(mainType)), m_subType(std::move(subType)), m_key(std::move(key)) {}

  // S_OK for an agent without configuration or without "info"; else S_OK when one "info"
  // element's "maintype", "subtype" and "key" each equal the chain's or are empty.
  HRESULT Match(IIMExtensionAgent* agent) override;

 private:
  QString m_mainType;
  QString m_subType;
  QString m_key;
  ~CIMMsgChainMatch() = default;
};

class CMsgChain final : public ComObject<CMsgChain, SingleThreadCount, IMsgChain> {
 public:
  CMsgChain() = default;
  CMsgChain(QString mainType, QString subType, QString key, DWORD chainNumber, CIMMsgChainMgr* owner)
      : m_mainType(std::move(mainType)),
        m_subType(std::move(subType)),
        m_key(std::move(key)),
        m_chainNumber(chainNumber),
        m_owner(owner) {}

  HRESULT GetMainType(BSTR* text) override;
  HRESULT GetSubType(BSTR* text) override;
  HRESULT GetKey(BSTR* text) override;
  HRESULT AddMsg(IBaseData* message, DWORD* number) override;
  HRESULT AddMsgs(IBaseArray* messages, DWORD* firstNumber, DWORD* lastNumber) override;
  HRESULT RemoveMsg(DWORD number) override;
  HRESULT Close() override;
  HRESULT GetCount(DWORD* count) override;
  HRESULT GetMsgIds(IBaseArray** ids) override;
  HRESULT GetMsg(DWORD number, IBaseData** message) override;
  HRESULT Match(BSTR mainType, BSTR subType, BSTR key, BOOL* matches) override;
  HRESULT TakeMsg(DWORD number) override;
  HRESULT TakeFirst() override;
  HRESULT TakeLast() override;
  HRESULT TakeAll() override;

  bool Matches(const QString& mainType, const QString& subType, const QString& key) const;
  DWORD ChainNumber() const { return m_chainNumber; }
  // The manager is going away.
  void ForgetOwner() { m_owner = nullptr; }

 private:
  // Takes the chain out of its owner; false without an owner or when not held there.
  bool LeaveOwner(ComPtr<CMsgChain>& ownerReference);
  void AnnounceAdded(DWORD number);
  void AnnounceRemoved(DWORD number, DWORD count);
  void AnnounceTaken(IBaseArray* messages);

  std::map<DWORD, ComPtr<IBaseData>> m_messages;
  QString m_mainType;
  QString m_subType;
  QString m_key;
  DWORD m_chainNumber = 0;
  CIMMsgChainMgr* m_owner = nullptr;
  ~CMsgChain() = default;
};

class CIMMsgChainMgr final : public ComObject<CIMMsgChainMgr, SingleThreadCount, IIMMsgChainMgr, IdleIMObject> {
 public:
  HRESULT GetChains(IBaseArray** chains) override;
  HRESULT FindChain(BSTR mainType, BSTR subType, BSTR key, IMsgChain** chain) override;
  HRESULT GetChain(BSTR mainType, BSTR subType, BSTR key, IMsgChain** chain) override;
  HRESULT BroadcastMsg(BSTR mainType, BSTR subType, BSTR key, IBaseData* message) override;

  // Hands out the manager's reference to the chain; null when not held.
  ComPtr<CMsgChain> TakeChain(DWORD chainNumber);

 private:
  ~CIMMsgChainMgr() override;

  std::map<DWORD, ComPtr<CMsgChain>> m_chains;
};

// Tells the readers accepted for these texts the messages taken.
void AnnounceTaken(const QString& mainType, const QString& subType, const QString& key, IBaseArray* messages);

}  // namespace kernel
