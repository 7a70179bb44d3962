// The lesson recorder as tests watch it: every PCM block Audio hands it, in order, from
// whichever thread hands it.
#pragma once

#include <mutex>
#include <vector>

#include "interfaces/clipvault.h"

namespace testing_stubs {

class FakeClipvault final : public ComObject<FakeClipvault, AtomicCount, IClipvaultMgr> {
 public:
  HRESULT StartAsFile(BSTR, LONG) override { return E_NOTIMPL; }
  HRESULT StopAsFile() override { return E_NOTIMPL; }
  HRESULT SetAudioRecordMode(LONG) override { return E_NOTIMPL; }
  HRESULT PushAudioData(const BYTE* pcm, LONG length) override {
    const std::lock_guard guard(m_lock);
    m_blocks.emplace_back(pcm, pcm + length);
    return S_OK;
  }

  std::vector<std::vector<BYTE>> blocks() const {
    const std::lock_guard guard(m_lock);
    return m_blocks;
  }

 private:
  ~FakeClipvault() = default;
  mutable std::mutex m_lock;
  std::vector<std::vector<BYTE>> m_blocks;
};

}  // namespace testing_stubs
