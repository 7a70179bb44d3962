/*
 * Cuts interleaved 16-bit sound of any chunk length into frames the encoder accepts and passes
 * each finished packet to a sink. Bind must come before Open, and Encode and Flush do nothing
 * until Open has succeeded. Encode queues samples in m_waiting, SendFrame moves them from the
 * front of that queue into the one reused m_frame, and Drain collects whatever packets the encoder
 * has ready.
 */
#include "graph/audio_encoder.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
}

namespace clipvault {
namespace {

// Interleaved 16-bit as PCM takes it, or planar 16-bit as the MP3 encoder does.
AVSampleFormat SixteenBitFormatOf(const AVCodec* codec) {
  if (!codec->sample_fmts) return AV_SAMPLE_FMT_NONE;
  for (const AVSampleFormat* format = codec->sample_fmts; *format != AV_SAMPLE_FMT_NONE; ++format)
    if (*format == AV_SAMPLE_FMT_S16 || *format == AV_SAMPLE_FMT_S16P) return *format;
  return AV_SAMPLE_FMT_NONE;
}

// PCM takes frames of any length; a second of sound at most goes in at once.
constexpr int kAnyLengthFrame = 8000;

}  // namespace

AudioEncoder::~AudioEncoder() {
  avcodec_free_context(&m_context);
  av_frame_free(&m_frame);
  av_packet_free(&m_packet);
}

// Allocates only what is still missing, so a second call keeps what the first one got; the
// destructor frees whatever a partial failure leaves.
bool AudioEncoder::Bind() {
  if (!m_codec) return false;
  if (!m_context) m_context = avcodec_alloc_context3(m_codec);
  if (!m_frame) m_frame = av_frame_alloc();
  if (!m_packet) m_packet = av_packet_alloc();
  return m_context && m_frame && m_packet;
}

bool AudioEncoder::Open(int sampleRate, int channels) {
  if (!m_context || m_open) return false;
  const AVSampleFormat format = SixteenBitFormatOf(m_codec);
  if (format == AV_SAMPLE_FMT_NONE || channels < 1 || sampleRate < 1) return false;
  m_context->sample_fmt = format;
  m_context->sample_rate = sampleRate;
  av_channel_layout_default(&m_context->ch_layout, channels);
  m_context->time_base = AVRational{1, sampleRate};
  if (m_context->codec_id == AV_CODEC_ID_MP3) m_context->bit_rate = 32000;
  if (avcodec_open2(m_context, m_codec, nullptr) < 0) return false;
  m_frame->format = format;
  m_frame->sample_rate = sampleRate;
  if (av_channel_layout_copy(&m_frame->ch_layout, &m_context->ch_layout) < 0) return false;
  // The codec sets frame_size while it is being opened, so this has to follow avcodec_open2; 0
  // means it takes any length.
  m_frame->nb_samples = m_context->frame_size > 0 ? m_context->frame_size : kAnyLengthFrame;
  m_open = av_frame_get_buffer(m_frame, 0) >= 0;
  return m_open;
}

void AudioEncoder::Encode(const std::uint8_t* pcm, std::size_t length, const PacketSink& sink) {
  if (!m_open) return;
  const std::size_t channels = std::size_t(m_context->ch_layout.nb_channels);
  const std::size_t start = m_waiting.size();
  // Only whole 16-bit samples are queued: 5 bytes add 2 samples.
  m_waiting.resize(start + length / 2);
  std::memcpy(m_waiting.data() + start, pcm, (length / 2) * 2);
  // With two channels and frames of 1152, 5000 waiting values are 2500 per channel: two frames go
  // out and 196 per channel stay queued.
  const std::size_t frameSamples = std::size_t(m_frame->nb_samples);
  while (m_waiting.size() / channels >= frameSamples) SendFrame(frameSamples, sink);
  // PCM needs no whole frames.
  if (m_context->frame_size == 0 && m_waiting.size() >= channels) SendFrame(m_waiting.size() / channels, sink);
}

void AudioEncoder::Flush(const PacketSink& sink) {
  if (!m_open) return;
  const std::size_t channels = std::size_t(m_context->ch_layout.nb_channels);
  if (m_waiting.size() >= channels) SendFrame(m_waiting.size() / channels, sink);
  if (avcodec_send_frame(m_context, nullptr) >= 0) Drain(sink);
}

void AudioEncoder::SendFrame(std::size_t samples, const PacketSink& sink) {
  const std::size_t channels = std::size_t(m_context->ch_layout.nb_channels);
  samples = std::min(samples, std::size_t(m_frame->nb_samples));
  // The encoder may still hold a reference to the last frame's buffer, so the frame needs one of
  // its own before it is overwritten.
  if (av_frame_make_writable(m_frame) < 0) return;
  // The full length is put back after sending, because Encode cuts the queue by it and it bounds
  // what the buffer can hold.
  const int frameSamples = m_frame->nb_samples;
  m_frame->nb_samples = int(samples);
  if (m_context->sample_fmt == AV_SAMPLE_FMT_S16) {
    std::memcpy(m_frame->data[0], m_waiting.data(), samples * channels * 2);
  } else {
    for (std::size_t c = 0; c < channels; ++c) {
      // With two channels, values 0, 2, 4 go to plane 0 and 1, 3, 5 to plane 1.
      auto* plane = reinterpret_cast<std::int16_t*>(m_frame->data[c]);
      for (std::size_t i = 0; i < samples; ++i) plane[i] = m_waiting[i * channels + c];
    }
  }
  m_frame->pts = m_samplesSent;
  // Counted and removed whether or not the encoder accepts the frame, so a refused one leaves a
  // gap and later sound keeps its time.
  m_samplesSent += std::int64_t(samples);
  m_waiting.erase(m_waiting.begin(), m_waiting.begin() + std::ptrdiff_t(samples * channels));
  const bool sent = avcodec_send_frame(m_context, m_frame) >= 0;
  m_frame->nb_samples = frameSamples;
  if (sent) Drain(sink);
}

void AudioEncoder::Drain(const PacketSink& sink) {
  while (avcodec_receive_packet(m_context, m_packet) >= 0) {
    sink(m_packet);
    av_packet_unref(m_packet);
  }
}

}  // namespace clipvault
