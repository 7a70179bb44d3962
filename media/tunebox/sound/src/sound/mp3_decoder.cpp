/*
 * Decodes queued MP3 data with libmad and plays it as 16-bit PCM. Run blocks inside libmad's loop,
 * which calls back for input and for each decoded frame; the free functions pass those calls on to
 * Feed and Deliver. Setting the stopped flag makes the next Feed end the run.
 */
#include "sound/mp3_decoder.h"

#include <mad.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "player/data_queue.h"
#include "sound/sound_output.h"

namespace tunebox {
namespace {

std::int16_t ToSample(mad_fixed_t value) {
  value += 1 << (MAD_F_FRACBITS + 1 - 16);
  // With MAD_F_FRACBITS at 28 the shift is by 13, so this range comes out as -32768 to 32767 and
  // fits the cast.
  value = std::clamp<mad_fixed_t>(value, -MAD_F_ONE, MAD_F_ONE - 1);
  return std::int16_t(value >> (MAD_F_FRACBITS + 1 - 16));
}

mad_flow Input(void* self, mad_stream* stream) {
  return static_cast<Mp3Decoder*>(self)->Feed(stream) ? MAD_FLOW_CONTINUE : MAD_FLOW_STOP;
}

mad_flow Output(void* self, const mad_header*, mad_pcm* pcm) {
  static_cast<Mp3Decoder*>(self)->Deliver(pcm);
  return MAD_FLOW_CONTINUE;
}

// Carrying on makes libmad skip a damaged frame and look for the next one.
mad_flow Error(void*, mad_stream*, mad_frame*) { return MAD_FLOW_CONTINUE; }

}  // namespace

Mp3Decoder::Mp3Decoder(DataQueue& data, const std::atomic<bool>& stopped, SoundOutput& output)
    : m_data(data), m_stopped(stopped), m_output(output), m_input(kInputBytes), m_pcm(kOutputBytes) {}

void Mp3Decoder::Run() {
  mad_decoder decoder;
  mad_decoder_init(&decoder, this, &Input, nullptr, nullptr, &Output, &Error, nullptr);
  mad_decoder_run(&decoder, MAD_DECODER_MODE_SYNC);
  mad_decoder_finish(&decoder);
}

bool Mp3Decoder::Feed(mad_stream* stream) {
  if (m_stopped.load()) return false;
  std::size_t kept = 0;
  // Null before the first buffer is given. Later it marks the first byte not yet decoded, and the
  // bytes from there on, often a cut-off frame, must lead the new data. They lie in this same
  // buffer, hence memmove.
  if (stream->next_frame) {
    kept = std::size_t(stream->bufend - stream->next_frame);
    std::memmove(m_input.data(), stream->next_frame, kept);
  }
  const std::size_t room = kInputBytes - kept;
  std::size_t copied = 0;
  if (std::optional<std::vector<std::uint8_t>> block = m_data.PopFront()) {
    copied = std::min(room, block->size());
    // An empty block has no data pointer, and memcpy may not be given a null one.
    if (copied) std::memcpy(m_input.data() + kept, block->data(), copied);
    // With room for 500 bytes and a block of 800, 500 are copied and the other 300 go back to be
    // read next.
    if (copied < block->size()) m_data.PushFront({block->begin() + std::ptrdiff_t(copied), block->end()});
  } else {
    // Keeps the thread from spinning, as libmad asks again at once when it gets no new data.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  mad_stream_buffer(stream, m_input.data(), kept + copied);
  stream->error = MAD_ERROR_NONE;
  return true;
}

void Mp3Decoder::Deliver(const mad_pcm* pcm) {
  const int channels = pcm->channels >= 2 ? 2 : 1;
  std::size_t bytes = 0;
  // Tests room for a sample of every channel, so the buffer never ends in the middle of a stereo
  // pair.
  for (unsigned i = 0; i < pcm->length && bytes + std::size_t(channels) * 2 <= kOutputBytes; ++i) {
    for (int channel = 0; channel < channels; ++channel) {
      const auto sample = std::uint16_t(ToSample(pcm->samples[channel][i]));
      // Low byte first, channels interleaved: a sample of 0x1234 is stored as 0x34, 0x12.
      m_pcm[bytes++] = std::uint8_t(sample & 0xFF);
      m_pcm[bytes++] = std::uint8_t(sample >> 8);
    }
  }
  // A frame decoded after the stop is thrown away instead of being played.
  if (!m_stopped.load()) m_output.Play({int(pcm->samplerate), channels}, std::span(m_pcm).first(bytes));
}

}  // namespace tunebox
