// The face service: the system face pictures, decoded once per face and kept.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include <QImage>

#include "interfaces/platform_core.h"
#include "talkpane/messageview/rich_objects.h"

class CSysFaceDraw final : public ComObject<CSysFaceDraw, SingleThreadCount, ISysFaceDraw, IdleIMObject> {
 public:
  // Valid face numbers run from 0 to 95; the count also sizes the cache.
  static constexpr LONG kFaceCount = 96;

  HRESULT GetFaceInfo(LONG index, LONG* width, LONG* height, LONG* frameCount) override;
  HRESULT GetFrameDelays(LONG index, LONG* delays, LONG count) override;
  HRESULT DrawFace(LONG index, LONG frame, QPainter* painter, const RECT* rect) override;
  HRESULT DrawBitmapFile(QPainter* painter, const RECT* rect, BSTR path) override;

 private:
  ~CSysFaceDraw() override = default;

  // The two vectors run in parallel, and GetFace never hands them out empty, so callers may read
  // the first frame unchecked.
  struct Face {
    std::vector<QImage> frames;
    std::vector<LONG> delays;  // milliseconds
  };
  const Face& GetFace(LONG index);

  // An empty slot means the face has not been asked for yet.
  std::array<std::optional<Face>, kFaceCount> m_faces;
};
