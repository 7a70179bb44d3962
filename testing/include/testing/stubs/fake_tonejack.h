// The MP3 player as tests watch it: the data handed to it (each hand-over's length and all the
// bytes), how often it was prepared and stopped, and whether it plays; the play lists given to
// it with their two settings, and whether it broadcasts them; a test can make either start fail.
#pragma once

#include <vector>

#include <QByteArray>
#include <QStringList>

#include "interfaces/tonejack.h"
#include "port/bstr.h"
#include "shared/base_data.h"

namespace testing_stubs {

class FakeTonejack final : public ComObject<FakeTonejack, SingleThreadCount, ITonejackMgr> {
 public:
  std::vector<int> handed;
  QByteArray bytes;
  int prepared = 0;
  int stops = 0;
  bool playing = false;
  bool startWorks = true;
  // Each "MP3_FilePath" of the play lists, with the last call's settings.
  QStringList files;
  LONG playLocal = -1;
  LONG keepPlayed = -1;
  bool broadcasting = false;
  int fileStops = 0;

  HRESULT AddMp3Data(const BYTE* data, DWORD length) override {
    handed.push_back(int(length));
    bytes.append(reinterpret_cast<const char*>(data), int(length));
    return 0;
  }
  HRESULT AddMp3File(IBaseArray* list, LONG local, LONG keep) override {
    ++prepared;
    playLocal = local;
    keepPlayed = keep;
    UINT count = 0;
    if (list && SUCCEEDED(list->GetCount(&count))) {
      for (UINT i = 0; i < count; ++i) {
        ComPtr<IBaseData> item;
        BStr path;
        if (SUCCEEDED(list->GetData(i, item.Put())) && item && SUCCEEDED(item->GetStr(u"MP3_FilePath", path.Put())))
          files.push_back(path.ToQString());
      }
    }
    return 0;
  }
  HRESULT StartFilePlay(HWND__*) override {
    broadcasting = startWorks;
    return broadcasting ? 0 : 1;
  }
  HRESULT StopFilePlay() override {
    broadcasting = false;
    ++fileStops;
    return 0;
  }
  BOOL IsFilePlayStopped() override { return !broadcasting; }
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
