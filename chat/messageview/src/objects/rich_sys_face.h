// One of the 96 system faces in a view, animated by the face service's frame delays.
#pragma once

#include <vector>

#include "objects/rich_object_base.h"

class CRichSysFace final : public ComObject<CRichSysFace, SingleThreadCount, CRichOleObjBase, IRichSysFace> {
 public:
  CRichSysFace();

  HRESULT Draw(QPainter* painter, const RECT* bounds) override;
  HRESULT DoVerb(LONG verb) override;

  HRESULT SetFaceIndex(LONG index) override;
  HRESULT SetFaceIndexFit(LONG index) override;
  HRESULT GetFaceIndex(LONG* index) override;
  HRESULT StopFace() override;

  LONG CurrentFrame() const { return m_current; }

 private:
  ~CRichSysFace() override;
  HRESULT setFace(LONG index, bool fit);
  void tick();

  LONG m_index = -1;
  LONG m_frameCount = 0;
  LONG m_current = 0;
  std::vector<LONG> m_delays;
  DWORD m_lastChange = 0;
  ObjectTimer m_timer;
};
