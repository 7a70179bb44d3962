// The history service: the signed-in account's database, its aspects, the search and the
// text exports. One database is open at a time; opening another account's file, closing at
// sign-out and stopping commit and close the previous one and drop every cached object.
#pragma once

#include <map>
#include <memory>
#include <set>

#include "interfaces/msg_storage.h"
#include "interfaces/platform_core.h"
#include "interfaces/timer_sink.h"
#include "kernel/sink_lists.h"
#include "msg_history_objects.h"
#include "services/service_source.h"

namespace history {

class CMsgStorage;

// Forwards the flush timer to the storage until the storage goes.
class CFlushTimer final : public ComObject<CFlushTimer, SingleThreadCount, ITimerSink> {
 public:
  explicit CFlushTimer(CMsgStorage* owner) : m_owner(owner) {}
  void Detach() { m_owner = nullptr; }
  HRESULT OnTimer(UINT id) override;

 private:
  CMsgStorage* m_owner;
  ~CFlushTimer() = default;
};

class CMsgStorage final : public ComObject<CMsgStorage, SingleThreadCount, DispatchStub<IIMObject>,
                                           DispatchStub<IMsgStorage>, IMsgStorageInternal> {
 public:
  static constexpr UINT kFlushTimerId = 114;
  // Writes reach the file within about a second.
  static constexpr UINT kFlushIntervalMs = 1000;

  explicit CMsgStorage(ServiceSource services = kernel::PlatformService);

  HRESULT OnStart() override { return S_OK; }
  HRESULT OnStop() override;

  HRESULT Open(BSTR path, BSTR key) override;
  HRESULT CreateAspect(BSTR name, IMsgAspect** aspect) override;
  HRESULT GetAspectNames(IBaseArray** names) override;
  HRESULT OpenAspect(BSTR name, IMsgAspect** aspect) override;
  HRESULT DeleteAspect(BSTR name, BOOL removeRow) override;
  HRESULT DeleteAllRecords() override;
  HRESULT Flush() override;
  HRESULT Search(BSTR text, BSTR aspect, IBaseArray* keys, DWORD sender, DWORD reserved, ISinkHelper* sink,
                 LONG since) override;
  HRESULT CancelSearch() override;
  HRESULT GetRecordById(LONG id, BSTR* aspect, LONG* key, BSTR* listName, IIMMsgPack** pack,
                        IBaseData** attributes) override;
  HRESULT ExportAll(BSTR path) override;
  HRESULT ExportRecordList(BSTR aspect, LONG key, BSTR path) override;
  HRESULT ExportRecordLists(BSTR aspect, IBaseArray* keys, IFile* file, LONG reserved) override;
  HRESULT Reserved(LONG, LONG, LONG) override { return S_OK; }
  HRESULT GetLastMsgTime(BSTR aspect, LONG key, LONG* time) override;

  HRESULT SetRecordAttributes(LONG id, IBaseData* attributes) override;
  HRESULT Close() override;

  // Whether the lower-cased name contains the lower-cased search text.
  static bool NameContains(const QString& name, const QString& text);

 private:
  ~CMsgStorage() override;

  // The aspect of a known name, loaded when needed; null when unknown.
  ComPtr<CMsgAspect> AspectOf(const QString& name);
  bool LoadAspectNames();
  // Record numbers of records sent by users whose names contain the text.
  bool SearchBySender(const QString& text, const QString& aspect, IBaseArray* keys, LONG since, IBaseArray* ids);
  void MatchSenders(const QString& text);
  // Record text of each selected row into the file; stops at a database error.
  void ExportRows(IFile* file, const QString& sql, const std::vector<Value>& values);

  ServiceSource m_services;  // where the contacts, groups and discussions named in a search are found
  std::shared_ptr<HistoryDb> m_db;
  std::map<QString, ComPtr<CMsgAspect>> m_aspects;
  CCallbackSinkList m_searchSinks;
  std::set<DWORD> m_senders;
  ComPtr<CFlushTimer> m_timer;
  bool m_timerRunning = false;
};

}  // namespace history
