// One aspect: a table "<domain>$<aspect>" of packed records keyed by id.
#pragma once

#include <map>

#include <QString>

#include "interfaces/info_storage.h"
#include "shared/base_data.h"

class CIMInfoAspect : public ComObject<CIMInfoAspect, AtomicCount, IIMInfoAspect> {
 public:
  static constexpr CLSID clsid = "{E80AE503-A5B8-46A7-A58E-E6A9DBD6B494}"_guid;

  // Before the first load this sets where rows are read from. Afterwards the loaded records stay
  // in memory, and a new path changes only where Commit writes them.
  void SetFilePath(const QString& path) { m_filePath = path; }

  HRESULT GetIdList(IBaseArray** ids) override;
  HRESULT GetAllData(IBaseArray** records) override;
  HRESULT GetData(DWORD id, IBaseData** record) override;
  HRESULT GetOrCreateData(DWORD id, IBaseData** record) override;
  HRESULT SetData(DWORD id, IBaseData* record) override;
  HRESULT RemoveData(DWORD id) override;
  HRESULT GetReservedData(IBaseData** record) override;
  HRESULT RemoveAll() override;
  HRESULT SetModified() override;
  HRESULT Commit() override;

 private:
  friend ComObject;
  CIMInfoAspect(QString filePath, QString table) : m_filePath(std::move(filePath)), m_table(std::move(table)) {}
  // Commits whatever is still pending.
  ~CIMInfoAspect() override;

  bool InitFromDBFile();

  QString m_filePath;
  QString m_table;
  // A removed record keeps its id with no object.
  std::map<DWORD, ComPtr<IBaseData>> m_records;
  // Set after a complete load and not cleared again, so later changes made to the table by others
  // are not seen by this object.
  bool m_loaded = false;
  // Cleared only once the transaction is committed, so a failed Commit can be repeated.
  bool m_modified = false;
};
