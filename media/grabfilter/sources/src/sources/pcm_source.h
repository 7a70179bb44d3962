// "Zorvik PCM Source": plays out the PCM blocks pushed into it, one sample a block, untimed:
// the sound's own byte count times it downstream. 8000 Hz, 2 channels, 16 bits.
#pragma once

#include <mutex>

#include "interfaces/grabfilter.h"
#include "sources/push_source_pin.h"

namespace grabfilter {

class ZV_TEST_API PcmSourcePin final : public PushSourcePin {
 public:
  struct Format {
    LONG rate = 8000, channels = 2, bits = 16;
  };

  PcmSourcePin() = default;
  ~PcmSourcePin() override;

  HRESULT MediaType(SourceMediaType* type) const override;
  Format CurrentFormat() const;
  // Taken only while a stop is pending; then the queue is emptied too.
  void ChangeFormat(const Format& format);

 protected:
  HRESULT Fill(const std::vector<BYTE>& item, std::vector<BYTE>& sample, SourceSample& out) override;

 private:
  mutable std::mutex m_stateLock;
  Format m_format;  // under m_stateLock
};

class ZV_TEST_API CPCMSource : public ComObject<CPCMSource, AtomicCount, IPushSource, IPCMToAvi> {
 public:
  // IPushSource
  HRESULT GetMediaType(LONG position, SourceMediaType* type) override;
  HRESULT Run(ISampleSink* sink) override { return m_pin.Run(sink); }
  HRESULT Stop() override { return m_pin.Stop(); }
  // IPCMToAvi
  HRESULT GetFormat(LONG* rate, LONG* channels, LONG* bits) override;
  HRESULT SetFormat(LONG rate, LONG channels, LONG bits) override;
  HRESULT PushData(const BYTE* bytes, LONG length) override;

  PcmSourcePin& Pin() { return m_pin; }

 protected:
  friend class ComObject<CPCMSource, AtomicCount, IPushSource, IPCMToAvi>;
  CPCMSource() = default;
  ~CPCMSource() override = default;

 private:
  PcmSourcePin m_pin;
};

}  // namespace grabfilter
