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
constexpr AVRational kTimeBase{1, 25};
}  // namespace

H264Encoder::~H264Encoder() { Close(); }

bool H264Encoder::Open() {
  Close();
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_H264);
  if (!codec) return false;
  m_context = avcodec_alloc_context3(codec);
  if (!m_context) return false;
  m_context->codec_type = AVMEDIA_TYPE_VIDEO;
  m_context->codec_id = AV_CODEC_ID_H264;
  m_context->width = kCodecWidth;
  m_context->height = kCodecHeight;
  m_context->pix_fmt = AV_PIX_FMT_YUV420P;
  m_context->time_base = kTimeBase;
  m_yuv = av_frame_alloc();
  m_packet = av_packet_alloc();
  if (avcodec_open2(m_context, codec, nullptr) < 0 || !m_yuv || !m_packet) {
    Close();
    return false;
  }
  m_yuv->format = AV_PIX_FMT_YUV420P;
  m_yuv->width = kCodecWidth;
  m_yuv->height = kCodecHeight;
  m_scaler = sws_getCachedContext(nullptr, kCodecWidth, kCodecHeight, AV_PIX_FMT_RGB24, kCodecWidth, kCodecHeight,
                                  AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr);
  if (av_frame_get_buffer(m_yuv, 0) < 0 || !m_scaler) {
    Close();
    return false;
  }
  return true;
}

void H264Encoder::Close() {
  avcodec_free_context(&m_context);
  av_frame_free(&m_yuv);
  av_packet_free(&m_packet);
  sws_freeContext(m_scaler);
  m_scaler = nullptr;
  m_nextPts = 0;
}

std::size_t H264Encoder::Encode(const std::uint8_t* rgb, std::uint8_t* out, std::size_t capacity) {
  if (!IsOpen() || av_frame_make_writable(m_yuv) < 0) return 0;
  const std::uint8_t* const source[] = {rgb, nullptr, nullptr, nullptr};
  const int sourceStride[] = {kCodecWidth * 3, 0, 0, 0};
  sws_scale(m_scaler, source, sourceStride, 0, kCodecHeight, m_yuv->data, m_yuv->linesize);
  m_yuv->pts = m_nextPts++;
  if (avcodec_send_frame(m_context, m_yuv) < 0) return 0;
  // One packet per picture; while the encoder looks ahead it has none yet.
  if (avcodec_receive_packet(m_context, m_packet) < 0) return 0;
  std::size_t length = 0;
  if (m_packet->size > 0 && static_cast<std::size_t>(m_packet->size) <= capacity) {
    length = static_cast<std::size_t>(m_packet->size);
    std::memcpy(out, m_packet->data, length);
  }
  av_packet_unref(m_packet);
  return length;
}

}  // namespace fauxcam
