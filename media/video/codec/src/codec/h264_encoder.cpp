/*
 * Compresses RGB pictures to H.264, one call of Encode per picture. Open prepares a single YUV
 * frame and a scaler that serve all calls; Encode converts into that frame, numbers it and copies
 * out the packet, or returns 0 when there is none to hand over.
 */
#include "codec/h264_encoder.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include "codec/picture_size.h"

namespace fauxcam {

namespace {
// The send/receive interface refuses an encoder without a time base; one tick per picture.
constexpr int kPicturesPerSecond = 25;
}  // namespace

bool H264Encoder::Open() {
  Close();
  if (!m_codec.Open(avcodec_find_encoder(AV_CODEC_ID_H264), kPicturesPerSecond)) return false;
  AVFrame* yuv = m_codec.frame;
  // av_frame_get_buffer sizes the planes from these three fields, so they are set first.
  yuv->format = AV_PIX_FMT_YUV420P;
  yuv->width = kCodecWidth;
  yuv->height = kCodecHeight;
  // Source and target sizes are equal: only the pixel format changes.
  m_codec.scaler = sws_getCachedContext(nullptr, kCodecWidth, kCodecHeight, AV_PIX_FMT_RGB24, kCodecWidth, kCodecHeight,
                                        AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr);
  if (av_frame_get_buffer(yuv, 0) < 0 || !m_codec.scaler) {
    Close();
    return false;
  }
  return true;
}

void H264Encoder::Close() {
  m_codec.Free();
  m_nextPts = 0;
}

std::size_t H264Encoder::Encode(const std::uint8_t* rgb, std::uint8_t* out, std::size_t capacity) {
  // The encoder may still hold the previous picture's buffer; this gives the frame a new one in
  // that case.
  if (!IsOpen() || av_frame_make_writable(m_codec.frame) < 0) return 0;
  const std::uint8_t* const source[] = {rgb, nullptr, nullptr, nullptr};
  const int sourceStride[] = {kCodecWidth * 3, 0, 0, 0};
  sws_scale(m_codec.scaler, source, sourceStride, 0, kCodecHeight, m_codec.frame->data, m_codec.frame->linesize);
  // Timestamps must rise; at 25 ticks a second, picture 50 lies at 2 s.
  m_codec.frame->pts = m_nextPts++;
  if (avcodec_send_frame(m_codec.context, m_codec.frame) < 0) return 0;
  // One packet per picture; while the encoder looks ahead it has none yet.
  if (avcodec_receive_packet(m_codec.context, m_codec.packet) < 0) return 0;
  std::size_t length = 0;
  // A packet larger than `capacity` is dropped whole, never cut.
  if (m_codec.packet->size > 0 && static_cast<std::size_t>(m_codec.packet->size) <= capacity) {
    length = static_cast<std::size_t>(m_codec.packet->size);
    std::memcpy(out, m_codec.packet->data, length);
  }
  av_packet_unref(m_codec.packet);
  return length;
}

}  // namespace fauxcam
