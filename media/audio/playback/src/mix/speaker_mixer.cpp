/*
 * Joins the speakers' decoded sound into one stream, one round at a time. Each round looks at
 * every queue and pulls only when all of them have chunks waiting. The pulled pieces lie in the
 * slots until they are mixed, or passed on directly if there is just one. Rounds that pull nothing
 * raise m_step, so that a later pull with several speakers takes more and catches up.
 */
#include "mix/speaker_mixer.h"

#include <algorithm>

#include "mix/mix_pcm_frames.h"
#include "output/sound_output.h"
#include "recording/recorder_tap.h"

namespace audio {

namespace {

constexpr DWORD kStepResetMs = 1000;
constexpr int kOneSpeakerWaitMs = 1;
constexpr int kSpeakersWaitMs = 100;

}  // namespace

// m_stepResetAt is set by calling m_now, so m_now must stay declared before it in the class.
CSpeakerMixer::CSpeakerMixer(CUserDecoderMap& speakers, CSoundOutPut& output, RecorderTap& recorder, Clock now)
    : m_speakers(speakers),
      m_output(output),
      m_recorder(recorder),
      m_now(std::move(now)),
      m_stepResetAt(m_now()),
      m_slots(CUserDecoderMap::kMaxEntries),
      m_mixed(kSlotBytes / 2) {}

CSpeakerMixer::~CSpeakerMixer() { Stop(); }

bool CSpeakerMixer::Start() {
  return m_thread.Start([this](port::ThreadEvent& stop) {
    while (!stop.Wait(m_waitMs)) m_waitMs = MixCycle();
    m_speakers.Clear();
  });
}

bool CSpeakerMixer::Stop() { return m_thread.Stop(kThreadStopMs); }

int CSpeakerMixer::MixCycle() {
  const DWORD now = m_now();
  // Unsigned subtraction keeps the elapsed time right when the tick count wraps.
  if (now - m_stepResetAt >= kStepResetMs) {
    m_step = 1;
    m_stepResetAt = now;
  }
  m_pulled.clear();
  const std::size_t speakers = m_speakers.Size();
  if (speakers == 1) {
    m_waitMs = kOneSpeakerWaitMs;
    m_step = 1;
    m_pullBytes = kPullAtMost;
  } else if (speakers > 1) {
    m_waitMs = kSpeakersWaitMs;
    // After two waiting rounds m_step is 3 and 9600 bytes are asked for; from step 10 on the cap
    // of 32000 holds. Without any speaker, neither branch runs and the previous wait stands.
    m_pullBytes = std::min(m_step * kStepBytes, kPullAtMost);
  }
  bool allWaiting = true;
  if (!LookAtEverySpeaker(speakers, allWaiting)) {
    ++m_step;
    return m_waitMs;
  }
  if (speakers == 0) {
    m_step = 1;
  } else if (allWaiting) {
    PullFromEverySpeaker(speakers);
    m_step = 1;
  } else {
    ++m_step;
  }
  MixAndPassOn();
  return m_waitMs;
}

bool CSpeakerMixer::LookAtEverySpeaker(std::size_t speakers, bool& allWaiting) {
  std::size_t looked = 0;
  for (std::size_t i = 0; i < speakers; ++i) {
    DWORD uin = 0;
    CUserDecoder* decoder = m_speakers.EntryAt(i, &uin);
    // A missing entry is not counted as looked at, so the round ends without a pull. An entry that
    // was obtained must be released again.
    if (!decoder) continue;
    const CUserDecoder::Look look = decoder->LookAtQueue();
    m_speakers.Release(uin);
    if (look == CUserDecoder::Look::Drained) continue;
    ++looked;
    if (look == CUserDecoder::Look::Empty) allWaiting = false;
  }
  return looked >= speakers;
}

void CSpeakerMixer::PullFromEverySpeaker(std::size_t speakers) {
  const int limit = std::min(m_pullBytes, kSlotBytes);
  for (std::size_t i = 0; i < speakers && i < m_slots.size(); ++i) {
    DWORD uin = 0;
    CUserDecoder* decoder = m_speakers.EntryAt(i, &uin);
    if (!decoder) continue;
    const int length = decoder->Pull(m_slots[i], limit);
    m_speakers.Release(uin);
    // Keeps a pointer into the slot, not a copy. It stays valid until the next pull because
    // m_slots is not resized after construction.
    if (length > 0) m_pulled.push_back({m_slots[i].data(), length});
  }
}

void CSpeakerMixer::MixAndPassOn() {
  if (m_pulled.empty()) return;
  if (m_pulled.size() == 1) {
    PassOn(m_pulled.front().bytes, m_pulled.front().length);
    return;
  }
  // Sound pulled from speakers beyond the tenth is dropped, having already left their queues.
  const std::size_t count = std::min<std::size_t>(m_pulled.size(), kMixedAtMost);
  std::array<const BYTE*, kMixedAtMost> buffers{};
  std::array<int, kMixedAtMost> lengths{};
  for (std::size_t i = 0; i < count; ++i) {
    buffers[i] = m_pulled[i].bytes;
    lengths[i] = std::min(m_pulled[i].length, kSlotBytes);
  }
  // m_mixed has room for 32000 samples, which is a full slot of 64000 bytes, so the capped lengths
  // cannot overrun it.
  const int samples = MixPcmFrames(buffers.data(), m_mixed.data(), int(count), lengths.data(), m_gain);
  PassOn(reinterpret_cast<const BYTE*>(m_mixed.data()), samples * 2);
}

void CSpeakerMixer::PassOn(const BYTE* pcm, int len) {
  m_output.AddPlayData(pcm, len);
  m_recorder.Hand(RecorderTap::kReceivedVoices, pcm, len);
}

}  // namespace audio
