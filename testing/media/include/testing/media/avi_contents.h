// Reads a written AVI file back through libavformat and libavcodec, for the tests: its
// streams, what they hold and how long each plays, and the colours of its first picture.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace testing_media {

// Everything keeps its zero or empty default when the file cannot be opened or lacks the stream in
// question, so a test can compare fields without checking first.
struct AviContents {
  bool opened = false;
  std::string format;
  AVCodecID videoCodec = AV_CODEC_ID_NONE, audioCodec = AV_CODEC_ID_NONE;
  int width = 0, height = 0;
  double framesPerSecond = 0;
  // Counts the video packets read, not the pictures decoded, so it grows even when no decoder
  // could be opened.
  int videoFrames = 0;
  int sampleRate = 0, channels = 0;
  long long audioSamples = 0;             // decoded, per channel
  std::vector<std::int16_t> leftChannel;  // the decoded sound's first channel
  double duration = 0;                    // the container's, in seconds
  // Y, U and V of the first decoded picture near the top left and bottom left corners and at
  // the centre.
  int topLeft[3] = {}, bottomLeft[3] = {}, centre[3] = {};
  int lastCentre[3] = {};  // ... and at the centre of the last decoded picture

  // 50 frames at 25 per second give 2 seconds. The test for a positive rate also turns away the
  // NaN that av_q2d yields for an unknown rate of 0/0.
  [[nodiscard]] double VideoSeconds() const { return framesPerSecond > 0 ? videoFrames / framesPerSecond : 0; }
  [[nodiscard]] double AudioSeconds() const { return sampleRate > 0 ? double(audioSamples) / sampleRate : 0; }
};

namespace detail {

// Expects planar 8-bit YUV with chroma halved both ways: the pixel at (8, 8) takes its U and V
// from (4, 4) of their planes. Rows are stepped by linesize, which may exceed the width because of
// padding. The caller keeps x and y inside the picture.
inline void Pixel(const AVFrame* frame, int x, int y, int (&yuv)[3]) {
  yuv[0] = frame->data[0][y * frame->linesize[0] + x];
  yuv[1] = frame->data[1][(y / 2) * frame->linesize[1] + x / 2];
  yuv[2] = frame->data[2][(y / 2) * frame->linesize[2] + x / 2];
}

// Decodes every packet handed in; `onFrame` sees each frame.
class Decoder {
 public:
  // Any failure here leaves m_open false, and Decode then does nothing, so an unknown codec shows
  // up as missing pictures or sound rather than as an error.
  explicit Decoder(const AVCodecParameters* parameters) {
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    m_context = avcodec_alloc_context3(codec);
    m_frame = av_frame_alloc();
    if (codec && m_context && avcodec_parameters_to_context(m_context, parameters) >= 0)
      m_open = avcodec_open2(m_context, codec, nullptr) >= 0;
  }
  ~Decoder() {
    // Both calls accept a null pointer, so a half-built decoder is released the same way.
    avcodec_free_context(&m_context);
    av_frame_free(&m_frame);
  }
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  template <typename OnFrame>
  void Decode(const AVPacket* packet, OnFrame onFrame) {
    // A null packet tells the codec that the input has ended, and the loop then collects the
    // frames it was holding back. The one m_frame is reused for each result, so onFrame must copy
    // what it wants to keep.
    if (!m_open || avcodec_send_packet(m_context, packet) < 0) return;
    while (avcodec_receive_frame(m_context, m_frame) >= 0) onFrame(m_frame);
  }

 private:
  AVCodecContext* m_context = nullptr;
  AVFrame* m_frame = nullptr;
  bool m_open = false;
};

// The first channel of a decoded sound frame as 16-bit samples (16-bit or float sound).
inline void AppendLeftChannel(const AVFrame* frame, std::vector<std::int16_t>& samples) {
  const int channels = frame->ch_layout.nb_channels;
  // Interleaved formats keep all channels in data[0], so in stereo the left sample 3 is at index
  // 6; planar formats give the first channel a plane of its own, where it is at index 3.
  for (int i = 0; i < frame->nb_samples; ++i) {
    switch (frame->format) {
      case AV_SAMPLE_FMT_S16:
        samples.push_back(reinterpret_cast<const std::int16_t*>(frame->data[0])[i * channels]);
        break;
      case AV_SAMPLE_FMT_S16P:
        samples.push_back(reinterpret_cast<const std::int16_t*>(frame->data[0])[i]);
        break;
      case AV_SAMPLE_FMT_FLT:
        // Scales the float range of -1 to 1 to 16 bits and drops the fraction: 0.5 becomes 16383.
        samples.push_back(std::int16_t(reinterpret_cast<const float*>(frame->data[0])[i * channels] * 32767));
        break;
      case AV_SAMPLE_FMT_FLTP:
        samples.push_back(std::int16_t(reinterpret_cast<const float*>(frame->data[0])[i] * 32767));
        break;
      default:
        // For other formats nothing is appended, though the caller has already counted the
        // samples.
        return;
    }
  }
}

}  // namespace detail

inline AviContents ReadAvi(const std::string& path) {
  AviContents contents;
  AVFormatContext* input = nullptr;
  // On failure libavformat frees the context itself, so there is nothing to close.
  if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0) return contents;
  contents.opened = avformat_find_stream_info(input, nullptr) >= 0;
  contents.format = input->iformat->name;
  // The duration is in units of AV_TIME_BASE, so 2500000 becomes 2.5 seconds; an unknown one is
  // negative and becomes 0.
  contents.duration = input->duration > 0 ? double(input->duration) / AV_TIME_BASE : 0;
  // A missing stream gives a negative index. No packet carries such an index, so the read loop
  // never reaches a decoder that was not created.
  const int video = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  const int audio = av_find_best_stream(input, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  std::unique_ptr<detail::Decoder> videoDecoder, audioDecoder;
  if (video >= 0) {
    const AVStream* stream = input->streams[video];
    contents.videoCodec = stream->codecpar->codec_id;
    contents.width = stream->codecpar->width;
    contents.height = stream->codecpar->height;
    contents.framesPerSecond = av_q2d(stream->avg_frame_rate);
    videoDecoder = std::make_unique<detail::Decoder>(stream->codecpar);
  }
  if (audio >= 0) {
    const AVStream* stream = input->streams[audio];
    contents.audioCodec = stream->codecpar->codec_id;
    contents.sampleRate = stream->codecpar->sample_rate;
    contents.channels = stream->codecpar->ch_layout.nb_channels;
    audioDecoder = std::make_unique<detail::Decoder>(stream->codecpar);
  }
  bool pictureSeen = false;
  auto onPicture = [&](const AVFrame* frame) {
    // Overwritten by each picture, so the last one decoded remains; the other points are taken
    // from the first picture alone.
    detail::Pixel(frame, frame->width / 2, frame->height / 2, contents.lastCentre);
    if (pictureSeen) return;
    pictureSeen = true;
    // The corner points lie 8 pixels in from the edges, so the picture must be wider than 8 and at
    // least 8 high.
    detail::Pixel(frame, 8, 8, contents.topLeft);
    detail::Pixel(frame, 8, frame->height - 8, contents.bottomLeft);
    detail::Pixel(frame, frame->width / 2, frame->height / 2, contents.centre);
  };
  auto onSound = [&](const AVFrame* frame) {
    contents.audioSamples += frame->nb_samples;
    detail::AppendLeftChannel(frame, contents.leftChannel);
  };
  AVPacket* packet = av_packet_alloc();
  while (av_read_frame(input, packet) >= 0) {
    if (packet->stream_index == video) {
      ++contents.videoFrames;
      videoDecoder->Decode(packet, onPicture);
    } else if (packet->stream_index == audio) {
      audioDecoder->Decode(packet, onSound);
    }
    // Each packet read holds a reference to its data, which has to be dropped before the next read
    // or it leaks.
    av_packet_unref(packet);
  }
  // Draining comes after the last packet; without it, frames the codecs still hold would be
  // missing from the last picture and the sample count.
  if (videoDecoder) videoDecoder->Decode(nullptr, onPicture);
  if (audioDecoder) audioDecoder->Decode(nullptr, onSound);
  av_packet_free(&packet);
  avformat_close_input(&input);
  return contents;
}

}  // namespace testing_media
