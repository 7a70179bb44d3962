/*
 * Converts bottom-up BGR pictures to YUV 4:2:0 and encodes them, passing each packet to a sink.
 * Open sets up the encoder, one reused frame and the scaler; Encode fills that frame and sends it,
 * and Flush brings out what the encoder still holds. A null m_context means closed, and Encode and
 * Flush then do nothing.
 */
#include "graph/video_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace clipvault {

VideoEncoder::~VideoEncoder() {
  avcodec_free_context(&m_context);
  av_frame_free(&m_frame);
  av_packet_free(&m_packet);
  sws_freeContext(m_scaler);
}

bool VideoEncoder::Open(int width, int height, int framesPerSecond) {
  if (!m_codec || m_context) return false;
  m_context = avcodec_alloc_context3(m_codec);
  m_frame = av_frame_alloc();
  m_packet = av_packet_alloc();
  if (!m_context || !m_frame || !m_packet) return false;
  m_context->width = width;
  m_context->height = height;
  m_context->pix_fmt = AV_PIX_FMT_YUV420P;
  // One tick is one frame, so a frame number serves directly as the timestamp.
  m_context->time_base = AVRational{1, framesPerSecond};
  m_context->framerate = AVRational{framesPerSecond, 1};
  // Every picture comes out as it goes in: an AVI keeps no reordering.
  (void)av_opt_set(m_context->priv_data, "preset", "veryfast", 0);
  (void)av_opt_set(m_context->priv_data, "tune", "zerolatency", 0);
  if (avcodec_open2(m_context, m_codec, nullptr) < 0) {
    // Freeing also sets m_context to null, which keeps Encode and Flush away from an encoder that
    // did not open.
    avcodec_free_context(&m_context);
    return false;
  }
  m_frame->format = AV_PIX_FMT_YUV420P;
  m_frame->width = width;
  m_frame->height = height;
  m_scaler = sws_getContext(width, height, AV_PIX_FMT_BGR24, width, height, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr,
                            nullptr, nullptr);
  if (av_frame_get_buffer(m_frame, 0) < 0 || !m_scaler) {
    avcodec_free_context(&m_context);
    return false;
  }
  return true;
}

void VideoEncoder::Encode(const std::uint8_t* bgrBottomUp, std::int64_t frame, const PacketSink& sink) {
  // A picture stamped no later than the last one cannot follow it.
  if (!m_context || frame <= m_lastFrame || av_frame_make_writable(m_frame) < 0) return;
  const int stride = m_context->width * 3;
  // Bottom-up rows: start at the last row and walk backwards.
  const std::uint8_t* const source[] = {bgrBottomUp + std::ptrdiff_t(stride) * (m_context->height - 1), nullptr,
                                        nullptr, nullptr};
  // At 640 by 480 a row is 1920 bytes: reading starts at byte 1920 * 479 = 919680 and steps back
  // 1920 per row, which turns the picture upright.
  const int strides[] = {-stride, 0, 0, 0};
  sws_scale(m_scaler, source, strides, 0, m_context->height, m_frame->data, m_frame->linesize);
  m_frame->pts = frame;
  // Noted before sending, so the number of a refused picture is used up as well.
  m_lastFrame = frame;
  if (avcodec_send_frame(m_context, m_frame) < 0) return;
  Drain(sink);
}

void VideoEncoder::Flush(const PacketSink& sink) {
  // A null frame tells the encoder that the input has ended; it takes no more pictures after that.
  if (!m_context || avcodec_send_frame(m_context, nullptr) < 0) return;
  Drain(sink);
}

void VideoEncoder::Drain(const PacketSink& sink) {
  // Stops on a negative result, which is how the encoder says it needs more input or has nothing
  // left.
  while (avcodec_receive_packet(m_context, m_packet) >= 0) {
    sink(m_packet);
    av_packet_unref(m_packet);
  }
}

}  // namespace clipvault
