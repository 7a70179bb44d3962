// Kernel's message chains as tests watch them: chains named "main/sub/key" that the test adds
// (listed and found by exact name, each answering the count of waiting messages the test sets),
// the chains closed, the messages taken out of them, and the messages added to the chains that
// GetChain hands out.
#pragma once

#include <utility>
#include <vector>

#include <QString>

#include "interfaces/msg_chain.h"
#include "port/bstr.h"
#include "shared/base_data.h"

namespace testing_stubs {

// Every operation of a message chain answers E_NOTIMPL; a stand-in overrides what it needs.
struct MsgChainStub : IMsgChain {
  HRESULT GetMainType(BSTR*) override { return E_NOTIMPL; }
  HRESULT GetSubType(BSTR*) override { return E_NOTIMPL; }
  HRESULT GetKey(BSTR*) override { return E_NOTIMPL; }
  HRESULT AddMsg(IBaseData*, DWORD*) override { return E_NOTIMPL; }
  HRESULT AddMsgs(IBaseArray*, DWORD*, DWORD*) override { return E_NOTIMPL; }
  HRESULT RemoveMsg(DWORD) override { return E_NOTIMPL; }
  HRESULT Close() override { return E_NOTIMPL; }
  HRESULT GetCount(DWORD*) override { return E_NOTIMPL; }
  HRESULT GetMsgIds(IBaseArray**) override { return E_NOTIMPL; }
  HRESULT GetMsg(DWORD, IBaseData**) override { return E_NOTIMPL; }
  HRESULT Match(BSTR, BSTR, BSTR, BOOL*) override { return E_NOTIMPL; }
  HRESULT TakeMsg(DWORD) override { return E_NOTIMPL; }
  HRESULT TakeFirst() override { return E_NOTIMPL; }
  HRESULT TakeLast() override { return E_NOTIMPL; }
  HRESULT TakeAll() override { return E_NOTIMPL; }

 protected:
  ~MsgChainStub() = default;
};

class FakeChains final : public ComObject<FakeChains, SingleThreadCount, IIMMsgChainMgr> {
 public:
  class Chain final : public ComObject<Chain, SingleThreadCount, MsgChainStub> {
   public:
    Chain(FakeChains* owner, QString main, QString sub, QString key)
        : m_owner(owner), m_main(std::move(main)), m_sub(std::move(sub)), m_key(std::move(key)) {}
    QString name() const { return m_main + u'/' + m_sub + u'/' + m_key; }
    HRESULT GetMainType(BSTR* text) override { return give(m_main, text); }
    HRESULT GetSubType(BSTR* text) override { return give(m_sub, text); }
    HRESULT GetKey(BSTR* text) override { return give(m_key, text); }
    HRESULT AddMsg(IBaseData* message, DWORD* number) override {
      m_owner->pushed.push_back(name());
      m_owner->items.push_back(message);
      if (number) *number = DWORD(m_owner->pushed.size());
      return S_OK;
    }
    HRESULT Close() override {
      m_owner->closed.push_back(name());
      return S_OK;
    }
    HRESULT TakeFirst() override {
      m_owner->takenFirst.push_back(name());
      return S_OK;
    }
    HRESULT TakeMsg(DWORD number) override {
      m_owner->taken.push_back(name() + u'#' + QString::number(number));
      return S_OK;
    }
    HRESULT TakeAll() override {
      m_owner->taken.push_back(name() + QStringLiteral("#all"));
      return S_OK;
    }
    HRESULT GetCount(DWORD* waiting) override {
      *waiting = count;
      return S_OK;
    }

    DWORD count = 0;

   private:
    static HRESULT give(const QString& value, BSTR* text) {
      *text = BStr(value).Detach();
      return S_OK;
    }
    ~Chain() = default;
    FakeChains* m_owner;
    QString m_main, m_sub, m_key;
  };

  std::vector<ComPtr<Chain>> chains;  // listed by GetChains, searched by FindChain
  std::vector<QString> closed;        // names of the chains closed
  std::vector<QString> takenFirst;    // names of the chains whose first message was taken
  std::vector<QString> taken;         // "name#number" of each message taken, "name#all" for all
  std::vector<QString> pushed;        // the chain name of each message added
  std::vector<IBaseData*> items;      // those messages

  Chain* add(const QString& main, const QString& sub, const QString& key, DWORD count = 0) {
    chains.push_back(Chain::Make(this, main, sub, key));
    chains.back()->count = count;
    return chains.back().get();
  }

  HRESULT GetChains(IBaseArray** list) override {
    if (!*list && !BaseData::CreateArray(list)) return E_OUTOFMEMORY;
    for (const auto& chain : chains)
      (void)(*list)->AddUnknown(uuidof<IMsgChain>(), static_cast<IMsgChain*>(chain.get()));
    return S_OK;
  }
  HRESULT FindChain(BSTR main, BSTR sub, BSTR key, IMsgChain** chain) override {
    const QString name = ToQString(main) + u'/' + ToQString(sub) + u'/' + ToQString(key);
    for (const auto& candidate : chains) {
      if (candidate->name() != name) continue;
      *chain = ComPtr<IMsgChain>(candidate.get()).Detach();
      return S_OK;
    }
    return E_FAIL;
  }
  // A new chain of that name each time, not listed.
  HRESULT GetChain(BSTR main, BSTR sub, BSTR key, IMsgChain** chain) override {
    *chain = Chain::Make(this, ToQString(main), ToQString(sub), ToQString(key)).Detach();
    return S_OK;
  }
  HRESULT BroadcastMsg(BSTR, BSTR, BSTR, IBaseData*) override { return E_NOTIMPL; }

 private:
  ~FakeChains() = default;
};

}  // namespace testing_stubs
