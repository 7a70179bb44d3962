// The domains of one info store, their aspects and the background commit cycle: every 30 s
// the aspects are queued in name order, then at most one modified aspect is written per
// second. Shared by the user's info storage and the stock reference storage.
#pragma once

#include <deque>
#include <map>
#include <utility>

#include <QString>

#include "info/info_aspect.h"
#include "interfaces/info_storage.h"
#include "interfaces/timer_sink.h"

class CIMInfoDomain : public ComObject<CIMInfoDomain, AtomicCount, IIMInfoDomain> {
 public:
  static constexpr CLSID clsid = "{99477727-1B09-4850-B04A-28D3F6EF7A5F}"_guid;

  HRESULT GetAspect(BSTR name, IIMInfoAspect** aspect) override;
  // The aspect when it exists; creates nothing.
  ComPtr<CIMInfoAspect> FindAspect(const QString& name) const;
  void SetFilePath(const QString& path);
  const std::map<QString, ComPtr<CIMInfoAspect>>& Aspects() const { return m_aspects; }

 private:
  friend ComObject;
  CIMInfoDomain(QString name, QString filePath) : m_name(std::move(name)), m_filePath(std::move(filePath)) {}
  ~CIMInfoDomain() override = default;

  std::map<QString, ComPtr<CIMInfoAspect>> m_aspects;
  QString m_name;
  QString m_filePath;
};

class InfoDomains {
 public:
  static constexpr UINT kScanTimer = 1;
  static constexpr UINT kCommitTimer = 2;
  static constexpr UINT kScanIntervalMs = 30000;
  static constexpr UINT kCommitIntervalMs = 1000;

  explicit InfoDomains(ITimerSink* timerSink) : m_timerSink(timerSink) {}

  const QString& FilePath() const { return m_filePath; }
  // Every existing domain follows the new path.
  void SetFilePath(const QString& path);
  HRESULT GetAspect(BSTR domain, BSTR aspect, IIMInfoAspect** out);

  void StartCycle();
  void OnTimer(UINT id);
  // Commits every aspect, then releases every domain.
  void CommitAllAndRelease();

 private:
  void Scan();
  // One tick of the commit timer: false when the queue ran empty.
  bool CommitNext();

  ITimerSink* m_timerSink;  // owned by the service, lives as long as it
  QString m_filePath;
  std::map<QString, ComPtr<CIMInfoDomain>> m_domains;
  std::deque<std::pair<QString, QString>> m_queue;
};

// Forwards timer calls to a service; the service clears the target before it goes.
template <typename Target>
class CInfoTimerSink : public ComObject<CInfoTimerSink<Target>, AtomicCount, ITimerSink> {
 public:
  explicit CInfoTimerSink(Target* target) : m_target(target) {}
  HRESULT OnTimer(UINT id) override {
    if (m_target) m_target->OnTimer(id);
    return S_OK;
  }
  void Detach() { m_target = nullptr; }

 private:
  Target* m_target;

 protected:
  ~CInfoTimerSink() = default;
};
