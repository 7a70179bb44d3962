// A picture in a view, animated when it is a GIF with several frames. Its decoded bytes count
// in the view's picture budget; an animated picture decodes each frame as it shows it, and
// while it is off screen it stops and lets its frames go.
#pragma once

#include <memory>

#include <QString>

#include "objects/picture_frames.h"
#include "objects/rich_object_base.h"

class QImage;

class ZV_TEST_API CRichPicObj final : public ComObject<CRichPicObj, SingleThreadCount, CRichOleObjBase, IRichPicObj> {
 public:
  CRichPicObj();

  // A picture leaving a view gives its bytes back to that view's budget.
  HRESULT SetClientSite(IRichObjectSite* site) override;
  HRESULT Draw(QPainter* painter, const RECT* bounds) override;
  HRESULT DoVerb(LONG verb) override;

  HRESULT LoadPicture(BSTR path, BOOL fit) override;
  HRESULT GetFilePath(BSTR* path) override;
  HRESULT SavePicture(const QImage* image, BSTR path, LONG format) override;
  HRESULT UnloadPicture() override;

  LONG CurrentFrame() const { return m_frames.Index(); }
  // Shows the next frame now (the animation's step once the current frame's delay passed).
  void StepFrame();

 private:
  ~CRichPicObj() override;
  void Tick();
  [[nodiscard]] bool Reserve();
  void GiveBack();
  // Off screen: the animation stops and the frames go, until the picture is drawn again.
  void Rest();
  HRESULT Refuse(const QString& error);

  pictures::PictureFrames m_frames;
  std::weak_ptr<pictures::PictureBudget> m_budget;  // where the frames' bytes are reserved
  DWORD m_lastChange = 0;
  QString m_path;
  ObjectTimer m_timer;
};
