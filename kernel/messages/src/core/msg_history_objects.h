// The aspects and record lists of the history, loaded lazily from one account's database
// and cached so that each has at most one live object. They keep the database they were
// made for: objects a caller still holds after the account's database closed fail their
// statements and never reach another account's file.
#pragma once

#include <map>
#include <memory>
#include <set>

#include "history_db.h"
#include "interfaces/msg_pack.h"
#include "interfaces/msg_storage.h"
#include "port/visibility.h"
#include "shared/base_data.h"

namespace history {

// Record columns and objects shared by the lists, the search and the export.
struct StoredRecord {
  QString aspect;
  LONG key = 0;
  ComPtr<IIMMsgPack> pack;
  ComPtr<IBaseData> attributes;
};

// A data object filled from its stored hex form (empty for no bytes or bad text).
ComPtr<IBaseData> DataFromHex(const QString& hex);
ComPtr<IIMMsgPack> PackFromHex(const QString& hex);
ZV_TEST_API QString DataToHex(IBaseData* data);
// Reads one record row by number; false when there is none.
bool ReadRecord(HistoryDb& db, LONG id, StoredRecord& record);

class ZV_TEST_API CMsgRecordList final : public ComObject<CMsgRecordList, SingleThreadCount, IMsgRecordList> {
 public:
  CMsgRecordList(std::shared_ptr<HistoryDb> db, QString aspect, LONG key);

  HRESULT GetKey(LONG* key) override;
  HRESULT SetData(IBaseData* data) override;
  HRESULT GetData(IBaseData** data) override;
  HRESULT SetName(BSTR name) override;
  HRESULT GetName(BSTR* name) override;
  HRESULT GetRecordIds(IBaseArray** ids) override;
  HRESULT GetRecord(LONG id, IIMMsgPack** pack, IBaseData** attributes) override;
  HRESULT GetRecordCount(LONG* count) override;
  HRESULT AddRecord(IIMMsgPack* pack, IBaseData* attributes, LONG* id) override;
  HRESULT DeleteRecord(LONG id) override;
  HRESULT Clear() override;

  // Reads the list's row and record numbers; false on a database error.
  bool Load();
  // Replaces the cached attributes of a record the list has cached.
  void UpdateCachedAttributes(LONG id, IBaseData* attributes);

 private:
  ~CMsgRecordList() override = default;

  struct Cached {
    ComPtr<IIMMsgPack> pack;
    ComPtr<IBaseData> attributes;
  };

  std::shared_ptr<HistoryDb> m_db;
  QString m_aspect;
  LONG m_key;
  QString m_name;
  ComPtr<IBaseData> m_data;
  std::set<DWORD> m_ids;
  std::map<DWORD, Cached> m_cache;
};

class CMsgAspect final : public ComObject<CMsgAspect, SingleThreadCount, IMsgAspect> {
 public:
  CMsgAspect(std::shared_ptr<HistoryDb> db, QString name);

  HRESULT GetName(BSTR* name) override;
  HRESULT SetData(IBaseData* data) override;
  HRESULT GetData(IBaseData** data) override;
  HRESULT GetOrCreateRecordList(LONG key, IMsgRecordList** list, BOOL* created) override;
  HRESULT OpenRecordList(LONG key, IMsgRecordList** list) override;
  HRESULT GetRecordListKeys(IBaseArray** keys) override;
  HRESULT DeleteRecordList(LONG key, BOOL removeRow) override;
  HRESULT UnloadRecordList(LONG key) override;

  // Reads the aspect's data and record-list keys; false on a database error.
  bool Load();
  // The loaded list of the key, if any.
  CMsgRecordList* LoadedList(LONG key) const;
  const QString& Name() const { return m_name; }

 private:
  ~CMsgAspect() override = default;

  ComPtr<CMsgRecordList> ListOf(DWORD key, bool load);

  std::shared_ptr<HistoryDb> m_db;
  QString m_name;
  ComPtr<IBaseData> m_data;
  std::map<DWORD, ComPtr<CMsgRecordList>> m_lists;
};

}  // namespace history
