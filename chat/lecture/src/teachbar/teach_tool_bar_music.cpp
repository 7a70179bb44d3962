// The teacher's music button: the chosen MP3 files become the player's play list, which it
// broadcasts to the room; a second click stops it.
#include "interfaces/tonejack.h"
#include "lookkit/button_ex.h"
#include "port/ui/dialog_service.h"
#include "shared/base_data.h"
#include "teachbar/teach_bar_ids.h"
#include "teachbar/teach_tool_bar.h"

using namespace Qt::StringLiterals;
using namespace lecture::teachbar;

namespace {

// The teacher hears the room, not a second local copy; played files leave the list.
constexpr LONG kPlayLocal = 0;
constexpr LONG kKeepPlayed = 0;

// One item with "MP3_FilePath" per file, in the chosen order; null when a list cannot be made.
ComPtr<IBaseArray> PlayList(const QStringList& files) {
  ComPtr<IBaseArray> list;
  if (!BaseData::CreateArray(list.put())) return nullptr;
  for (const QString& file : files) {
    ComPtr<IBaseData> item;
    if (FAILED(list->CreateData(item.put())) || !item) return nullptr;
    (void)item->SetStr(u"MP3_FilePath", reinterpret_cast<LPCWSTR>(file.utf16()));
  }
  return list;
}

}  // namespace

void CTeachToolBar::ToggleMusic() {
  if (m_musicPlaying) {
    StopMusic();
    return;
  }
  const ComPtr<ITonejackMgr> music = m_links.music ? m_links.music() : nullptr;
  if (!music) return;
  const QStringList files = port::ui::dialogService().openFiles(GetSafeHwnd(), u"MP3 文件(*.mp3)|*.mp3||"_s, true);
  if (files.isEmpty()) return;
  const ComPtr<IBaseArray> list = PlayList(files);
  if (!list) return;
  (void)music->AddMp3File(list.get(), kPlayLocal, kKeepPlayed);
  if (music->StartFilePlay(GetSafeHwnd()) != 0) return;
  m_musicPlaying = true;
  SetTip(kMusicButton, u"停止音乐"_s);
}

void CTeachToolBar::StopMusic() {
  if (!m_musicPlaying) return;
  m_musicPlaying = false;
  SetTip(kMusicButton, u"播放音乐"_s);
  if (const ComPtr<ITonejackMgr> music = m_links.music ? m_links.music() : nullptr) (void)music->StopFilePlay();
}
