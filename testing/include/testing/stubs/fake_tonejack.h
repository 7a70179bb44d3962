// The MP3 player as tests watch it: the data handed to it (each hand-over's length and all the
// bytes), how often it was prepared and stopped, and whether it plays; a test can make Start
// fail.
#pragma once

#include <vector>

#include <QByteArray>

#include "interfaces/tonejack.h"

namespace testing_stubs {

class FakeTonejack final : public ComObject<FakeTonejack, SingleThreadCount, ITonejackMgr> {
 public:
  std::vector<int> handed;
  QByteArray bytes;
  int prepared = 0;
  int stops = 0;
  bool playing = false;
  bool startWorks = true;

  HRESULT AddMp3Data(const BYTE* data, DWORD length) override {
    handed.push_back(int(length));
    bytes.append(reinterpret_cast<const char*>(data), int(length));
    return 0;
  }
  HRESULT AddMp3File(IBaseArray*, LONG, LONG) override {
    ++prepared;
    return 0;
  }
  HRESULT StartFilePlay(HWND__*) override { return E_NOTIMPL; }
  HRESULT StopFilePlay() override { return E_NOTIMPL; }
  BOOL IsFilePlayStopped() override { return TRUE; }
  HRESULT Start(LONG) override {
    playing = startWorks;
    return playing ? 0 : 1;
  }
  HRESULT Stop() override {
    playing = false;
    ++stops;
    return 0;
  }
  BOOL IsStopped() override { return !playing; }

 private:
  ~FakeTonejack() = default;
};

}  // namespace testing_stubs
