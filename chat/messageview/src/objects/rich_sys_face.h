// One of the 96 system faces in a view, animated by the face service's frame delays.
#pragma once

#include <vector>

#include "module/talkpane_service.h"
#include "objects/rich_object_base.h"
#include "shared/service_source.h"

class ZV_TEST_API CRichSysFace final
    : public ComObject<CRichSysFace, SingleThreadCount, CRichOleObjBase, IRichSysFace> {
 public:
  explicit CRichSysFace(ServiceSource services = talkpane::PlatformService);

  HRESULT Draw(QPainter* painter, const RECT* bounds) override;
  HRESULT DoVerb(LONG verb) override;

  HRESULT SetFaceIndex(LONG index) override;
  HRESULT SetFaceIndexFit(LONG index) override;
  HRESULT GetFaceIndex(LONG* index) override;
  HRESULT StopFace() override;

  LONG CurrentFrame() const { return m_current; }

 private:
  ~CRichSysFace() override;
  HRESULT SetFace(LONG index, bool fit);
  void Tick();

  LONG m_index = -1;
  LONG m_frameCount = 0;
  LONG m_current = 0;
  std::vector<LONG> m_delays;
  DWORD m_lastChange = 0;
  ObjectTimer m_timer;
  ServiceSource m_services;  // where the face service is found
};

// A new system face bound to the view's object site, in `out` with one reference: 1, or 0
// (out untouched) without an out pointer or when the face cannot be made.
ZV_TEST_API int CreateRichSysFace(IRichOleObject** out, IRichObjectSite* site);
