/*
 * Keeps the emoticon records in two store files: the system one is only read, the custom one is
 * written back after an add or a delete and on stop. OnStart sets both paths and loads the stores,
 * so it has to run before faces are added or looked up. Adding checks the file, its type, its
 * content hash and the shortcut, then writes the picture files and last the record; deleting
 * removes files and record. Both then save the store and announce the change to the registered
 * listeners, among them an open picker. The class also owns the picker and an add dialog.
 */
#include "facestore/custom_face_mgr.h"

#include <QFile>
#include <QFileInfo>

#include "common/image_util.h"
#include "facedialogs/add_face_dlg.h"
#include "facedialogs/custom_face_dlg.h"
#include "facestore/face_list.h"
#include "facestore/face_pictures.h"
#include "facestore/store_file.h"
#include "interfaces/extension.h"
#include "interfaces/storage_file.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/cs_cmd.h"
#include "shared/module_log.h"
#include "shared/str_util.h"
#include "storage/file_util.h"
#include "storage/file_view.h"

using namespace Qt::StringLiterals;
using facestore::kCustomFaceFolder;

namespace {

// The limit itself is refused: a file of 999,999 bytes passes, one of 1,000,000 does not.
constexpr qint64 kMaxPictureBytes = 1000000;

QString CustomFolder() { return QString::fromUtf16(kCustomFaceFolder); }

// Tells every listener of the store's event.
void AnnounceChange() {
  ComPtr<IIMExtensionPoint> point;
  ComPtr<IBaseArray> agents;
  if (!CsCmd::GetExtensionPoint(uuidof<ICustomFaceEvent>(), point.Put()) || !point ||
      FAILED(point->GetAgents(nullptr, agents.Put())) || !agents)
    return;
  UINT count = 0;
  (void)agents->GetCount(&count);
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IIMExtensionAgent> agent;
    ComPtr<ICustomFaceEvent> sink;
    // A listener that cannot be reached is passed over, and the remaining ones are still told.
    if (SUCCEEDED(agents->GetUnknown(i, uuidof<IIMExtensionAgent>(), agent.PutVoid())) && agent &&
        SUCCEEDED(agent->GetProvider(sink.Put())) && sink)
      (void)sink->OnCustomFaceChanged();
  }
}

// The type is taken from the opened file and not from its name. A file that cannot be opened
// counts as unknown, which AddPicture answers with kAddFaceNoPicture.
DWORD PictureType(const QString& plainPath) {
  QFile file(plainPath);
  if (!file.open(QIODevice::ReadOnly)) return ImageUtil::IMAGE_TYPE_UNKNOWN;
  return ImageUtil::GetPictureType(&file);
}

// The stored extension (without its point) of a picture of the type; empty for other types.
QString ExtensionFor(DWORD type, const QString& path) {
  switch (type) {
    case ImageUtil::IMAGE_TYPE_GIF:
      return u"gif"_s;
    case ImageUtil::IMAGE_TYPE_PNG:
      return u"png"_s;
    case ImageUtil::IMAGE_TYPE_ICO:
      return u"ico"_s;
    case ImageUtil::IMAGE_TYPE_JPG: {
      // A JPEG keeps whichever of its two usual extensions it has, so "photo.JPEG" gives "jpeg";
      // one named "photo.png" gives "jpg".
      const QString own = QFileInfo(path).suffix().toLower();
      return own == u"jpg"_s || own == u"jpeg"_s ? own : u"jpg"_s;
    }
    default:
      return {};
  }
}

}  // namespace

CCustomFaceMgr::CCustomFaceMgr() = default;

CCustomFaceMgr::~CCustomFaceMgr() {
  (void)CloseFacePicker();
  if (m_addDialog && m_addDialog->GetSafeHwnd()) (void)m_addDialog->DestroyWindow();
}

HRESULT CCustomFaceMgr::OnStart() {
  m_customPath = CustomFolder() + u"emotion.db"_s;
  m_systemPath = u"platformmisc:emotionex.db"_s;
  LoadSystemStore();
  LoadCustomStore();
  return S_OK;
}

HRESULT CCustomFaceMgr::OnStop() {
  // The dialogs go while the windows can still be destroyed.
  (void)CloseFacePicker();
  if (m_addDialog && m_addDialog->GetSafeHwnd()) (void)m_addDialog->DestroyWindow();
  // The custom store is null if even an empty one could not be created, and then there is nothing
  // to write.
  if (m_customStore) (void)facestore::WriteStoreFile(m_customStore.get(), m_customPath);
  return S_OK;
}

void CCustomFaceMgr::LoadSystemStore() {
  m_systemStore = facestore::ReadStoreFile(m_systemPath);
  m_systemList.reset();
  // An empty record stands in for a file that cannot be read. m_systemList may then stay null,
  // which GetSysFaces reports as a failure.
  if (!m_systemStore && !BaseData::CreateData(m_systemStore.Put())) return;
  (void)m_systemStore->GetArray(u"arraySysFace", m_systemList.Put());
}

void CCustomFaceMgr::LoadCustomStore() {
  m_customList.reset();
  const bool exists = StorageBase::File::IsFileExist(m_customPath);
  // A missing file, as on a first start, and a file without a usable list both end in a new empty
  // store; only the second is set aside and logged.
  m_customStore = exists ? facestore::ReadStoreFile(m_customPath) : ComPtr<IBaseData>();
  if (m_customStore && SUCCEEDED(m_customStore->GetArray(u"arrayCustomFace", m_customList.Put())) && m_customList)
    return;
  // An unreadable file is kept aside before the empty store takes its place.
  if (exists) {
    ModuleLog::Write(u"-", __LINE__, u"--", 2, u"CCustomFaceMgr", u"unreadable face store %s set aside",
                     reinterpret_cast<const char16_t*>(m_customPath.utf16()));
    facestore::SetStoreFileAside(m_customPath);
  }
  // Whatever was partly loaded is dropped, so that the new store and its list belong together.
  m_customStore.reset();
  m_customList.reset();
  if (!BaseData::CreateData(m_customStore.Put()) ||
      FAILED(m_customStore->CreateArray(u"arrayCustomFace", m_customList.Put())) || !m_customList) {
    m_customList.reset();
    return;
  }
  (void)facestore::WriteStoreFile(m_customStore.get(), m_customPath);
}

// --- The dialogs ------------------------------------------------------------------------------

HRESULT CCustomFaceMgr::ShowFacePicker(LONG left, LONG top, LONG right, LONG bottom, void* requester) {
  (void)CloseFacePicker();
  // Each call builds a new picker after the earlier one is closed. The requester is cast without a
  // check, so it has to be a CWnd pointer or null.
  m_picker = std::make_unique<CCustomFaceDlg>();
  m_picker->Open(static_cast<CWnd*>(requester), RECT{left, top, right, bottom});
  return S_OK;
}

HRESULT CCustomFaceMgr::ShowAddFaceDialog(BSTR path) {
  // If the dialog is already open it is only raised, and the new path is not applied.
  if (m_addDialog && m_addDialog->GetSafeHwnd()) {
    m_addDialog->Raise();
    return S_OK;
  }
  m_addDialog = std::make_unique<CAddFaceDlg>();
  // The preset must be set before Open, which reads it while creating the window.
  m_addDialog->SetPresetPicture(ToQString(path));
  m_addDialog->Open();
  return S_OK;
}

HRESULT CCustomFaceMgr::CloseFacePicker() {
  if (m_picker) m_picker->Close();
  m_picker.reset();
  return S_OK;
}

// --- Adding and deleting ----------------------------------------------------------------------

HRESULT CCustomFaceMgr::AddCustomFace(BSTR* faceId, LONG* reserved, BSTR path, BSTR shortcut, BSTR name, DWORD flags) {
  QString file = ToQString(path);
  if (file.isEmpty()) return kAddFaceMissing;
  // A plain path such as C:\a.png becomes OSRoot:C:\a.png, the form the storage calls below work
  // with.
  if (!StorageBase::FileView::IsFileViewFile(file)) file = u"OSRoot:"_s + file;
  return AddPicture(faceId, reserved, file, ToQString(shortcut), ToQString(name), flags);
}

// The refusals come before anything is written to the custom folder, and the record is added last,
// so a failed thumbnail leaves no record behind.
HRESULT CCustomFaceMgr::AddPicture(BSTR* faceId, LONG* reserved, const QString& path, const QString& shortcut,
                                   const QString& name, DWORD flags) {
  if (!StorageBase::File::IsFileExist(path)) return kAddFaceMissing;
  tagFileStatus status;
  if (!StorageBase::File::GetStatus(path, &status)) return E_FAIL;
  if (status.nFileSize64 >= kMaxPictureBytes) return kAddFaceTooLarge;
  const QString plain = StorageBase::File::ConvertToPureFile(path);
  const DWORD type = PictureType(plain);
  if (type == ImageUtil::IMAGE_TYPE_UNKNOWN) return kAddFaceNoPicture;
  // A bitmap is stored as JPEG: the temporary file goes through this method once more, with all
  // checks, and the id is the hash of the JPEG, not of the bitmap. The temporary file is removed
  // whatever the result.
  if (type == ImageUtil::IMAGE_TYPE_BMP) {
    const QString jpeg = facestore::BmpToTemporaryJpeg(plain);
    if (jpeg.isEmpty()) return E_FAIL;
    const HRESULT result = AddPicture(faceId, reserved, u"OSRoot:"_s + jpeg, shortcut, name, flags);
    QFile::remove(jpeg);
    return result;
  }
  CBuffer digest;
  DWORD size = 0;
  if (!Util::FileView::GetFileHash(path, digest, size)) return E_FAIL;
  // The id comes from the content, so the same picture under two file names gets the same id.
  const QString id = StrUtil::HashToFileName(digest);
  if (id.isEmpty()) return E_FAIL;
  // The id is handed out before the checks below, so the caller learns it even when the answer is
  // kAddFaceExists.
  if (faceId) *faceId = ToBstr(id);
  if (reserved) *reserved = 0;
  // The look-up covers both lists, so a system face with the same id is refused too.
  if ((flags & kAddFaceRefuseSame) && SUCCEEDED(FindFaceById(BStr(id).get(), nullptr, nullptr))) return kAddFaceExists;
  const auto owner = facestore::FindShortcut(m_customList.get(), m_systemList.get(), shortcut);
  // With this flag the caller learns which kind of face holds the shortcut; without it both cases
  // give the same answer.
  if (owner && (flags & kAddFaceTellShortcutOwner))
    return owner->system ? kAddFaceShortcutOfSystemFace : kAddFaceShortcutOfCustomFace;
  if (owner) return kAddFaceShortcutTaken;
  const QString extension = ExtensionFor(type, plain);
  if (extension.isEmpty()) return E_FAIL;
  // For the id "ab12" and a GIF the folder gets "ab12fix.bmp", which the picker's grid shows, and
  // "ab12.gif", the full picture.
  if (!facestore::MakeThumbnail(plain, CustomFolder() + id + u"fix.bmp"_s)) return E_FAIL;
  (void)StorageBase::File::CopyFileW(path, CustomFolder() + id + u"."_s + extension, 0);
  return AddRecord(id, extension, shortcut, name);
}

HRESULT CCustomFaceMgr::AddRecord(const QString& id, const QString& extension, const QString& shortcut,
                                  const QString& name) {
  ComPtr<IBaseData> record;
  if (!BaseData::CreateData(record.Put())) return E_FAIL;
  (void)record->SetStr(u"strFaceId", BaseData::Wide(id));
  (void)record->SetStr(u"strShortCut", BaseData::Wide(shortcut));
  (void)record->SetInt(u"nFaceType", kFaceTypeCustom);
  (void)record->SetStr(u"strFaceName", BaseData::Wide(name));
  (void)record->SetStr(u"strExtendName", BaseData::Wide(u"."_s + extension));
  ComPtr<IBaseArray> list;
  if (!m_customStore || FAILED(m_customStore->GetArray(u"arrayCustomFace", list.Put())) || !list ||
      FAILED(list->AddData(record.get())))
    return E_FAIL;
  // The list is fetched from the store anew and kept, so that later look-ups see the list the
  // record was added to.
  m_customList = list;
  CountBy(+1);
  SaveAndAnnounce();
  return S_OK;
}

// A store without a count starts at 1 for an addition and at 0 for a deletion. Callers make sure
// that m_customStore is set.
void CCustomFaceMgr::CountBy(int step) {
  DWORD count = 0;
  if (FAILED(m_customStore->GetDword(u"dwCountFace", &count))) {
    (void)m_customStore->SetDword(u"dwCountFace", step > 0 ? 1 : 0);
    return;
  }
  (void)m_customStore->SetDword(u"dwCountFace", count + DWORD(step));
}

// The listeners run inside this call, after the file is written; an open picker has read its faces
// again by the time it returns.
void CCustomFaceMgr::SaveAndAnnounce() {
  (void)facestore::WriteStoreFile(m_customStore.get(), m_customPath);
  AnnounceChange();
}

HRESULT CCustomFaceMgr::DeleteCustomFace(BSTR faceId) {
  const QString id = ToQString(faceId);
  LONG index = -1;
  // The index is needed to remove the entry, and the record supplies the extension for the
  // picture's file name.
  const ComPtr<IBaseData> face = facestore::FindFace(m_customList.get(), id, &index);
  if (!face) return E_FAIL;
  INT type = 0;
  if (SUCCEEDED(face->GetInt(u"nFaceType", &type)) && type == kFaceTypeSystem) return kDeleteFaceSystem;
  (void)StorageBase::File::DeleteFileW(CustomFolder() + id + facestore::FaceText(face.get(), u"strExtendName"));
  (void)StorageBase::File::DeleteFileW(CustomFolder() + id + u"fix.bmp"_s);
  (void)m_customList->RemoveAt(UINT(index));
  CountBy(-1);
  SaveAndAnnounce();
  return S_OK;
}

// --- Look-ups ---------------------------------------------------------------------------------

HRESULT CCustomFaceMgr::GetCustomFaceCount(DWORD* count) {
  // This is the counter kept in the store, not the length of the list. The result is S_OK even if
  // nothing was written to count, so the caller should set it beforehand.
  if (count && m_customStore) (void)m_customStore->GetDword(u"dwCountFace", count);
  return S_OK;
}

// The caller gets a newly made array and owns its reference, so entries it adds or removes there
// do not touch the store's list.
HRESULT CCustomFaceMgr::GetCustomFaces(IBaseArray** faces) {
  if (!faces) return E_POINTER;
  ComPtr<IBaseArray> list;
  if (!m_customList || !BaseData::CreateArray(list.Put())) return E_FAIL;
  facestore::AppendFaces(m_customList.get(), list.get());
  *faces = list.Detach();
  return S_OK;
}

HRESULT CCustomFaceMgr::GetAllFaces(IBaseArray** faces) {
  if (!faces) return E_POINTER;
  ComPtr<IBaseArray> list;
  if (!m_customList || !BaseData::CreateArray(list.Put())) return E_FAIL;
  // Custom faces come first here, while FindFaceById searches the system faces first.
  facestore::AppendFaces(m_customList.get(), list.get());
  facestore::AppendFaces(m_systemList.get(), list.get());
  *faces = list.Detach();
  return S_OK;
}

// The index counts within the list the face was found in, and the result does not tell which one
// that was. Both out pointers may be null, as when AddPicture only asks whether an id exists.
HRESULT CCustomFaceMgr::FindFaceById(BSTR faceId, LONG* index, IBaseData** face) {
  const QString id = ToQString(faceId);
  if (id.isEmpty() || !m_customList) return E_FAIL;
  ComPtr<IBaseData> found = facestore::FindFace(m_systemList.get(), id, index);
  if (!found) found = facestore::FindFace(m_customList.get(), id, index);
  if (!found) return E_FAIL;
  if (face) *face = found.Detach();
  return S_OK;
}

HRESULT CCustomFaceMgr::MatchShortcutSuffix(BSTR text, BSTR* path, LONG* length, LONG* sysIndex) {
  if (sysIndex) *sysIndex = -1;
  const QString typed = ToQString(text);
  if (!m_customList) return E_FAIL;
  // Endings are tried from the longest to the shortest. With the shortcuts "smile" and "/smile",
  // the text "hi/smile" fails at 8 and 7 characters and matches "/smile" at 6, before "smile" is
  // tried. An empty text matches nothing.
  for (qsizetype k = typed.size(); k >= 1; --k) {
    const auto found = facestore::FindShortcut(m_customList.get(), m_systemList.get(), typed.right(k));
    if (!found) continue;
    if (length) *length = LONG(k);
    if (path) *path = ToBstr(found->path);
    if (sysIndex) *sysIndex = found->sysIndex;
    return S_OK;
  }
  return E_FAIL;
}

HRESULT CCustomFaceMgr::GetSysFaceCount(DWORD* count) {
  if (count && m_systemStore) (void)m_systemStore->GetDword(u"dwSysFaceCount", count);
  return S_OK;
}

HRESULT CCustomFaceMgr::GetSysFaces(IBaseArray** faces) {
  if (!faces) return E_POINTER;
  // Unlike GetCustomFaces, this hands out the store's own list: the temporary pointer takes one
  // more reference and Detach passes it to the caller, so changes made there change the store.
  if (!m_systemList) return E_FAIL;
  *faces = ComPtr<IBaseArray>(m_systemList).Detach();
  return S_OK;
}
