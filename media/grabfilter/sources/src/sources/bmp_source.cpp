/*
 * Turns pushed pictures into timed video samples. The media type comes from the fixed frame
 * template, and SetFormat does not change it. CBMPSource passes its calls on to the pin, whose
 * base class queues the pictures and calls Fill on the worker thread.
 */
#include "sources/bmp_source.h"

#include <algorithm>
#include <cstring>

#include "sources/media_type_position.h"

namespace grabfilter {

BmpSourcePin::BmpSourcePin() : m_template(FrameTemplate()) {}

// The worker calls this class's Fill, so it must end before the members here are destroyed; the
// base destructor would stop it too late.
BmpSourcePin::~BmpSourcePin() { (void)Stop(); }

HRESULT BmpSourcePin::MediaType(SourceMediaType* type) const {
  if (!m_template) return E_FAIL;
  *type = {};
  type->video = true;
  type->width = m_template->width;
  type->height = m_template->height;
  type->bitCount = m_template->bitCount;
  type->frameDuration = kFrameDuration;
  // 504 pixels of 24 bits are 12096 bits, or 1512 bytes a row; 376 rows make 568512 bytes.
  type->sampleSize = LONG(m_template->ImageBytes());
  return S_OK;
}

BmpSourcePin::Format BmpSourcePin::StoredFormat() const {
  const std::lock_guard guard(m_formatLock);
  return m_format;
}

void BmpSourcePin::StoreFormat(const Format& format) {
  const std::lock_guard guard(m_formatLock);
  m_format = format;
}

HRESULT BmpSourcePin::Fill(const std::vector<BYTE>& item, std::vector<BYTE>& sample, SourceSample& out) {
  if (!m_template) return E_FAIL;
  const std::lock_guard guard(m_fillLock);
  // The copy is bounded by the template's size, the sample and the item, so neither buffer is
  // overrun.
  const std::size_t usable = std::min(std::size_t(m_template->ImageBytes()), sample.size());
  std::memcpy(sample.data(), item.data(), std::min(usable, item.size()));
  // The sample keeps its whole length: a short picture leaves the rest as it was.
  out.timed = true;
  // The first picture runs from 0 to 2000000, the third starts at 4000000.
  out.start = m_frameCount * kFrameDuration;
  out.end = out.start + kFrameDuration;
  ++m_frameCount;
  return S_OK;
}

HRESULT CBMPSource::GetMediaType(LONG position, SourceMediaType* type) {
  if (!type) return E_POINTER;
  const HRESULT checked = CheckMediaTypePosition(position);
  return checked == S_OK ? m_pin.MediaType(type) : checked;
}

HRESULT CBMPSource::GetFormat(LONG* width, LONG* height, LONG* depth, float* frameRate) {
  const BmpSourcePin::Format format = m_pin.StoredFormat();
  if (width) *width = format.width;
  if (height) *height = format.height;
  if (depth) *depth = format.depth;
  if (frameRate) *frameRate = format.frameRate;
  return S_OK;
}

HRESULT CBMPSource::SetFormat(LONG width, LONG height, LONG depth, float frameRate) {
  m_pin.StoreFormat({width, height, depth, frameRate});
  return S_OK;
}

HRESULT CBMPSource::PushFrame(const BYTE* bytes, LONG length) {
  m_pin.Push(bytes, length);
  return S_OK;
}

}  // namespace grabfilter
