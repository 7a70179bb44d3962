// MP3 files built of hand-made frames in a temporary folder: MPEG-1 Layer III at 128 kbit/s
// and 48000 Hz, 384 bytes and 24 ms a frame, every frame's body filled with one marker byte.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <QTemporaryDir>

namespace tunebox {

class Mp3Files {
 public:
  static constexpr int kFrameBytes = 384;
  static constexpr int kFrameMs = 24;

  // A file of `frames` frames; returns its path.
  std::string make(const std::string& name, int frames, std::uint8_t marker) {
    const std::string path = m_dir.path().toStdString() + "/" + name;
    std::vector<std::uint8_t> frame(kFrameBytes, marker);
    frame[0] = 0xFF, frame[1] = 0xFB, frame[2] = 0x94, frame[3] = 0x40;
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < frames; ++i) out.write(reinterpret_cast<const char*>(frame.data()), kFrameBytes);
    return path;
  }
  std::string missing() const { return m_dir.path().toStdString() + "/missing.mp3"; }

 private:
  QTemporaryDir m_dir;
};

}  // namespace tunebox
