// An info storage in memory for the stock classes' tests: the per-user and the machine-wide
// storage in one object, each (domain, aspect) one table of records that lives as long as the
// storage, so a second class made on it reads what the first stored. Counts commits.
#pragma once

#include <map>
#include <utility>

#include <QString>

#include "interfaces/info_storage.h"

namespace testing_stock {

class MemoryAspect final : public ComObject<MemoryAspect, SingleThreadCount, IIMInfoAspect> {
 public:
  HRESULT GetIdList(IBaseArray** ids) override;
  HRESULT GetAllData(IBaseArray** records) override;
  HRESULT GetData(DWORD id, IBaseData** record) override;
  HRESULT GetOrCreateData(DWORD id, IBaseData** record) override;
  HRESULT SetData(DWORD id, IBaseData* record) override;
  HRESULT RemoveData(DWORD id) override;
  HRESULT GetReservedData(IBaseData** record) override { return GetOrCreateData(INFO_ID_RESERVED, record); }
  HRESULT RemoveAll() override;
  HRESULT SetModified() override {
    ++modifications;
    return S_OK;
  }
  HRESULT Commit() override { return S_OK; }

  int modifications = 0;

 private:
  ~MemoryAspect() = default;
  std::map<DWORD, ComPtr<IBaseData>> m_records;
};

class MemoryStorage final : public ComObject<MemoryStorage, SingleThreadCount, IIMInfoStorage, IStkInfoStorage> {
 public:
  HRESULT Init(DWORD, DWORD) override { return S_OK; }
  HRESULT Init() override { return S_OK; }
  HRESULT GetAspect(BSTR domain, BSTR aspect, IIMInfoAspect** out) override;

  // The table, made when missing.
  ComPtr<MemoryAspect> aspect(const QString& domain, const QString& name);
  // GetAspect fails while this is set.
  bool refuse = false;

 private:
  ~MemoryStorage() = default;
  std::map<std::pair<QString, QString>, ComPtr<MemoryAspect>> m_aspects;
};

}  // namespace testing_stock
