// The recording's two push-source filters, served by Grabfilter and created by the recorder by
// class identifier: the PCM source plays out the sound blocks pushed into it, the BMP source the
// pictures. Each has a small push interface and, as the recording graph sees it, one output: its
// media type and a worker that delivers each sample to the sink the graph gives it.
#pragma once

#include "port/com.h"

inline constexpr CLSID CLSID_CPCMSource = "{2A25BD39-3EF4-47B8-8EEF-0B6852B410A9}"_guid;
inline constexpr CLSID CLSID_CBMPSource = "{2AE8D7BD-5E1E-429E-B4FB-A89CFED23797}"_guid;

struct ZV_INTERFACE IBMPToAvi : IUnknown {
  static constexpr IID iid = "{79654504-7526-4ADD-B5E5-5D0C42820D90}"_guid;
  // The stored format only; the picture format delivered is always the template's.
  virtual HRESULT GetFormat(LONG* width, LONG* height, LONG* depth, float* frameRate) = 0;  // 3
  virtual HRESULT SetFormat(LONG width, LONG height, LONG depth, float frameRate) = 0;      // 4
  // Queues a copy of one picture (bottom-up 24-bit rows); null or empty is ignored.
  virtual HRESULT PushFrame(const BYTE* bytes, LONG length) = 0;  // 5

 protected:
  ~IBMPToAvi() = default;
};

struct ZV_INTERFACE IPCMToAvi : IUnknown {
  static constexpr IID iid = "{308F8B68-3FFF-4D8C-90EB-209BD4BB3B0E}"_guid;
  virtual HRESULT GetFormat(LONG* rate, LONG* channels, LONG* bits) = 0;  // 3
  // Taken only while the worker is being stopped; ignored otherwise.
  virtual HRESULT SetFormat(LONG rate, LONG channels, LONG bits) = 0;  // 4
  // Queues a copy of one PCM block; null or empty is ignored.
  virtual HRESULT PushData(const BYTE* bytes, LONG length) = 0;  // 5

 protected:
  ~IPCMToAvi() = default;
};

// What a source's output delivers: a picture (video) or interleaved 16-bit PCM (audio).
struct SourceMediaType {
  bool video = false;
  // Video: the picture, bottom-up 24-bit BI_RGB rows, and its duration in 100-ns units.
  LONG width = 0, height = 0, bitCount = 0;
  LONGLONG frameDuration = 0;
  // Audio.
  LONG channels = 0, sampleRate = 0, bitsPerSample = 0, blockAlign = 0, avgBytesPerSecond = 0;
  // The size of one delivered sample.
  LONG sampleSize = 0;
};

// One delivered sample; pictures carry their time span in 100-ns units.
struct SourceSample {
  const BYTE* data = nullptr;
  LONG length = 0;
  bool timed = false;
  LONGLONG start = 0, end = 0;
};

// Where a source's worker delivers, on the worker's thread.
struct ZV_INTERFACE ISampleSink {
  // S_OK to go on; anything else ends the worker's deliveries.
  virtual HRESULT Deliver(const SourceSample& sample) = 0;
  // The worker could not fill a sample and ends with `result`.
  virtual void EndOfStream(HRESULT result) = 0;

 protected:
  ~ISampleSink() = default;
};

struct ZV_INTERFACE IPushSource : IUnknown {
  static constexpr IID iid = "{BF3A885F-F186-443E-A0B3-E2CD14687A70}"_guid;
  // Position 0 only: S_OK; above 0 S_FALSE (no more types), below 0 E_INVALIDARG.
  virtual HRESULT GetMediaType(LONG position, SourceMediaType* type) = 0;
  // Starts the worker delivering to `sink`, which must outlive Stop; S_FALSE while it runs.
  virtual HRESULT Run(ISampleSink* sink) = 0;
  // Ends the worker; returns once it has ended.
  virtual HRESULT Stop() = 0;

 protected:
  ~IPushSource() = default;
};
