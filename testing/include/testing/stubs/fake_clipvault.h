// The lesson recorder as tests watch it: every PCM block Audio hands it and every picture
// Fauxcam hands it, in order, from whichever thread hands them.
#pragma once

#include <mutex>
#include <vector>

#include "interfaces/clipvault.h"

namespace testing_stubs {

// Copies the bytes of each push into its own lists, so a test can compare them after the pusher
// has reused its buffer. Sound and pictures go to separate lists under one mutex, which the
// readers take too; the order between a block and a picture is not kept.
class FakeClipvault final : public ComObject<FakeClipvault, AtomicCount, IClipvaultMgr> {
 public:
  HRESULT StartAsFile(BSTR, LONG) override { return E_NOTIMPL; }
  HRESULT StopAsFile() override { return E_NOTIMPL; }
  HRESULT RegisterFilters() override { return E_NOTIMPL; }
  HRESULT CheckComponents() override { return E_NOTIMPL; }
  HRESULT SetAudioRecordMode(LONG) override { return E_NOTIMPL; }
  HRESULT PushAudioData(const BYTE* pcm, LONG length) override {
    const std::lock_guard guard(m_lock);
    // `length` counts bytes, not samples: a push of 640 bytes adds one block of 640 elements.
    m_blocks.emplace_back(pcm, pcm + length);
    return S_OK;
  }

  struct Picture {
    LONG width, height, bitsPerPixel;
    std::vector<BYTE> bytes;
  };
  HRESULT PushVideoFrame(LONG width, LONG height, LONG bitsPerPixel, LONG, const BYTE* bytes, LONG size) override {
    const std::lock_guard guard(m_lock);
    // `size` alone decides how many bytes are copied, whatever the dimensions say.
    m_pictures.push_back({width, height, bitsPerPixel, {bytes, bytes + size}});
    return S_OK;
  }

  std::vector<Picture> pictures() const {
    // The copy is made under the lock, so later pushes don't change what the test holds.
    const std::lock_guard guard(m_lock);
    return m_pictures;
  }
  std::vector<std::vector<BYTE>> blocks() const {
    const std::lock_guard guard(m_lock);
    return m_blocks;
  }

 private:
  ~FakeClipvault() = default;
  mutable std::mutex m_lock;
  std::vector<std::vector<BYTE>> m_blocks;
  std::vector<Picture> m_pictures;
};

}  // namespace testing_stubs
