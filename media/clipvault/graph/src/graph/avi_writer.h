// The recording's AVI multiplexer and file writer: libavformat's "avi" muxer over one file.
// Streams are added first, then the file is opened and the header written; packets may then
// come from the two source threads at once.
#pragma once

#include <mutex>
#include <string>

#include "shared/libav_types.h"

namespace clipvault {

class AviWriter {
 public:
  AviWriter() = default;
  ~AviWriter();
  AviWriter(const AviWriter&) = delete;
  AviWriter& operator=(const AviWriter&) = delete;

  // The multiplexer itself; false when libavformat has no AVI muxer.
  bool Create();
  // A stream carrying what `encoder` (opened) makes; its index, or -1.
  int AddStream(const AVCodecContext* encoder);
  // Opens the file for writing, replacing one that exists. False when it cannot be written.
  bool OpenFile(const std::string& path);
  // Writes the header; false on failure.
  bool Start();
  // Writes one packet of `stream` stamped in `encoder`'s time base. Any thread.
  void Write(int stream, const AVCodecContext* encoder, AVPacket* packet);
  // Writes the index when started, closes the file and frees the multiplexer.
  void Finish();

 private:
  std::mutex m_lock;
  AVFormatContext* m_context = nullptr;
  bool m_fileOpen = false;
  bool m_started = false;
};

}  // namespace clipvault
