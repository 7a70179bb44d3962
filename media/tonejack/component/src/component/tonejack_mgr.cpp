/*
 * Passes the component's calls on to the functions of the one player in the process. Files enter
 * through AddMp3File and raw data through AddMp3Data; a start selects file or stream mode, and
 * either stop halts the player whichever mode it is in. A flag is set only after the player
 * accepted the start, and only its own stop clears it.
 */
#include "component/tonejack_mgr.h"

#include "component/portion_sender.h"
#include "port/answer_as.h"
#include "port/bstr.h"
#include "shared/base_data.h"
#include "tunebox/tunebox.h"

namespace {

enum PlayMode : int { kFileMode = 1, kStreamMode = 2 };
// A positive HRESULT passes SUCCEEDED, so callers must compare with 0 to notice a refusal.
constexpr HRESULT kRefused = 1;

void AddFiles(IBaseArray* files) {
  UINT count = 0;
  if (FAILED(files->GetCount(&count))) return;
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IBaseData> item;
    BStr path;
    // An item that cannot be fetched or has no path is skipped, and the items after it are still
    // added.
    if (FAILED(files->GetData(i, item.Put())) || !item || FAILED(item->GetStr(u"MP3_FilePath", path.Put()))) continue;
    (void)PlayListAdd(path.ToQString().toUtf8().constData());
  }
}

}  // namespace

CTonejackMgr::CTonejackMgr() = default;
CTonejackMgr::~CTonejackMgr() = default;

HRESULT CTonejackMgr::QueryInterface(REFIID riid, void** object) {
  if (riid == uuidof<IIMObject>()) return AnswerAs(static_cast<IIMComponent*>(this), object);
  return ComObject::QueryInterface(riid, object);
}

HRESULT CTonejackMgr::AddMp3Data(const BYTE* data, DWORD length) { return PlayAddMp3Data(data, length) ? 0 : 1; }

HRESULT CTonejackMgr::AddMp3File(IBaseArray* files, LONG playLocal, LONG keepPlayed) {
  (void)PlayInit(nullptr, &tonejack::SendMp3Portion);
  // A null array adds no files, but the sink and the settings are still applied, so the call also
  // serves to change settings alone.
  if (files) AddFiles(files);
  (void)PlayConfig(playLocal != 0, keepPlayed != 0);
  return 0;
}

HRESULT CTonejackMgr::StartFilePlay(HWND__* owner) {
  if (!PlayStart_mp3(owner, kFileMode)) return kRefused;
  m_filePlay = true;
  return 0;
}

HRESULT CTonejackMgr::StopFilePlay() {
  (void)PlayStop_mp3();
  m_filePlay = false;
  return 0;
}

BOOL CTonejackMgr::IsFilePlayStopped() { return m_filePlay.load() ? FALSE : TRUE; }

HRESULT CTonejackMgr::Start(LONG) {
  if (!PlayStart_mp3(nullptr, kStreamMode)) return kRefused;
  m_streamPlay = true;
  return 0;
}

HRESULT CTonejackMgr::Stop() {
  (void)PlayStop_mp3();
  m_streamPlay = false;
  return 0;
}

BOOL CTonejackMgr::IsStopped() { return m_streamPlay.load() ? FALSE : TRUE; }

HRESULT CTonejackMgr::OnStart() { return S_OK; }
HRESULT CTonejackMgr::OnStop() { return S_OK; }
HRESULT CTonejackMgr::GetExtension(REFGUID, REFGUID, IBaseData*, IUnknown** provider) {
  // The out pointer is cleared because S_OK is returned: null is how the caller learns that there
  // is no extension.
  if (provider) *provider = nullptr;
  return S_OK;
}
