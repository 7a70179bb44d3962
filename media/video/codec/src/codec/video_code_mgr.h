// The H.264 codec component: 320x240 packed RGB pictures to H.264 and back. Registered and
// available; the lecture video itself travels as compressed bitmaps and does not use it.
#pragma once

#include <vector>

#include "codec/h264_decoder.h"
#include "codec/h264_encoder.h"
#include "interfaces/platform_core.h"

inline constexpr CLSID CLSID_CVideoCodeMgr = "{93A59F20-AE02-4A93-9BEC-F9164A5FD35E}"_guid;

struct ZV_INTERFACE IVideoCodeMgr : IUnknown {
  static constexpr IID iid = "{B7F39BB8-C406-4938-B963-5F4A64F4A5AB}"_guid;
  // S_OK even when the encoder could not be opened; encoding then gives nothing.
  virtual HRESULT OpenEncoder() = 0;
  // One picture of 230,400 bytes. *output points to the encoded bytes (valid until the next
  // call or CloseAll), or to the input with length 0 when nothing was encoded.
  virtual HRESULT EncodePicture(BYTE* input, LONGLONG inputLength, BYTE** output, LONGLONG* outputLength) = 0;
  virtual HRESULT CloseAll() = 0;
  // S_OK even when the decoder could not be opened; decoding then gives length 0.
  virtual HRESULT OpenDecoder() = 0;
  // Writes the newest decoded picture (230,400 bytes) into `output`, which holds that many;
  // length 0 while no picture has been decoded.
  virtual HRESULT DecodePicture(const BYTE* input, LONGLONG inputLength, BYTE* output, LONGLONG* outputLength) = 0;

 protected:
  ~IVideoCodeMgr() = default;
};

class ZV_TEST_API CVideoCodeMgr
    : public ComObject<CVideoCodeMgr, AtomicCount, IVideoCodeMgr, DispatchStub<IIMComponent>> {
 public:
  HRESULT QueryInterface(REFIID riid, void** object) override;
  // IVideoCodeMgr
  HRESULT OpenEncoder() override;
  HRESULT EncodePicture(BYTE* input, LONGLONG inputLength, BYTE** output, LONGLONG* outputLength) override;
  HRESULT CloseAll() override;
  HRESULT OpenDecoder() override;
  HRESULT DecodePicture(const BYTE* input, LONGLONG inputLength, BYTE* output, LONGLONG* outputLength) override;
  // IIMComponent: nothing to start or stop, no extension.
  HRESULT OnStart() override;
  HRESULT OnStop() override;
  HRESULT GetExtension(REFGUID pointId, REFGUID agentId, IBaseData* config, IUnknown** provider) override;

 protected:
  CVideoCodeMgr();
  ~CVideoCodeMgr() override;

 private:
  friend class ComObject<CVideoCodeMgr, AtomicCount, IVideoCodeMgr, DispatchStub<IIMComponent>>;

  fauxcam::H264Encoder m_encoder;
  fauxcam::H264Decoder m_decoder;
  std::vector<BYTE> m_output;  // the last encoded picture
};
