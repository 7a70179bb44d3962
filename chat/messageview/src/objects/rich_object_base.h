// What the three in-text object classes share: the site, the size and redrawing; and the
// timer that animates pictures and faces.
#pragma once

#include <functional>

#include <QSize>

#include "port/com.h"
#include "port/visibility.h"
#include "talkpane/messageview/rich_objects.h"

class CRichOleObjBase : public IRichOleObject {
 public:
  HRESULT SetClientSite(IRichObjectSite* site) override;
  HRESULT GetClientSite(IRichObjectSite** site) override;
  HRESULT GetExtent(SIZE* size) override;
  HRESULT Update() override;

 protected:
  CRichOleObjBase() = default;
  virtual ~CRichOleObjBase() = default;

  // Whether the view holding the object shows it now.
  bool IsShown() const { return m_site && m_site->IsObjectShown(this); }

  LONG m_width = 80;
  LONG m_height = 20;
  IRichObjectSite* m_site = nullptr;
};

// `size` fitted into 96 × 96 pixels, keeping its aspect ratio.
QSize FitInto96(QSize size);

// A repeating timer on Common's timer service that calls `tick` until stopped.
class ObjectTimer {
 public:
  explicit ObjectTimer(std::function<void()> tick);
  ~ObjectTimer();
  ObjectTimer(const ObjectTimer&) = delete;
  ObjectTimer& operator=(const ObjectTimer&) = delete;

  void Start(UINT intervalMs);
  void Stop();
  bool Running() const { return m_running; }

 private:
  class Sink;
  ComPtr<Sink> m_sink;
  bool m_running = false;
};
