// "Zorvik BMP Source": plays out the pictures pushed into it, one sample a picture, stamped
// 200 ms apart by a frame counter that starts at 0 with the filter and never resets.
#pragma once

#include <mutex>

#include "interfaces/grabfilter.h"
#include "sources/frame_template.h"
#include "sources/push_source_pin.h"

namespace grabfilter {

class ZV_TEST_API BmpSourcePin final : public PushSourcePin {
 public:
  static constexpr LONGLONG kFrameDuration = 2000000;  // 100-ns units

  BmpSourcePin();
  ~BmpSourcePin() override;

  HRESULT MediaType(SourceMediaType* type) const override;

  // The stored format: kept for GetFormat and nothing else.
  struct Format {
    LONG width = 640, height = 480, depth = 24;
    float frameRate = 10.0F;
  };
  Format StoredFormat() const;
  void StoreFormat(const Format& format);

 protected:
  HRESULT Fill(const std::vector<BYTE>& item, std::vector<BYTE>& sample, SourceSample& out) override;

 private:
  const BitmapHeader* m_template;
  mutable std::mutex m_formatLock;
  Format m_format;            // under m_formatLock
  std::mutex m_fillLock;      // held during each fill
  LONGLONG m_frameCount = 0;  // under m_fillLock
};

class ZV_TEST_API CBMPSource : public ComObject<CBMPSource, AtomicCount, IPushSource, IBMPToAvi> {
 public:
  // IPushSource
  HRESULT GetMediaType(LONG position, SourceMediaType* type) override;
  HRESULT Run(ISampleSink* sink) override { return m_pin.Run(sink); }
  HRESULT Stop() override { return m_pin.Stop(); }
  // IBMPToAvi
  HRESULT GetFormat(LONG* width, LONG* height, LONG* depth, float* frameRate) override;
  HRESULT SetFormat(LONG width, LONG height, LONG depth, float frameRate) override;
  HRESULT PushFrame(const BYTE* bytes, LONG length) override;

  BmpSourcePin& Pin() { return m_pin; }

 protected:
  friend class ComObject<CBMPSource, AtomicCount, IPushSource, IBMPToAvi>;
  CBMPSource() = default;
  ~CBMPSource() override = default;

 private:
  BmpSourcePin m_pin;
};

}  // namespace grabfilter
