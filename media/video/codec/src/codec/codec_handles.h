// The libavcodec and libswscale objects of one H.264 coder of 320x240 pictures: the codec
// context, a frame, a packet and a scaler, freed together.
#pragma once

#include "shared/libav_types.h"

namespace fauxcam {

struct CodecHandles {
  CodecHandles() = default;
  ~CodecHandles() { Free(); }
  CodecHandles(const CodecHandles&) = delete;
  CodecHandles& operator=(const CodecHandles&) = delete;

  // Frees what is held, then allocates a context for `codec` (kCodecWidth x kCodecHeight,
  // YUV 4:2:0, `picturesPerSecond` as its time base unless 0), a frame and a packet, and opens
  // the codec. False, with everything freed, at the first step that fails.
  bool Open(const AVCodec* codec, int picturesPerSecond = 0);
  void Free();
  [[nodiscard]] bool IsOpen() const { return context != nullptr; }

  AVCodecContext* context = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  SwsContext* scaler = nullptr;  // made by the coder when it needs one
};

}  // namespace fauxcam
