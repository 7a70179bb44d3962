// The lesson recorder: records the lecture window's lesson to an AVI file. While a recording
// runs, Audio pushes PCM blocks and Fauxcam video frames into it from their own threads; it
// gathers the sound into blocks of about a second, draws each frame onto the recording canvas,
// and its push thread hands the latest picture to the graph every 200 ms. One lock covers the
// buffers and every push, so a stop never frees what a push is using.
#pragma once

#include <atomic>
#include <mutex>

#include "graph/record_graph.h"
#include "interfaces/clipvault.h"
#include "interfaces/platform_core.h"
#include "port/stoppable_thread.h"
#include "recorder/audio_gather.h"
#include "recorder/recording_canvas.h"
#include "shared/service_source.h"

namespace clipvault {

class ZV_TEST_API CClipvaultMgr
    : public ComObject<CClipvaultMgr, AtomicCount, IClipvaultMgr, DispatchStub<IIMComponent>, ClassInfoStub> {
 public:
  static constexpr int kPushIntervalMs = 200;

  HRESULT QueryInterface(REFIID riid, void** object) override;
  // IClipvaultMgr
  HRESULT StartAsFile(BSTR path, LONG type) override;
  HRESULT StopAsFile() override;
  HRESULT SetAudioRecordMode(LONG mode) override;
  HRESULT PushAudioData(const BYTE* pcm, LONG length) override;
  HRESULT PushVideoFrame(LONG width, LONG height, LONG bitsPerPixel, LONG reserved, const BYTE* bytes,
                         LONG size) override;
  HRESULT RegisterFilters() override;
  HRESULT CheckComponents() override;
  // IIMComponent: nothing to start or stop, no extension.
  HRESULT OnStart() override;
  HRESULT OnStop() override;
  HRESULT GetExtension(REFGUID pointId, REFGUID agentId, IBaseData* config, IUnknown** provider) override;

  [[nodiscard]] bool IsRecording() const { return m_recording; }
  [[nodiscard]] const CRecordGraph& Graph() const { return m_graph; }

 protected:
  CClipvaultMgr();
  CClipvaultMgr(ServiceSource services, RecordFilters filters);
  // Ends a recording that still runs before anything it uses goes.
  ~CClipvaultMgr() override;

 private:
  friend class ComObject<CClipvaultMgr, AtomicCount, IClipvaultMgr, DispatchStub<IIMComponent>, ClassInfoStub>;

  HRESULT FailStart();
  // Ends the push thread, closes the graph and frees the buffers.
  void TearDown();
  // True when the graph takes pushes; under m_lock.
  bool GraphTakesPushes() const;
  // The push thread's body: one picture per interval until `stop` is set.
  void PushPictures(port::ThreadEvent& stop);
  void PushPicture();

  ServiceSource m_services;
  RecordFilters m_filters;
  CRecordGraph m_graph;
  std::mutex m_lock;
  std::atomic<bool> m_recording{false};  // changed under m_lock
  AudioGather m_audio;                   // under m_lock
  RecordingCanvas m_canvas;              // under m_lock
  port::StoppableThread m_pushThread;
};

}  // namespace clipvault
