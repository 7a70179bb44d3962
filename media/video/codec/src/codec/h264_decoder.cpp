#include "codec/h264_decoder.h"

#include <climits>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include "codec/picture_size.h"

namespace fauxcam {

H264Decoder::~H264Decoder() { Close(); }

bool H264Decoder::Open() {
  Close();
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
  if (!codec) return false;
  m_context = avcodec_alloc_context3(codec);
  if (!m_context) return false;
  m_context->width = kCodecWidth;
  m_context->height = kCodecHeight;
  m_context->pix_fmt = AV_PIX_FMT_YUV420P;
  m_frame = av_frame_alloc();
  m_packet = av_packet_alloc();
  if (!m_frame || !m_packet || avcodec_open2(m_context, codec, nullptr) < 0) {
    Close();
    return false;
  }
  return true;
}

void H264Decoder::Close() {
  avcodec_free_context(&m_context);
  av_frame_free(&m_frame);
  av_packet_free(&m_packet);
  sws_freeContext(m_scaler);
  m_scaler = nullptr;
  m_picture.clear();
}

void H264Decoder::Decode(const std::uint8_t* data, std::size_t size) {
  if (!IsOpen() || !data || size == 0 || size > INT_MAX - AV_INPUT_BUFFER_PADDING_SIZE) return;
  m_input.assign(data, data + size);
  m_input.resize(size + AV_INPUT_BUFFER_PADDING_SIZE, 0);
  m_packet->data = m_input.data();
  m_packet->size = static_cast<int>(size);
  const int sent = avcodec_send_packet(m_context, m_packet);
  m_packet->data = nullptr;
  m_packet->size = 0;
  if (sent < 0) return;
  while (avcodec_receive_frame(m_context, m_frame) == 0) {
    KeepPicture();
    av_frame_unref(m_frame);
  }
}

// Scales from the size the stream itself carries, so a stream of another size cannot make the
// scaler read past the decoded planes.
void H264Decoder::KeepPicture() {
  m_scaler =
      sws_getCachedContext(m_scaler, m_frame->width, m_frame->height, static_cast<AVPixelFormat>(m_frame->format),
                           kCodecWidth, kCodecHeight, AV_PIX_FMT_RGB24, SWS_BICUBIC, nullptr, nullptr, nullptr);
  if (!m_scaler) return;
  m_picture.resize(kRgbPictureBytes);
  std::uint8_t* const target[] = {m_picture.data(), nullptr, nullptr, nullptr};
  const int targetStride[] = {kCodecWidth * 3, 0, 0, 0};
  sws_scale(m_scaler, m_frame->data, m_frame->linesize, 0, m_frame->height, target, targetStride);
}

}  // namespace fauxcam
