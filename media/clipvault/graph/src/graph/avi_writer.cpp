/*
 * Wraps one libavformat muxing context and lets each stage go ahead only after the one before it:
 * context, open file, written header. Finish undoes whichever stages were reached, so it also
 * serves as the destructor and as the reset at the start of Create. Write and Finish share m_lock;
 * the setup calls do not take it.
 */
#include "graph/avi_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace clipvault {

AviWriter::~AviWriter() { Finish(); }

bool AviWriter::Create() {
  Finish();
  return avformat_alloc_output_context2(&m_context, nullptr, "avi", nullptr) >= 0 && m_context;
}

int AviWriter::AddStream(const AVCodecContext* encoder) {
  if (!m_context || !encoder) return -1;
  AVStream* stream = avformat_new_stream(m_context, nullptr);
  if (!stream || avcodec_parameters_from_context(stream->codecpar, encoder) < 0) return -1;
  stream->time_base = encoder->time_base;
  // A time base of 1/25 gives a frame rate of 25/1.
  if (encoder->codec_type == AVMEDIA_TYPE_VIDEO) stream->avg_frame_rate = av_inv_q(encoder->time_base);
  return stream->index;
}

bool AviWriter::OpenFile(const std::string& path) {
  if (!m_context || m_fileOpen) return false;
  m_fileOpen = avio_open(&m_context->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0;
  return m_fileOpen;
}

bool AviWriter::Start() {
  if (!m_fileOpen || m_started) return false;
  m_started = avformat_write_header(m_context, nullptr) >= 0;
  return m_started;
}

void AviWriter::Write(int stream, const AVCodecContext* encoder, AVPacket* packet) {
  const std::lock_guard guard(m_lock);
  if (!m_started || stream < 0 || stream >= int(m_context->nb_streams)) return;
  packet->stream_index = stream;
  // The muxer may choose its own stream time base when the header is written, so the encoder's
  // stamps are converted here.
  av_packet_rescale_ts(packet, encoder->time_base, m_context->streams[stream]->time_base);
  // The muxer takes the packet's data over; a refused packet is dropped, not retried.
  (void)av_interleaved_write_frame(m_context, packet);
}

void AviWriter::Finish() {
  const std::lock_guard guard(m_lock);
  if (!m_context) return;
  if (m_started) (void)av_write_trailer(m_context);
  // Freeing the context does not close the file, so that comes first.
  if (m_fileOpen) avio_closep(&m_context->pb);
  avformat_free_context(m_context);
  m_context = nullptr;
  m_fileOpen = m_started = false;
}

}  // namespace clipvault
