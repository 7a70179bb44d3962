// An off-screen drawing context: drawing goes into a bitmap of a rectangle of the target
// (the target's clip box when none is given) and is copied to the target when the object
// goes. Coordinates stay those of the target. With the fill flag the bitmap starts white;
// without it, see-through.
#pragma once

#include "port/ui/gdi.h"
#include "port/visibility.h"

class ZV_TEST_API CBufferDC : public CDC {
 public:
  CBufferDC(CDC* target, const RECT* rect = nullptr, BOOL fill = FALSE);
  ~CBufferDC();
  CBufferDC(const CBufferDC&) = delete;
  CBufferDC& operator=(const CBufferDC&) = delete;

 private:
  CDC* m_target;
  CRect m_rect;
  CBitmap m_bitmap;
};
