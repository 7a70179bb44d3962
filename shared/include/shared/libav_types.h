// The FFmpeg objects the media coders and the recording's writer hold by pointer, declared
// without FFmpeg's headers.
#pragma once

struct AVCodec;
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;
