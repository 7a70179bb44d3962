/*
 * Runs a lesson recording from start to stop. Starting builds the graph, readies the buffers,
 * starts the push thread and then tells the audio and video services to deliver. Sound goes to the
 * graph from the pushing caller whenever the gather buffer hands over, while video frames are only
 * drawn and the push thread sends the latest picture at a steady pace. m_recording opens and shuts
 * the way for both, and each ending goes through TearDown.
 */
#include "recorder/clipvault_mgr.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "graph/clipvault_log.h"
#include "interfaces/audio_device.h"
#include "interfaces/fauxcam.h"
#include "interfaces/grabfilter.h"
#include "port/answer_as.h"
#include "port/bstr.h"
#include "recorder/clipvault_service.h"
#include "recorder/picture_pace.h"

namespace clipvault {

namespace {

constexpr LONG kTeacher = 1;
// The value equals S_FALSE, which SUCCEEDED accepts, so callers must compare with 0 to notice a
// refusal.
constexpr HRESULT kRefused = 1;
constexpr int kThreadEndWaitMs = 50000;

}  // namespace

CClipvaultMgr::CClipvaultMgr() : CClipvaultMgr(PlatformService, DefaultRecordFilters()) {}

// The graph may take `filters` by move only because m_filters is declared before m_graph and has
// already copied it.
CClipvaultMgr::CClipvaultMgr(ServiceSource services, RecordFilters filters)
    : m_services(std::move(services)), m_filters(filters), m_graph(std::move(filters)) {}

CClipvaultMgr::~CClipvaultMgr() {
  {
    // The lock is released before TearDown, which takes the same non-recursive mutex.
    const std::lock_guard guard(m_lock);
    m_recording = false;
  }
  TearDown();
}

HRESULT CClipvaultMgr::QueryInterface(REFIID riid, void** object) {
  if (riid == uuidof<IIMObject>()) return AnswerAs(static_cast<IIMComponent*>(this), object);
  return ComObject::QueryInterface(riid, object);
}

HRESULT CClipvaultMgr::StartAsFile(BSTR path, LONG type) {
  if (m_recording) {
    Log(u"CClipvaultMgr Storage is Running!");
    return kRefused;
  }
  const QString file = QString::fromUtf16(path ? path : u"");
  Log(u"CClipvaultMgr begin Storage:%s,Type=%d,%s\n", file.utf16(), type, type == kTeacher ? u"Teacher" : u"Student");
  if (!m_graph.Build() || !m_graph.SetOutputFile(file.toStdString())) return FailStart();
  {
    const std::lock_guard guard(m_lock);
    m_canvas.Allocate();
    m_audio.Allocate();
  }
  (void)m_pushThread.Start([this](port::ThreadEvent& stop) { PushPictures(stop); });
  // Both services are needed to record anything: without one the start is undone whole.
  const ComPtr<IAudioDeviceMgr> audio = FindService<IAudioDeviceMgr>(m_services);
  const ComPtr<IFauxcamMgr> video = FindService<IFauxcamMgr>(m_services);
  if (!audio || !video) return FailStart();
  {
    const std::lock_guard guard(m_lock);
    // The push thread already runs by now, but GraphTakesPushes keeps it from pushing until this
    // flag is set. Setting it before the services are told means their first data is not ignored.
    m_recording = true;
  }
  (void)audio->SetRecordMode(type);
  (void)video->SetRecording(type);
  Log(u"CClipvaultMgr StartAsFile OK!\n");
  return 0;
}

// Reached both before and after the buffers and the thread exist, so TearDown has to cope with a
// half-made start.
HRESULT CClipvaultMgr::FailStart() {
  Log(u"CClipvaultMgr StartAsFile Faile!\n");
  TearDown();
  return kRefused;
}

HRESULT CClipvaultMgr::StopAsFile() {
  {
    // Taking the lock waits for a push in progress. It must be free again before TearDown, because
    // the push thread needs it to finish.
    const std::lock_guard guard(m_lock);
    if (!m_recording) {
      Log(u"CClipvaultMgr Storage no Run!");
      return kRefused;
    }
    m_recording = false;  // from here on pushes are ignored
  }
  Log(u"CClipvaultMgr Stop Storage.\n");
  const ComPtr<IAudioDeviceMgr> audio = FindService<IAudioDeviceMgr>(m_services);
  const ComPtr<IFauxcamMgr> video = FindService<IFauxcamMgr>(m_services);
  if (audio) (void)audio->SetRecordMode(0);
  if (video) (void)video->SetRecording(0);
  // The recording ends here whether or not both services could be told.
  TearDown();
  if (!audio || !video) return kRefused;
  Log(u"CClipvaultMgr StopAsFile OK!");
  return 0;
}

// The order matters: the thread ends before the graph it pushes into closes. The lock is taken
// only afterwards, since waiting for the thread while holding it would block a PushPicture that
// wants it. Callers have m_recording false by then, so other pushes do nothing.
void CClipvaultMgr::TearDown() {
  (void)m_pushThread.Stop(kThreadEndWaitMs);
  m_graph.Close();
  const std::lock_guard guard(m_lock);
  m_canvas.Free();
  m_audio.Free();
}

HRESULT CClipvaultMgr::SetAudioRecordMode(LONG mode) {
  const ComPtr<IAudioDeviceMgr> audio = FindService<IAudioDeviceMgr>(m_services);
  if (!audio) return kRefused;
  (void)audio->SetRecordMode(mode);
  return 0;
}

bool CClipvaultMgr::GraphTakesPushes() const {
  return m_recording && m_graph.LastResult() == S_OK && m_graph.IsRunning();
}

HRESULT CClipvaultMgr::PushAudioData(const BYTE* pcm, LONG length) {
  if (!pcm || length <= 0) return 0;
  const std::lock_guard guard(m_lock);
  if (!m_recording) return 0;
  m_audio.Add(pcm, std::size_t(length), [this](const BYTE* bytes, std::size_t fill) {
    // Runs inside Add, under m_lock. If the graph takes no pushes the block is dropped, since the
    // gather buffer starts again either way.
    if (GraphTakesPushes() && m_graph.PcmPush()) (void)m_graph.PcmPush()->PushData(bytes, LONG(fill));
  });
  return 0;
}

HRESULT CClipvaultMgr::PushVideoFrame(LONG width, LONG height, LONG, LONG, const BYTE* bytes, LONG size) {
  if (!bytes || size <= 0) return 0;
  const std::lock_guard guard(m_lock);
  // Only draws: of several frames within one interval the last is recorded, and without a new
  // frame the old picture is repeated.
  if (m_recording) m_canvas.Draw(width, height, bytes, std::size_t(size));
  return 0;
}

// Paced by the clock, not by waits of one interval each, which come late by every push's own time
// and by a busy machine's delays: the video would run shorter than the sound.
void CClipvaultMgr::PushPictures(port::ThreadEvent& stop) {
  using Clock = std::chrono::steady_clock;
  using std::chrono::milliseconds;
  const Clock::time_point begun = Clock::now();
  std::int64_t accounted = 0;
  for (;;) {
    const Clock::time_point next = begun + milliseconds((accounted + 1) * kPushIntervalMs);
    // Rounded up, so that the wait does not end a fraction of a millisecond before the deadline
    // with nothing due.
    const std::int64_t waitMs = std::chrono::ceil<milliseconds>(next - Clock::now()).count();
    // A deadline already past gives a wait of 0, which still looks at the stop event.
    if (stop.Wait(int(std::max<std::int64_t>(waitMs, 0)))) return;
    const std::int64_t elapsedMs = std::chrono::duration_cast<milliseconds>(Clock::now() - begun).count();
    // Waking at 1250 ms with 2 accounted gives 1250 / 200 - 2 = 4 pictures. At 4000 ms it would be
    // 18, cut to 5, yet 20 are then accounted, so the rest are skipped for good.
    for (std::int64_t due = PicturesDue(elapsedMs, accounted, kPushIntervalMs); due > 0; --due) PushPicture();
    accounted = std::max(accounted, elapsedMs / kPushIntervalMs);
  }
}

void CClipvaultMgr::PushPicture() {
  const std::lock_guard guard(m_lock);
  if (!GraphTakesPushes() || !m_graph.BmpPush() || !m_canvas.Allocated()) return;
  // The reference stays good because m_lock is held through the push, keeping Draw and Free out.
  // Before the first frame this is the zeroed buffer, so the recording opens in black.
  const std::vector<BYTE>& picture = m_canvas.Ready();
  (void)m_graph.BmpPush()->PushFrame(picture.data(), LONG(picture.size()));
}

// Nothing is registered here: the filters are loaded from the program folder.
HRESULT CClipvaultMgr::RegisterFilters() { return 0; }

HRESULT CClipvaultMgr::CheckComponents() {
  // Each later check is skipped once one has failed. The PCM source is made only as a trial and
  // released on return.
  bool complete = m_filters.videoEncoder && m_filters.videoEncoder() != nullptr;
  complete = complete && FindAudioCompressor(m_filters, QStringLiteral("LAME Audio Encoder")) != nullptr;
  ComPtr<IPushSource> source;
  complete = complete && m_filters.createSource && m_filters.createSource(CLSID_CPCMSource, source.Put()) == S_OK;
  complete = complete && HasVirtualCamera(m_filters);
  return complete ? 0 : kRefused;
}

HRESULT CClipvaultMgr::OnStart() { return S_OK; }
HRESULT CClipvaultMgr::OnStop() { return S_OK; }

HRESULT CClipvaultMgr::GetExtension(REFGUID, REFGUID, IBaseData*, IUnknown** provider) {
  if (provider) *provider = nullptr;
  return S_OK;
}

}  // namespace clipvault
