// Custom group heads: per group the server's head number and the picture on disk (info aspect
// "CustomGroupHeadExAspect" of the domain "CustomGroupHeadEx"), downloads through a head
// download queue, the change notice 0xFF28, and group event 23 when a head changed.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "interfaces/cs_receiver.h"
#include "interfaces/group_heads.h"
#include "interfaces/platform_core.h"
#include "kernel/sink_lists.h"
#include "port/visibility.h"
#include "services/service_source.h"

struct IIMInfoAspect;

namespace grouphead {

// The download queue of group head pictures: fetches a group's picture into a temporary file
// and calls `done` (code -2 with the file's path, or -3) on the main thread, later.
class HeadDownloader {
 public:
  using Done = std::function<void(LONG code, DWORD group, const QString& file)>;
  virtual ~HeadDownloader() = default;
  [[nodiscard]] virtual HRESULT Request(DWORD group, bool atFront, Done done) = 0;
};
using DownloaderFactory = std::function<std::unique_ptr<HeadDownloader>()>;

class ZV_TEST_API CCustomGroupHeadEx final : public ComObject<CCustomGroupHeadEx, SingleThreadCount, ICustomGroupHeadEx,
                                                              DispatchStub<IIMComponent>, ICSReceiverSink> {
 public:
  explicit CCustomGroupHeadEx(ServiceSource services = kernel::PlatformService);

  // How OnStart makes the download queue.
  void SetDownloaderFactory(DownloaderFactory factory) { m_factory = std::move(factory); }

  HRESULT QueryInterface(REFIID riid, void** object) override;

  HRESULT GetHeadInfo(DWORD group, IBaseData** record) override;
  HRESULT Fetch(DWORD group, BOOL force, IKeyedSinkBase* sink) override;
  HRESULT RemoveFetchSink(DWORD group, IKeyedSinkBase* sink) override;
  HRESULT FetchMany(IBaseArray* groups, IKeyedSinkBase* sink, DWORD* request) override;
  HRESULT RemoveFetchManySink(IKeyedSinkBase* sink) override;
  HRESULT SetServerHeadId(DWORD group, DWORD serverId, BOOL* fetchDue) override;

  HRESULT OnStart() override;
  HRESULT OnStop() override;
  HRESULT GetExtension(REFGUID pointId, REFGUID agentId, IBaseData* config, IUnknown** provider) override;

  HRESULT OnReceive(DWORD subCommand, IBaseData* header, IBuffer* body) override;

 private:
  ~CCustomGroupHeadEx() override;

  struct Need {
    bool fetch = false;
    bool noHead = false;
  };
  HRESULT HeadRecord(DWORD group, ComPtr<IIMInfoAspect>& aspect, ComPtr<IBaseData>& record);
  Need NeedsFetch(DWORD group);
  HRESULT StartNext(DWORD request);
  void OnFetchDone(LONG code, DWORD group, const QString& file);
  void OnFetchManyDone(LONG code, DWORD group, const QString& file);
  bool StoreHead(DWORD group, const QString& file);
  void EndRequest(DWORD request, LONG code);

  ServiceSource m_services;  // where the information storage is found
  DownloaderFactory m_factory;
  std::unique_ptr<HeadDownloader> m_queue;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
  CKeyedSinkMap m_waiting;
  std::map<DWORD, std::vector<DWORD>> m_requests;
  CKeyedSinkMap m_requestSinks;
  DWORD m_nextRequest = 1;
};

// The file a downloaded picture is kept in: "UserDataMisc:groupheads\" + content name +
// extension; empty when the bytes are not a picture of the five kinds kept.
QString HeadFileName(const QByteArray& bytes);

}  // namespace grouphead
