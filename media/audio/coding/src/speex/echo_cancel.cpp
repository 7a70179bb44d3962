/*
 * Cuts the played and the captured sound into 320-byte frames and pairs them in order: a captured
 * frame uses up the oldest played frame, and the pair goes through the canceller and then the
 * preprocessor. The play thread fills the queue of far frames and the capture thread drains it,
 * with m_farLock between them. Partial frames wait in a buffer that belongs to one thread, so
 * those need no lock.
 */
#include "speex/echo_cancel.h"

#include <algorithm>
#include <cstring>

#include <speex/speex_echo.h>
#include <speex/speex_preprocess.h>

#include "speex/sound_input_sink.h"
#include "speex/speech_rate.h"

namespace audio {

namespace {

// Appends what fits of `data` to an accumulation buffer of `capacity` bytes.
void Accumulate(std::vector<BYTE>& buffer, const BYTE* data, int len, std::size_t capacity) {
  // The inner min keeps the unsigned subtraction from wrapping. With 200 bytes already held, a
  // block of 32000 adds 31800 and its last 200 are dropped.
  const std::size_t taken = std::min(std::size_t(len), capacity - std::min(capacity, buffer.size()));
  buffer.insert(buffer.end(), data, data + taken);
}

}  // namespace

struct CEchoCancel::States {
  States()
      : echo(speex_echo_state_init(kFrameSamples, kFilterLength)),
        preprocessor(speex_preprocess_state_init(kFrameSamples, kSpeechSampleRate)) {
    speex_preprocess_ctl(preprocessor, SPEEX_PREPROCESS_SET_ECHO_STATE, echo);
    spx_int32_t rate = kSpeechSampleRate;
    speex_echo_ctl(echo, SPEEX_ECHO_SET_SAMPLING_RATE, &rate);
  }
  ~States() {
    // The preprocessor was given a pointer to the echo state, so it is destroyed first.
    speex_preprocess_state_destroy(preprocessor);
    speex_echo_state_destroy(echo);
  }
  States(const States&) = delete;
  States& operator=(const States&) = delete;

  SpeexEchoState* echo;
  SpeexPreprocessState* preprocessor;
  spx_int16_t near[kFrameSamples] = {};
  spx_int16_t far[kFrameSamples] = {};
  spx_int16_t out[kFrameSamples] = {};
};

CEchoCancel::CEchoCancel() : m_states(std::make_unique<States>()), m_output(kFrameBytes) {
  m_farAccumulated.reserve(kAccumulatedBytes);
  m_nearAccumulated.reserve(kAccumulatedBytes);
}

CEchoCancel::~CEchoCancel() = default;

void CEchoCancel::AddFarEnd(const BYTE* data, int len) {
  if (!data || len <= 0) return;
  Accumulate(m_farAccumulated, data, len, kAccumulatedBytes);
  std::size_t used = 0;
  for (; m_farAccumulated.size() - used >= std::size_t(kFrameBytes); used += kFrameBytes)
    FarEndFrameIn(m_farAccumulated.data() + used, kFrameBytes);
  m_farAccumulated.erase(m_farAccumulated.begin(), m_farAccumulated.begin() + std::ptrdiff_t(used));
}

void CEchoCancel::FarEndFrameIn(const BYTE* data, int len) {
  const std::lock_guard guard(m_farLock);
  // Sound played while capture is closed has no captured counterpart. Dropping the whole queue
  // keeps old frames from being paired with sound captured later.
  if (!m_captureRunning) {
    m_farFrames.clear();
    return;
  }
  if (m_enabled) m_farFrames.emplace_back(data, data + std::min(len, kFrameBytes));
}

void CEchoCancel::AddNearEnd(const BYTE* data, int len, ISoundInPutSink& sink) {
  if (!data || len <= 0) return;
  if (!m_enabled || !m_playbackRunning) {
    sink.OnSoundInPutData(data, len);
    return;
  }
  Accumulate(m_nearAccumulated, data, len, kAccumulatedBytes);
  std::size_t used = 0;
  // Only whole frames are processed: 700 bytes give two, and the remaining 60 wait for the next
  // block.
  for (; m_nearAccumulated.size() - used >= std::size_t(kFrameBytes); used += kFrameBytes) {
    ProcessNearEndFrame(m_nearAccumulated.data() + used, m_output.data());
    sink.OnSoundInPutData(m_output.data(), kFrameBytes);
  }
  m_nearAccumulated.erase(m_nearAccumulated.begin(), m_nearAccumulated.begin() + std::ptrdiff_t(used));
}

void CEchoCancel::ProcessNearEndFrame(const BYTE* in, BYTE* out) {
  States& states = *m_states;
  std::memcpy(states.near, in, kFrameBytes);
  {
    const std::lock_guard guard(m_farLock);
    if (m_farFrames.empty()) {
      std::memcpy(out, in, kFrameBytes);
      return;
    }
    const std::vector<BYTE>& far = m_farFrames.front();
    // A far frame shorter than 320 bytes would count as silence at its end; FarEndFrameIn caps the
    // length, so the copy cannot overrun `far`.
    std::memset(states.far, 0, kFrameBytes);
    std::memcpy(states.far, far.data(), far.size());
    speex_echo_cancellation(states.echo, states.near, states.far, states.out);
    speex_preprocess_run(states.preprocessor, states.out);
    m_farFrames.pop_front();
  }
  std::memcpy(out, states.out, kFrameBytes);
}

}  // namespace audio
