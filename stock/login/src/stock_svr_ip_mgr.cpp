/*
 * Keeps an ordered address list in memory and mirrors it to a registry array. A login attempt
 * calls Reset, then PickNext for each try, then MarkGood with the address that worked. PickNext
 * takes addresses out of memory only, so they stay stored until the next save: with A, B, C
 * stored, picking C, then B, and marking B good stores A, B.
 */
#include "stock_svr_ip_mgr.h"

#include <utility>

#include "interfaces/storage_registry.h"
#include "port/bstr.h"
#include "shared/base_data.h"
#include "shared/field_read.h"
#include "storage/config.h"

namespace stock {

namespace {

constexpr char16_t kDomain[] = u"StockSvrIPMgr";

ComPtr<IIMRegistryKey> OpenDomain(const ServiceSource& services) {
  const auto registry = FindService<IIMRegistry>(services);
  ComPtr<IIMRegistryKey> domain;
  if (!registry) return nullptr;
  if (FAILED(registry->RegisterDomain(BStr(kDomain).get(), 0, 0, domain.Put()))) return nullptr;
  return domain;
}

}  // namespace

CStockSvrIPMgr::CStockSvrIPMgr(QString name, ServiceSource services)
    : m_name(std::move(name)), m_services(std::move(services)) {}

void CStockSvrIPMgr::Reset() {
  m_picks = 0;
  LoadCache();
  if (!m_addresses.isEmpty()) return;
  LoadPackaged();
  // This also runs when no packaged address was found; the stored array is then left empty.
  SaveCache();
}

BOOL CStockSvrIPMgr::PickNext(QString& ip, WORD& port) {
  // The count runs from the last Reset, not from the list size. On FALSE, ip and port keep their
  // old values.
  if (m_addresses.isEmpty() || m_picks >= kMostPicks) return FALSE;
  const Address last = m_addresses.takeLast();
  ip = last.ip;
  port = last.port;
  ++m_picks;
  return TRUE;
}

BOOL CStockSvrIPMgr::MarkGood(const QString& ip, WORD port) {
  const Address good{ip, port};
  // An address already in last place needs no reordering, which spares a registry write.
  if (!m_addresses.isEmpty() && m_addresses.last() == good) return TRUE;
  m_addresses.removeOne(good);
  m_addresses.append(good);
  SaveCache();
  return TRUE;
}

void CStockSvrIPMgr::LoadCache() {
  m_addresses.clear();
  const ComPtr<IIMRegistryKey> domain = OpenDomain(m_services);
  ComPtr<IBaseArray> list;
  if (!domain || FAILED(domain->OpenArrayData(BStr(m_name).get(), list.Put())) || !list) return;
  const UINT count = BaseData::CountOf(list.get());
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> record;
    Address address;
    if (FAILED(list->GetData(i, record.Put())) || !record || !BaseData::GetStr(record.get(), u"ip", address.ip) ||
        FAILED(record->GetWord(u"port", &address.port)))
      continue;  // an unreadable element is skipped
    m_addresses.append(address);
  }
}

void CStockSvrIPMgr::LoadPackaged() {
  m_addresses.clear();
  ComPtr<IBaseData> platform;
  if (BaseConfig::GetConfigData(QStringLiteral("platform"), platform.Put()) != S_OK || !platform) return;
  Address packaged;
  if (!BaseData::GetStr(platform.get(), BaseData::Wide(m_name + QStringLiteral("IP")), packaged.ip)) return;
  // A missing port does not discard the address: it is kept with port 0, while a missing IP above
  // yields no address.
  if (FAILED(platform->GetWord(BaseData::Wide(m_name + QStringLiteral("Port")), &packaged.port))) packaged.port = 0;
  m_addresses.append(packaged);
}

void CStockSvrIPMgr::SaveCache() {
  const ComPtr<IIMRegistryKey> domain = OpenDomain(m_services);
  if (!domain) return;
  const BStr name(m_name);
  ComPtr<IBaseArray> list;
  if ((FAILED(domain->OpenArrayData(name.get(), list.Put())) || !list) &&
      (FAILED(domain->CreateArrayData(name.get(), list.Put())) || !list))
    return;
  // The array is rewritten whole; without clearing it, the records created below would join the
  // old ones.
  list->Clear();
  for (const Address& address : std::as_const(m_addresses)) {
    ComPtr<IBaseData> record;
    if (FAILED(list->CreateData(record.Put())) || !record) continue;
    record->SetStr(u"ip", BaseData::Wide(address.ip));
    record->SetWord(u"port", address.port);
  }
}

}  // namespace stock
