// The teacher's music button: the chosen MP3 files become the player's play list, which it
// broadcasts to the room; a second click stops it. While it plays, the button shows a stop
// mark and its tip names the files.
#include <QFileInfo>

#include "interfaces/tonejack.h"
#include "lookkit/button_ex.h"
#include "lookkit/drawing.h"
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
  const auto chosen = port::ui::OpenFiles(GetSafeHwnd(), u"MP3 文件(*.mp3)|*.mp3||"_s, true);
  if (chosen.OwnerGone() || chosen->isEmpty()) return;
  const QStringList& files = *chosen;
  const ComPtr<IBaseArray> list = PlayList(files);
  if (!list) return;
  (void)music->AddMp3File(list.get(), kPlayLocal, kKeepPlayed);
  if (music->StartFilePlay(GetSafeHwnd()) != 0) return;
  m_musicPlaying = true;
  QStringList names;
  for (const QString& file : files) names << QFileInfo(file).fileName();
  ShowMusicState(u"停止音乐: "_s + names.join(u", "_s));
}

void CTeachToolBar::StopMusic() {
  if (!m_musicPlaying) return;
  m_musicPlaying = false;
  ShowMusicState(u"播放音乐"_s);
  if (const ComPtr<ITonejackMgr> music = m_links.music ? m_links.music() : nullptr) (void)music->StopFilePlay();
}

void CTeachToolBar::ShowMusicState(const QString& tip) {
  CButtonEx* button = Button(kMusicButton);
  if (!button) return;
  const QString name = m_musicPlaying ? u"musicstop"_s : u"music"_s;
  (void)button->SetBitmaps(lookkit::SkinPath(u"Chat\\Teach\\%1-n.bmp"_s.arg(name)),
                           lookkit::SkinPath(u"Chat\\Teach\\%1-h.bmp"_s.arg(name)),
                           lookkit::SkinPath(u"Chat\\Teach\\%1-d.bmp"_s.arg(name)));
  RECT rect{};
  button->GetWindowRect(&rect);
  ScreenToClient(&rect);
  button->MoveWindow(rect, FALSE);  // the bar's size, whatever the pictures' size
  button->SetToolTip(tip);
  button->Invalidate();
}
