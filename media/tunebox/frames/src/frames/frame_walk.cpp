/*
 * Finds a credible run of frames in a buffer and adds up playing time from there. FindSync
 * proposes positions, which RunHeaderAt and RunFollows accept or reject; MeasureMp3 uses it to
 * find its start and again whenever its walk lands on something that is no frame. MeasureMp3File
 * loads a file for that walk, and PortionBytes turns the result into a size for reading.
 */
#include "frames/frame_walk.h"

#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "frames/frame_header.h"

namespace tunebox {
namespace {

constexpr int kMeasureRun = 6;
constexpr std::uint32_t kUnknownPortion = 300000;
constexpr double kPortionMs = 23000;

// A header that starts a run: valid and longer than 20 bytes (which also rules out free-format
// frames, whose length the header does not tell).
std::optional<FrameHeader> RunHeaderAt(std::span<const std::uint8_t> data, std::size_t pos) {
  const std::optional<std::uint32_t> word = HeaderWordAt(data, pos);
  if (!word) return std::nullopt;
  std::optional<FrameHeader> header = ReadFrameHeader(*word);
  // The minimum length also means that a step by `lengthBytes` always moves forward, which the
  // loops below rely on to end.
  if (!header || header->lengthBytes <= 20) return std::nullopt;
  return header;
}

// Needs a valid header at `start`, as the word there is dereferenced unchecked, and `frames` of at
// least 2, since the first frame is already counted.
bool RunFollows(std::span<const std::uint8_t> data, std::size_t start, const FrameHeader& first, int frames) {
  const std::uint32_t firstWord = *HeaderWordAt(data, start);
  std::size_t pos = start + std::size_t(first.lengthBytes);
  for (int passed = 1; pos < data.size() && data.size() - pos > 3;) {
    const std::optional<FrameHeader> next = RunHeaderAt(data, pos);
    // Compared with the run's first header and not with the previous one, so the stream cannot
    // drift step by step.
    if (!next || !ConsistentHeaders(firstWord, *HeaderWordAt(data, pos))) return false;
    // The last frame of the run counts by its header alone; its body may be cut off.
    if (++passed == frames) return true;
    pos += std::size_t(next->lengthBytes);
  }
  return false;
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::int64_t FindSync(std::span<const std::uint8_t> data, int frames) {
  // Written as an addition because `data.size() - 3` would wrap for inputs shorter than three
  // bytes.
  for (std::size_t i = 0; i + 3 < data.size(); ++i) {
    if (data[i] != 0xFF) continue;
    const std::optional<FrameHeader> first = RunHeaderAt(data, i);
    if (!first) continue;
    if (frames < 2) {
      if (frames == 1) return std::int64_t(i);
      continue;
    }
    if (RunFollows(data, i, *first, frames)) return std::int64_t(i);
  }
  return -1;
}

Mp3Measure MeasureMp3(std::span<const std::uint8_t> data) {
  Mp3Measure measure{.sizeBytes = data.size()};
  const std::int64_t first = FindSync(data, kMeasureRun);
  if (first < 0) return measure;
  measure.firstFrame = std::uint64_t(first);
  double totalMs = 0;
  std::size_t pos = std::size_t(first);
  while (pos < data.size() && data.size() - pos >= 4) {
    // During the walk one valid header is enough. A full run is demanded only at the start and
    // after junk.
    if (const std::optional<FrameHeader> header = RunHeaderAt(data, pos)) {
      totalMs += header->durationMs;
      pos += std::size_t(header->lengthBytes);
      continue;
    }
    // The search starts at `pos` itself, but that position was just refused, so the result is
    // above 0 and the walk advances. It is relative to the subspan and is therefore added to
    // `pos`.
    const std::int64_t next = FindSync(data.subspan(pos), kMeasureRun);
    if (next < 0) break;
    pos += std::size_t(next);
  }
  // Cut to whole milliseconds only after summing, so fractions are not lost frame by frame.
  measure.playingMs = std::uint32_t(totalMs);
  return measure;
}

std::optional<Mp3Measure> MeasureMp3File(const std::string& path) {
  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    std::fputs("create file error\n", stderr);
    return std::nullopt;
  }
  long size = -1;
  if (std::fseek(file.get(), 0, SEEK_END) == 0) size = std::ftell(file.get());
  // Also reached when the seek to the end failed, as `size` is then still -1.
  if (size < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) {
    std::fputs("Get file info error\n", stderr);
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes;
  try {
    bytes.resize(std::size_t(size));
  } catch (const std::bad_alloc&) {
    std::fputs("allocate memory error\n", stderr);
    return std::nullopt;
  }
  // An empty file skips the read and is measured as zero size and zero time; it is not a failure.
  if (!bytes.empty() && std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
    std::fputs("readf file error\n", stderr);
    return std::nullopt;
  }
  return MeasureMp3(bytes);
}

std::uint32_t PortionBytes(const Mp3Measure& measure) {
  // Guards the division and keeps an empty measure from giving a portion of 0 bytes.
  if (measure.sizeBytes == 0 || measure.playingMs == 0) return kUnknownPortion;
  // An average over the whole file: tags and junk count in the size but add no playing time.
  return std::uint32_t(double(measure.sizeBytes) / measure.playingMs * kPortionMs);
}

}  // namespace tunebox
