/*
 * Keeps records by id and hands out the stored objects themselves, each with a reference the
 * caller owns, so a caller's edits show in the table at once. Removing a record empties its slot
 * but keeps the id in the map, which is why the listing methods test for null.
 */
#include "testing/stock/memory_storage.h"

#include "port/bstr.h"
#include "shared/base_data.h"

namespace testing_stock {

HRESULT MemoryAspect::GetIdList(IBaseArray** ids) {
  if (!BaseData::CreateArray(ids)) return E_FAIL;
  for (const auto& [id, record] : m_records)
    if (record && id < INFO_ID_FIRST_RESERVED) (void)(*ids)->AddDword(id);
  return S_OK;
}

HRESULT MemoryAspect::GetAllData(IBaseArray** records) {
  if (!BaseData::CreateArray(records)) return E_FAIL;
  for (const auto& [id, record] : m_records)
    if (record && id < INFO_ID_FIRST_RESERVED) (void)(*records)->AddData(record.get());
  return S_OK;
}

HRESULT MemoryAspect::GetData(DWORD id, IBaseData** record) {
  if (!record) return E_INVALIDARG;
  const auto it = m_records.find(id);
  if (it == m_records.end()) return HRESULT(0x80070490);
  *record = ComPtr<IBaseData>(it->second).Detach();
  return S_OK;
}

HRESULT MemoryAspect::GetOrCreateData(DWORD id, IBaseData** record) {
  if (!record) return E_INVALIDARG;
  // Makes the slot when the id is new; a slot emptied by a removal gets a fresh record.
  ComPtr<IBaseData>& held = m_records[id];
  if (!held && !BaseData::CreateData(held.Put())) return E_OUTOFMEMORY;
  *record = ComPtr<IBaseData>(held).Detach();
  return S_OK;
}

HRESULT MemoryAspect::SetData(DWORD id, IBaseData* record) {
  if (!record) return E_INVALIDARG;
  ComPtr<IBaseData>& held = m_records[id];
  // Copies into the stored object, so holders of it see the new values. Without one, the caller's
  // own object is stored.
  if (held && held.get() != record) return record->CopyTo(held.get());
  held = ComPtr<IBaseData>(record);
  return S_OK;
}

HRESULT MemoryAspect::RemoveData(DWORD id) {
  const auto it = m_records.find(id);
  // Only an id that never had a slot gives S_FALSE.
  if (it == m_records.end()) return S_FALSE;
  it->second = nullptr;
  return S_OK;
}

HRESULT MemoryAspect::RemoveAll() {
  // Clears reserved ids too, though the lists leave them out.
  for (auto& [id, record] : m_records) record = nullptr;
  return S_OK;
}

HRESULT MemoryStorage::GetAspect(BSTR domain, BSTR aspectName, IIMInfoAspect** out) {
  if (refuse || !domain || !aspectName || !out) return E_FAIL;
  *out = aspect(ToQString(domain, true), ToQString(aspectName, true)).Detach();
  return S_OK;
}

ComPtr<MemoryAspect> MemoryStorage::aspect(const QString& domain, const QString& name) {
  ComPtr<MemoryAspect>& held = m_aspects[{domain, name}];
  if (!held) held = MemoryAspect::Make();
  return held;
}

}  // namespace testing_stock
