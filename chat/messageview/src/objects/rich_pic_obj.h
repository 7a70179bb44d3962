// A picture in a view, animated when it is a GIF with several frames.
#pragma once

#include <vector>

#include <QImage>
#include <QString>

#include "objects/rich_object_base.h"

class ZV_TEST_API CRichPicObj final : public ComObject<CRichPicObj, SingleThreadCount, CRichOleObjBase, IRichPicObj> {
 public:
  CRichPicObj();

  HRESULT Draw(QPainter* painter, const RECT* bounds) override;
  HRESULT DoVerb(LONG verb) override;

  HRESULT LoadPicture(BSTR path, BOOL fit) override;
  HRESULT GetFilePath(BSTR* path) override;
  HRESULT SavePicture(const QImage* image, BSTR path, LONG format) override;
  HRESULT UnloadPicture() override;

  LONG CurrentFrame() const { return m_current; }

 private:
  ~CRichPicObj() override;
  void tick();

  std::vector<QImage> m_frames;
  std::vector<int> m_delays;  // milliseconds per frame
  LONG m_current = 0;
  DWORD m_lastChange = 0;
  QString m_path;
  ObjectTimer m_timer;
};
