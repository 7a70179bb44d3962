/*
 * Turns H.264 packets into RGB pictures of one fixed size. Decode copies a packet into a padded
 * buffer, sends it to libavcodec and takes out the frames that are ready; KeepPicture scales each
 * over the last, so the newest stays. Without a prior Open, Decode does nothing.
 */
#include "codec/h264_decoder.h"

#include <climits>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include "codec/picture_size.h"

namespace fauxcam {

bool H264Decoder::Open() {
  Close();
  return m_codec.Open(avcodec_find_decoder(AV_CODEC_ID_H264));
}

void H264Decoder::Close() {
  m_codec.Free();
  m_picture.clear();
}

void H264Decoder::Decode(const std::uint8_t* data, std::size_t size) {
  // The padded size must still fit in an int.
  if (!IsOpen() || !data || size == 0 || size > INT_MAX - AV_INPUT_BUFFER_PADDING_SIZE) return;
  m_input.assign(data, data + size);
  m_input.resize(size + AV_INPUT_BUFFER_PADDING_SIZE, 0);
  m_codec.packet->data = m_input.data();
  m_codec.packet->size = static_cast<int>(size);
  const int sent = avcodec_send_packet(m_codec.context, m_codec.packet);
  // The packet only borrows m_input, which the next call may reallocate, so no pointer to it is
  // left behind.
  m_codec.packet->data = nullptr;
  m_codec.packet->size = 0;
  if (sent < 0) return;
  while (avcodec_receive_frame(m_codec.context, m_codec.frame) == 0) {
    KeepPicture();
    av_frame_unref(m_codec.frame);
  }
}

// Scales from the size the stream itself carries, so a stream of another size cannot make the
// scaler read past the decoded planes.
void H264Decoder::KeepPicture() {
  // Reuses the scaler while the frame's size and format stay the same and replaces it when they
  // change.
  m_codec.scaler = sws_getCachedContext(m_codec.scaler, m_codec.frame->width, m_codec.frame->height,
                                        static_cast<AVPixelFormat>(m_codec.frame->format), kCodecWidth, kCodecHeight,
                                        AV_PIX_FMT_RGB24, SWS_BICUBIC, nullptr, nullptr, nullptr);
  if (!m_codec.scaler) return;
  m_picture.resize(kRgbPictureBytes);
  std::uint8_t* const target[] = {m_picture.data(), nullptr, nullptr, nullptr};
  // Rows are packed: 320 * 3 = 960 bytes each.
  const int targetStride[] = {kCodecWidth * 3, 0, 0, 0};
  sws_scale(m_codec.scaler, m_codec.frame->data, m_codec.frame->linesize, 0, m_codec.frame->height, target,
            targetStride);
}

}  // namespace fauxcam
