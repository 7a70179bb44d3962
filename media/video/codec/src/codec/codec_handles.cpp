/*
 * Sets up and frees the libav objects that the encoder and the decoder build on. Open begins with
 * Free, so it can be repeated, and a failure leaves IsOpen false.
 */
#include "codec/codec_handles.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include "codec/picture_size.h"
#include "shared/libav_log.h"

namespace fauxcam {

bool CodecHandles::Open(const AVCodec* codec, int picturesPerSecond) {
  Free();
  LibavLog::RouteToModuleLog();
  if (!codec) return false;
  context = avcodec_alloc_context3(codec);
  if (!context) return false;
  context->width = kCodecWidth;
  context->height = kCodecHeight;
  context->pix_fmt = AV_PIX_FMT_YUV420P;
  if (picturesPerSecond != 0) context->time_base = AVRational{1, picturesPerSecond};
  frame = av_frame_alloc();
  packet = av_packet_alloc();
  if (!frame || !packet || avcodec_open2(context, codec, nullptr) < 0) {
    Free();
    return false;
  }
  return true;
}

void CodecHandles::Free() {
  avcodec_free_context(&context);
  av_frame_free(&frame);
  av_packet_free(&packet);
  sws_freeContext(scaler);
  // The av calls above null the pointers they are given; sws_freeContext takes a plain pointer, so
  // this one is cleared by hand.
  scaler = nullptr;
}

}  // namespace fauxcam
