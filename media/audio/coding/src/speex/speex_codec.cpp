/*
 * Runs two separate pipelines. Captured PCM is cut into frames, cleaned and checked for voice by
 * the preprocessor, then encoded and handed to the owner; each received chunk is decoded as one
 * frame, converted to 16-bit samples and handed on with its tag. Work reaches the threads through
 * the locked queues and each uses its own half of Coder, so the library states need no lock. Both
 * loops poll, waiting briefly on the stop event when their queue is empty.
 */
#include "speex/speex_codec.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <QByteArray>
#include <QString>
#include <speex/speex.h>
#include <speex/speex_preprocess.h>

#include "port/standard_error.h"
#include "shared/module_log.h"
#include "shared/text_log.h"
#include "speex/speech_rate.h"
#include "speex/speex_codec_sink.h"

namespace audio {

namespace {

constexpr int kQuality = 8;
constexpr int kComplexity = 2;
constexpr int kMaxEncodedBytes = 640;
// The most by which noise is attenuated, which the library expects as a negative number.
constexpr int kNoiseSuppressDb = -25;
constexpr float kAgcLevel = 15000.0f;
// Voice needs the higher probability to begin after silence but only the lower one to go on, so a
// quiet moment within speech does not flip the decision.
constexpr int kSpeechStartPercent = 80;
constexpr int kSpeechContinuePercent = 65;

}  // namespace

// The library's states (the bits keep the library's own 2000-byte buffers); the encoder's side belongs to the encode
// thread, the decoder's to the decode thread.
struct CSpeexCodec::Coder {
  Coder() {
    encoder = speex_encoder_init(&speex_nb_mode);
    int quality = kQuality;
    speex_encoder_ctl(encoder, SPEEX_SET_QUALITY, &quality);
    speex_bits_init(&encodeBits);
    speex_encoder_ctl(encoder, SPEEX_GET_FRAME_SIZE, &frameSize);
    int complexity = kComplexity;
    speex_encoder_ctl(encoder, SPEEX_SET_COMPLEXITY, &complexity);
    spx_int32_t rate = kSpeechSampleRate;
    speex_encoder_ctl(encoder, SPEEX_SET_SAMPLING_RATE, &rate);

    decoder = speex_decoder_init(&speex_nb_mode);
    int enhance = 1;
    speex_decoder_ctl(decoder, SPEEX_SET_ENH, &enhance);
    speex_decoder_ctl(decoder, SPEEX_SET_SAMPLING_RATE, &rate);
    speex_bits_init(&decodeBits);

    // EncodeFrame passes the same samples to the preprocessor and the encoder, so both must agree
    // on the frame length; that is why the encoder is asked for it earlier. 160 is used if the
    // answer is not positive.
    preprocessor = speex_preprocess_state_init(frameSize > 0 ? frameSize : kFrameSamples, kSpeechSampleRate);
    int on = 1;
    speex_preprocess_ctl(preprocessor, SPEEX_PREPROCESS_SET_DENOISE, &on);
    int suppress = kNoiseSuppressDb;
    speex_preprocess_ctl(preprocessor, SPEEX_PREPROCESS_SET_NOISE_SUPPRESS, &suppress);
    speex_preprocess_ctl(preprocessor, SPEEX_PREPROCESS_SET_AGC, &on);
    float level = kAgcLevel;
    speex_preprocess_ctl(preprocessor, SPEEX_PREPROCESS_SET_AGC_LEVEL, &level);
    // The library prints a notice of its own on standard error when voice detection goes on:
    // the log keeps it, the user's terminal need not show it.
    const QByteArray notice =
        port::CaptureStandardError([&] { speex_preprocess_ctl(preprocessor, SPEEX_PREPROCESS_SET_VAD, &on); });
    if (!notice.isEmpty()) TextLog::Write(TextLog::kDetail, u"AUDIOLog", QString::fromLocal8Bit(notice).trimmed());
    int start = kSpeechStartPercent;
    speex_preprocess_ctl(preprocessor, SPEEX_PREPROCESS_SET_PROB_START, &start);
    int cont = kSpeechContinuePercent;
    speex_preprocess_ctl(preprocessor, SPEEX_PREPROCESS_SET_PROB_CONTINUE, &cont);
    speex_preprocess_ctl(preprocessor, SPEEX_PREPROCESS_SET_DEREVERB, &on);
  }

  ~Coder() {
    speex_encoder_destroy(encoder);
    speex_bits_destroy(&encodeBits);
    speex_decoder_destroy(decoder);
    speex_bits_destroy(&decodeBits);
    speex_preprocess_state_destroy(preprocessor);
  }

  Coder(const Coder&) = delete;
  Coder& operator=(const Coder&) = delete;

  void* encoder = nullptr;
  SpeexBits encodeBits{};
  int frameSize = 0;
  float encodeInput[kFrameSamples] = {};
  char encoded[kMaxEncodedBytes] = {};
  void* decoder = nullptr;
  SpeexBits decodeBits{};
  float decoded[kFrameSamples] = {};
  std::int16_t decodedPcm[kFrameSamples] = {};
  SpeexPreprocessState* preprocessor = nullptr;
};

void FloatsToPcm(const float* values, int count, std::int16_t* pcm) {
  constexpr float low = std::numeric_limits<std::int16_t>::min();
  constexpr float high = std::numeric_limits<std::int16_t>::max();
  // The clamp comes before the cast because converting an out-of-range float to an integer is
  // undefined. 40000.7 is cut to 40000 and then limited to 32767, while -1.9 becomes -1.
  for (int i = 0; i < count; ++i) pcm[i] = std::int16_t(std::clamp(std::trunc(values[i]), low, high));
}

CSpeexCodec::CSpeexCodec(ISpeexCodecSink* owner, DWORD tag)
    : m_owner(owner), m_tag(tag), m_coder(std::make_unique<Coder>()) {}

CSpeexCodec::~CSpeexCodec() {
  // The loops use the queues, the coder and the owner, so both threads are told to stop before the
  // members are destroyed.
  StopEncodeThread();
  StopDecodeThread();
}

void CSpeexCodec::StartEncodeThread() {
  m_encodeThread.Start([this](port::ThreadEvent& stop) { EncodeLoop(stop); });
}

void CSpeexCodec::StartDecodeThread() {
  m_decodeThread.Start([this](port::ThreadEvent& stop) { DecodeLoop(stop); });
}

void CSpeexCodec::StopEncodeThread() { m_encodeThread.Stop(kThreadStopMs); }

void CSpeexCodec::StopDecodeThread() { m_decodeThread.Stop(kThreadStopMs); }

void CSpeexCodec::AddEncodeData(const BYTE* pcm, int len) { m_encodeQueue.Append(pcm, len, 0); }

void CSpeexCodec::AddDecodeData(const BYTE* frame, int len, DWORD tag) { m_decodeQueue.Append(frame, len, tag); }

void CSpeexCodec::EncodeLoop(port::ThreadEvent& stop) {
  // The upper bound is what the fixed arrays in EncodeFrame and Coder hold. The lower one matters
  // too: a frame of 0 bytes would take nothing from the queue, and the loop would spin on the same
  // chunk.
  const std::size_t frameBytes = std::size_t(std::clamp(m_coder->frameSize, 1, kFrameSamples)) * 2;
  while (!stop.Wait(0)) {
    // A partly filled frame is not held back for more sound. If only 400 bytes are queued, this
    // gives 320 and then 80 followed by zeros.
    std::optional<std::vector<BYTE>> frame = m_encodeQueue.TakeFrame(frameBytes);
    if (!frame) {
      // Waiting on the stop event instead of sleeping lets a stop request end the pause.
      if (stop.Wait(1)) break;
      continue;
    }
    EncodeFrame(*frame);
  }
  // A restarted encode thread begins with a full allowance of silent frames.
  m_silentFrames = 0;
  m_inSilence = false;
}

void CSpeexCodec::EncodeFrame(std::vector<BYTE>& frame) {
  Coder& coder = *m_coder;
  const int samples = int(frame.size() / 2);
  std::int16_t values[kFrameSamples] = {};
  std::memcpy(values, frame.data(), std::size_t(samples) * 2);
  // The preprocessor rewrites `values` in place and, with voice detection on, returns nonzero for
  // voice. It also runs on frames that are then withheld, so its noise estimate keeps following
  // the sound and returning voice can be noticed.
  if (speex_preprocess_run(coder.preprocessor, values) != 0) {
    m_inSilence = false;
    m_silentFrames = 0;
  } else if (m_silenceSuppress) {
    m_inSilence = true;
    // The count goes up before the comparison, so silent frame 699 is still encoded and frame 700
    // is the first withheld. While suppression is off the count stays where it was.
    if (++m_silentFrames > kSilentFramesSent) return;
  }
  // The encoder takes floats on the 16-bit scale, so the samples are converted without scaling.
  std::copy_n(values, kFrameSamples, coder.encodeInput);
  // Without the reset, the bits of earlier frames would still be there and be written out again.
  speex_bits_reset(&coder.encodeBits);
  speex_encode(coder.encoder, coder.encodeInput, &coder.encodeBits);
  const int written = speex_bits_write(&coder.encodeBits, coder.encoded, kMaxEncodedBytes);
  // The next frame overwrites `encoded`, so the owner must copy what it wants to keep.
  if (written > 0 && m_owner) m_owner->OnEncodedFrame(reinterpret_cast<const BYTE*>(coder.encoded), written, 0);
}

void CSpeexCodec::DecodeLoop(port::ThreadEvent& stop) {
  ModuleLog::Write(u"-", __LINE__, u"--", 2, u"AUDIOLog", u"Decode thread begin! User id=%d", int(m_tag));
  Coder& coder = *m_coder;
  while (!stop.Wait(0)) {
    // Chunk borders matter here, unlike on the encode side: one chunk is one encoded frame, and
    // its tag must stay with it.
    std::optional<AudioChunk> frame = m_decodeQueue.TakeFirst();
    if (!frame) {
      if (stop.Wait(1)) break;
      continue;
    }
    speex_bits_reset(&coder.decodeBits);
    speex_bits_read_from(&coder.decodeBits, reinterpret_cast<char*>(frame->bytes.data()), int(frame->bytes.size()));
    // A frame the decoder finds corrupt is dropped rather than played as whatever it left.
    if (speex_decode(coder.decoder, &coder.decodeBits, coder.decoded) < 0) continue;
    FloatsToPcm(coder.decoded, kFrameSamples, coder.decodedPcm);
    if (m_owner) m_owner->OnDecodedFrame(reinterpret_cast<const BYTE*>(coder.decodedPcm), kFrameBytes, frame->tag);
  }
  ModuleLog::Write(u"-", __LINE__, u"--", 2, u"AUDIOLog", u"Decode thread end! User id=%d", int(m_tag));
}

}  // namespace audio
