// What the message agents ask of the rest of the system: the services they look up (anew for
// every use; null when missing) and Kernel's answers about contacts, groups and the history.
// The running program uses DefaultAgentContext(); tests hand in their own.
#pragma once

#include <memory>

#include <QString>

#include "frame/module_services.h"
#include "port/com.h"
#include "port/visibility.h"

struct IBaseData;
struct IIMMsgPack;

namespace sundrix::agents {

class ZV_TEST_API AgentContext {
 public:
  explicit AgentContext(ServiceSource services = LookUpService) : m_services(std::move(services)) {}
  virtual ~AgentContext() = default;

  const ServiceSource& Services() const { return m_services; }
  template <typename I>
  ComPtr<I> Service() const {
    return FindService<I>(m_services);
  }
  // True when a message chain of that main type and key waits (exact comparison).
  bool ChainExists(const QString& mainType, const QString& key) const;

  virtual DWORD SelfUin() const;
  virtual QString ContactName(DWORD uin) const;
  // The group's name; the id as text when it is not known.
  virtual QString GroupName(DWORD groupId) const;
  // The group's information record from the group service; null when the group is unknown.
  virtual ComPtr<IBaseData> GroupInfo(DWORD groupId) const;
  virtual BYTE GroupRecvMode(DWORD groupId) const;
  virtual DWORD DiscussRecvMode(DWORD discussId) const;
  // Stores a notice in the history aspect under the record list.
  virtual bool SaveMsgRecord(const QString& aspect, DWORD list, IIMMsgPack* pack, IBaseData* record) const;
  // A new empty message pack.
  virtual ComPtr<IIMMsgPack> CreateMsgPack() const;

 private:
  ServiceSource m_services;
};

std::shared_ptr<const AgentContext> DefaultAgentContext();

}  // namespace sundrix::agents
