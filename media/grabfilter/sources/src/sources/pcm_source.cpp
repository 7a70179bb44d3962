/*
 * Turns pushed sound blocks into samples cut to each block's length. CPCMSource passes its calls
 * on to the pin, whose base class queues the blocks and calls Fill on the worker. m_stateLock
 * guards the format, which callers and the worker may use at once.
 */
#include "sources/pcm_source.h"

#include <algorithm>
#include <cstring>

#include "sources/media_type_position.h"

namespace grabfilter {

// Ends the worker while this class's Fill and members still exist.
PcmSourcePin::~PcmSourcePin() { (void)Stop(); }

HRESULT PcmSourcePin::MediaType(SourceMediaType* type) const {
  const Format format = CurrentFormat();
  *type = {};
  type->channels = format.channels;
  type->sampleRate = format.rate;
  type->bitsPerSample = format.bits;
  type->blockAlign = format.channels * format.bits / 8;
  type->avgBytesPerSecond = format.rate * type->blockAlign;
  // One sample holds up to a second of sound: 2 channels of 16 bits make 4 bytes a block, times
  // 8000 is 32000 bytes.
  type->sampleSize = type->avgBytesPerSecond;
  return S_OK;
}

PcmSourcePin::Format PcmSourcePin::CurrentFormat() const {
  const std::lock_guard guard(m_stateLock);
  return m_format;
}

void PcmSourcePin::ChangeFormat(const Format& format) {
  if (!StopPending()) return;
  {
    const std::lock_guard guard(m_stateLock);
    m_format = format;
  }
  // Drops blocks pushed in the old format. m_stateLock is released by then, so it is never held
  // together with the queue's lock here.
  Clear();
}

HRESULT PcmSourcePin::Fill(const std::vector<BYTE>& item, std::vector<BYTE>& sample, SourceSample& out) {
  // A block above the sample size loses its rest.
  const std::size_t length = std::min(item.size(), sample.size());
  std::memcpy(sample.data(), item.data(), length);
  if (length > 0) {
    const std::lock_guard guard(m_stateLock);
    // A block of 1000 bytes in a 32000-byte sample is delivered with length 1000.
    out.length = LONG(length);
  }
  return S_OK;
}

HRESULT CPCMSource::GetMediaType(LONG position, SourceMediaType* type) {
  if (!type) return E_POINTER;
  const HRESULT checked = CheckMediaTypePosition(position);
  return checked == S_OK ? m_pin.MediaType(type) : checked;
}

HRESULT CPCMSource::GetFormat(LONG* rate, LONG* channels, LONG* bits) {
  const PcmSourcePin::Format format = m_pin.CurrentFormat();
  if (rate) *rate = format.rate;
  if (channels) *channels = format.channels;
  if (bits) *bits = format.bits;
  return S_OK;
}

HRESULT CPCMSource::SetFormat(LONG rate, LONG channels, LONG bits) {
  m_pin.ChangeFormat({rate, channels, bits});
  return S_OK;
}

HRESULT CPCMSource::PushData(const BYTE* bytes, LONG length) {
  m_pin.Push(bytes, length);
  return S_OK;
}

}  // namespace grabfilter
