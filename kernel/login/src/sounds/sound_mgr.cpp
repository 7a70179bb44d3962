/*
 * Keeps the sound settings in the registry and plays the file set for an event. The settings calls
 * go through SoundKey, which opens the key or creates it with defaults. Play stops what is
 * running, then looks the file up by event name. The media device handle stays open between calls,
 * until StopAll or the destructor closes it.
 */
#include "sounds/sound_mgr.h"

#include <QDir>

#include "interfaces/storage_registry.h"
#include "port/module.h"
#include "port/sound_player.h"

using namespace Qt::StringLiterals;

namespace kernel {

namespace {

constexpr char16_t kDomain[] = u"Homedeck_Setting";
constexpr char16_t kKey[] = u"Sound";
constexpr char16_t kEnableSound[] = u"EnableSound";

}  // namespace

QString InstallationFolder() {
  QDir folder(port::ProgramFolder());
  if (!folder.cdUp()) return QString();
  const QString path = folder.absolutePath();
  // A root folder's path already ends in a slash, so one is added only where it is missing.
  return path.endsWith(u'/') ? path : path + u'/';
}

CSoundMgr::~CSoundMgr() { port::CloseMedia(m_mciDevice); }

HRESULT CSoundMgr::GetClassInfo(ITypeInfo** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}

ComPtr<IIMRegistryKey> CSoundMgr::SoundKey() const {
  const auto registry = FindService<IIMRegistry>(m_services);
  ComPtr<IIMRegistryKey> domain;
  if (!registry ||
      FAILED(registry->RegisterDomain(BStr(kDomain).get(), REG_FILE_TYPE_DB, REG_SCOPE_ALLUSER, domain.Put())) ||
      !domain)
    return {};
  ComPtr<IIMRegistryKey> key;
  // An existing key is returned as it is; the defaults are written only on creation, so changed
  // settings are kept.
  if (SUCCEEDED(domain->OpenKey(BStr(kKey).get(), key.Put())) && key) return key;
  if (FAILED(domain->CreateKey(BStr(kKey).get(), key.Put())) || !key) return {};
  const QString soundFolder = InstallationFolder() + u"Skin/"_s + u"Sound/"_s;
  (void)key->SetString(BStr(u"Online").get(), BStr(soundFolder + u"online.wav"_s).get());
  (void)key->SetString(BStr(u"MsgCome").get(), BStr(soundFolder + u"msg.wav"_s).get());
  (void)key->SetBool(BStr(kEnableSound).get(), 1);
  return key;
}

HRESULT CSoundMgr::GetEnableSound(BOOL* enabled) {
  if (!enabled) return E_POINTER;
  BOOL value = 0;
  // When the value cannot be read, the caller's variable stays untouched although S_OK is
  // returned.
  if (const auto key = SoundKey(); key && SUCCEEDED(key->GetBool(BStr(kEnableSound).get(), &value))) *enabled = value;
  return S_OK;
}

HRESULT CSoundMgr::SetEnableSound(BOOL enabled) {
  if (const auto key = SoundKey()) (void)key->SetBool(BStr(kEnableSound).get(), enabled);
  return S_OK;
}

HRESULT CSoundMgr::GetSoundFile(BSTR event, BSTR* file) {
  if (!file) return E_POINTER;
  if (!event) return S_OK;
  BStr value;
  // Detach hands the string over to the caller, who has to free it.
  if (const auto key = SoundKey(); key && SUCCEEDED(key->GetString(event, value.Put()))) *file = value.Detach();
  return S_OK;
}

HRESULT CSoundMgr::SetSoundFile(BSTR event, BSTR file) {
  if (!event) return S_OK;
  if (const auto key = SoundKey()) (void)key->SetString(event, file);
  return S_OK;
}

void CSoundMgr::StopAll() {
  port::StopSoundFile();
  // The member becomes 0 in the same step, so the old handle is not closed a second time.
  port::CloseMedia(std::exchange(m_mciDevice, 0));
}

HRESULT CSoundMgr::Play(BSTR event, BOOL loop, BOOL stop, BOOL useMci) {
  StopAll();
  if (stop && !useMci) return S_OK;
  BStr file;
  (void)GetSoundFile(event, file.Put());
  // An event without a file fails here, after the earlier sound has already been stopped.
  if (file.Length() == 0) return E_FAIL;
  // Failures to play are not reported: a file that cannot be decoded plays nothing.
  if (useMci) {
    m_mciDevice = port::OpenMediaFile(file.ToQString());
    (void)port::PlayMedia(m_mciDevice);
  } else {
    (void)port::PlaySoundFile(file.ToQString(), loop != 0);
  }
  return S_OK;
}

}  // namespace kernel
