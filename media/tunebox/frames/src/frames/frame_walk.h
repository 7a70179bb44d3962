// Finding MPEG audio frames in a byte buffer (junk, tags and cut frames around them) and
// measuring a file's playing time. Every read is checked against the buffer's end.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "port/visibility.h"

namespace tunebox {

// The first position where `frames` consistent frames follow one another (1: a single valid
// frame will do; below 1: never), or -1.
ZV_TEST_API std::int64_t FindSync(std::span<const std::uint8_t> data, int frames);

struct Mp3Measure {
  std::uint32_t playingMs = 0;  // 0 when no frame was found
  std::uint64_t sizeBytes = 0;
  std::uint64_t firstFrame = 0;
};

// The playing time of the frames from the first run of six on, resynchronising over junk.
ZV_TEST_API Mp3Measure MeasureMp3(std::span<const std::uint8_t> data);
// Reads the whole file and measures it; a failure is told on the standard error stream.
ZV_TEST_API std::optional<Mp3Measure> MeasureMp3File(const std::string& path);

// The bytes of a portion that carries about 23 s of playing time (300000 when unknown).
ZV_TEST_API std::uint32_t PortionBytes(const Mp3Measure& measure);

}  // namespace tunebox
