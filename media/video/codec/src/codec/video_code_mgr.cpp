/*
 * Puts COM methods in front of an encoder and a decoder that work independently of each other.
 * Encoded bytes go into m_output, which OpenEncoder sizes, EncodePicture lends to the caller and
 * CloseAll frees, while decoded pictures are copied into the caller's own buffer. A codec step
 * that yields nothing still answers S_OK, so callers must look at the returned length.
 */
#include "codec/video_code_mgr.h"

#include <algorithm>
#include <cstring>

#include "codec/picture_size.h"
#include "port/answer_as.h"

using fauxcam::kRgbPictureBytes;

CVideoCodeMgr::CVideoCodeMgr() = default;
CVideoCodeMgr::~CVideoCodeMgr() = default;

HRESULT CVideoCodeMgr::QueryInterface(REFIID riid, void** object) {
  // IIMObject is answered through the IIMComponent base; every other id goes to ComObject's own
  // look-up.
  if (riid == uuidof<IIMObject>()) return AnswerAs(static_cast<IIMComponent*>(this), object);
  return ComObject::QueryInterface(riid, object);
}

HRESULT CVideoCodeMgr::OpenEncoder() {
  // The raw picture's size is the capacity for a packet, so a packet above 230,400 bytes counts as
  // nothing encoded.
  m_output.assign(kRgbPictureBytes, 0);
  (void)m_encoder.Open();
  return S_OK;
}

HRESULT CVideoCodeMgr::EncodePicture(BYTE* input, LONGLONG inputLength, BYTE** output, LONGLONG* outputLength) {
  if (!output || !outputLength) return E_POINTER;
  *output = input;
  *outputLength = 0;
  // With 230,399 bytes the caller gets its own input back with length 0.
  if (!input || inputLength < static_cast<LONGLONG>(kRgbPictureBytes) || !m_encoder.IsOpen()) return S_OK;
  // Leaves no tail of an earlier, longer packet behind the new one.
  std::fill(m_output.begin(), m_output.end(), BYTE{0});
  const std::size_t length = m_encoder.Encode(input, m_output.data(), m_output.size());
  if (length == 0) return S_OK;
  *output = m_output.data();
  *outputLength = static_cast<LONGLONG>(length);
  return S_OK;
}

HRESULT CVideoCodeMgr::CloseAll() {
  m_encoder.Close();
  m_decoder.Close();
  m_output.clear();
  // clear() alone would keep the capacity; pointers handed out by EncodePicture end here.
  m_output.shrink_to_fit();
  return S_OK;
}

HRESULT CVideoCodeMgr::OpenDecoder() {
  (void)m_decoder.Open();
  return S_OK;
}

HRESULT CVideoCodeMgr::DecodePicture(const BYTE* input, LONGLONG inputLength, BYTE* output, LONGLONG* outputLength) {
  if (!outputLength) return E_POINTER;
  *outputLength = 0;
  if (input && inputLength > 0) m_decoder.Decode(input, static_cast<std::size_t>(inputLength));
  // The decoder keeps its newest picture between calls, so input that completes none yields the
  // previous one again.
  const std::vector<BYTE>& picture = m_decoder.Picture();
  if (!output || picture.empty()) return S_OK;
  std::memcpy(output, picture.data(), picture.size());
  *outputLength = static_cast<LONGLONG>(picture.size());
  return S_OK;
}

HRESULT CVideoCodeMgr::OnStart() { return S_OK; }

HRESULT CVideoCodeMgr::OnStop() { return S_OK; }

HRESULT CVideoCodeMgr::GetExtension(REFGUID, REFGUID, IBaseData*, IUnknown** provider) {
  // Cleared before refusing, so the caller never reads a stale pointer.
  if (provider) *provider = nullptr;
  return E_NOTIMPL;
}
