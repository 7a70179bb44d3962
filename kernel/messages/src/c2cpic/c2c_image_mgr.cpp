/*
 * Turns the pictures of a message pack into PictureEntry lists and queues them with the peer's
 * PeerTasks, which does the actual transfer. Outgoing pictures are named by their content hash and
 * wait until the peer connects through OnLongCnnRequest. Incoming names are parsed, looked up on
 * disk, and only the files not found are requested. m_addressed, filled by SendImages, decides
 * whom an invisible user still deals with. OnStart registers the status sink that clears this
 * state, and OnStop unregisters it.
 */
#include "c2cpic/c2c_image_mgr.h"

#include "c2cpic/c2c_log.h"
#include "discuss/callback_objects.h"
#include "interfaces/msg_pack.h"
#include "kernel/extension_provider.h"
#include "kernel/messages/picture_names.h"
#include "port/answer_as.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/cs_cmd.h"
#include "shared/str_util.h"
#include "storage/file_util.h"

using namespace Qt::StringLiterals;

namespace c2cpic {

namespace {

const QString kImageFolder = u"UserDataImage:"_s;
const QString kCustomFaceFolder = u"UserDataCustomFace:"_s;

// The pack's picture elements, in order.
std::vector<ComPtr<IIMMsgImage>> PicturesOf(IIMMsgPack* pack) {
  LONG count = 0;
  (void)pack->GetElemCount(&count);
  std::vector<ComPtr<IIMMsgImage>> pictures;
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IIMMsgElement> element;
    ComPtr<IIMMsgImage> image;
    BYTE type = 0;
    if (SUCCEEDED(pack->GetElem(i, element.Put())) && element && SUCCEEDED(element->GetType(&type)) &&
        type == MSG_ELEM_IMAGE && SUCCEEDED(element.As(image)) && image)
      pictures.push_back(std::move(image));
  }
  return pictures;
}

QString PathOf(IIMMsgImage* image) {
  BStr path;
  return SUCCEEDED(image->GetPath(path.Put())) ? path.ToQString() : QString();
}

// The name both sides use for a picture file being sent; empty when it cannot be hashed.
QString SendName(const QString& path) {
  // A custom face keeps its own file name: what follows the last backslash, then the last slash,
  // so "UserDataCustomFace:x\y.gif" gives "y.gif". The file is not hashed.
  if (path.startsWith(kCustomFaceFolder)) return path.mid(path.lastIndexOf(u'\\') + 1).section(u'/', -1);
  CBuffer digest;
  DWORD size = 0;
  if (!Util::FileView::GetFileHash(path, digest, size)) return {};
  // The last four characters of the path supply the dot and a three-letter extension, such as
  // ".jpg".
  return StrUtil::HashToFileName(digest) + path.right(4);
}

}  // namespace

CC2CImageTransferMgr::CC2CImageTransferMgr()
    : m_environment(PlatformEnvironment()),
      m_statusSink(discuss::StatusEventCallback::Make(
          [this](LONG event, DWORD uin, IBaseData* record) { return OnOwnStatus(event, uin, record); })) {}

CC2CImageTransferMgr::~CC2CImageTransferMgr() {
  // The sink's lambda holds a bare this, and others may still hold the sink, so it is cut off
  // before the members go.
  static_cast<discuss::StatusEventCallback*>(m_statusSink.get())->Detach();
  m_peers.clear();
}

HRESULT CC2CImageTransferMgr::QueryInterface(REFIID riid, void** object) {
  if (riid == uuidof<IIMObject>()) return AnswerAs(static_cast<IIMComponent*>(this), object);
  return ComObject::QueryInterface(riid, object);
}

PeerTasks* CC2CImageTransferMgr::TasksFor(DWORD peer) {
  // Peer 0 is refused here, so m_peers gets no entry for it. Any other peer gets its PeerTasks on
  // first use, bound to the environment set at that moment.
  if (peer == 0) {
    Log(2, u"UIN ERROR"_s);
    return nullptr;
  }
  std::unique_ptr<PeerTasks>& tasks = m_peers[peer];
  if (!tasks) tasks = std::make_unique<PeerTasks>(peer, m_environment);
  return tasks.get();
}

HRESULT CC2CImageTransferMgr::SendImages(DWORD peer, IIMMsgPack* pack) {
  if (!pack) {
    Log(2, u"pMsgPack NULL"_s);
    return E_INVALIDARG;
  }
  // Recorded before the pack is examined, so a message without pictures also counts as addressing
  // the peer.
  m_addressed.insert(peer);
  std::vector<PictureEntry> entries;
  for (const ComPtr<IIMMsgImage>& image : PicturesOf(pack)) {
    PictureEntry entry;
    entry.localPath = PathOf(image.get());
    entry.transferName = SendName(entry.localPath);
    // One picture without a name gives up the whole pack: nothing is queued, yet the caller gets
    // S_OK.
    if (entry.transferName.isEmpty()) {
      Log(2, u"GetFileHash FAILED"_s);
      return S_OK;
    }
    (void)image->GetGuid(&entry.guid);
    entries.push_back(std::move(entry));
  }
  if (entries.empty()) return S_OK;
  PeerTasks* tasks = TasksFor(peer);
  if (!tasks || !tasks->AddSendTask(std::move(entries))) {
    Log(2, u"AddNewTask FAILED"_s);
    return E_FAIL;
  }
  return S_OK;
}

HRESULT CC2CImageTransferMgr::ReceiveImages(DWORD peer, IIMMsgPack* pack, DWORD, IBaseArray* guids, BOOL* allPictures,
                                            BOOL* refused) {
  if (!pack || !guids) {
    Log(2, u"invalid arg"_s);
    return E_INVALIDARG;
  }
  (void)guids->Clear();
  LONG count = 0;
  (void)pack->GetElemCount(&count);
  std::vector<PictureEntry> entries;
  for (const ComPtr<IIMMsgImage>& image : PicturesOf(pack)) {
    // The peer's name is trusted only as a content name: 32 hexadecimal digits and a picture
    // extension; the local file is named from those alone.
    PictureEntry entry;
    QString extension;
    if (!PictureName::ParseReceivedName(PathOf(image.get()), entry.digest, extension)) {
      Log(2, u"Decode16"_s);
      // A picture skipped here still counts as an element, so allPictures becomes FALSE.
      continue;
    }
    CBuffer digest(entry.digest.constData(), DWORD(entry.digest.size()));
    entry.transferName = StrUtil::HashToFileName(digest) + u'.' + extension;
    QString found;
    if (Util::FileView::FindFullNameInDirectory(entry.transferName, kImageFolder, found)) {
      (void)image->SetPath(reinterpret_cast<LPCWSTR>(found.utf16()));
      // The file is already on disk: the element only needs its path, and no transfer is queued.
      continue;
    }
    // The target is the folder searched above, so a later message with the same picture finds the
    // file once it has arrived. The element gets this path before the file exists.
    entry.localPath = kImageFolder + entry.transferName;
    (void)image->SetPath(reinterpret_cast<LPCWSTR>(entry.localPath.utf16()));
    (void)image->GetGuid(&entry.guid);
    entries.push_back(std::move(entry));
  }
  // TRUE only when every element is a picture that must be fetched. Three elements with two
  // pictures give FALSE, and so do two pictures of which one was found locally.
  if (allPictures) *allPictures = count > 0 && LONG(entries.size()) == count ? TRUE : FALSE;
  if (entries.empty()) return S_OK;
  // By now the elements have their local paths; refusing only means that no transfer is queued and
  // guids stays empty.
  if (m_environment->SelfStatus() == OnlineStatus::kInvisible && !m_addressed.contains(peer)) {
    Log(2, u"我隐身,且未对其发起过会话"_s);
    if (refused) *refused = TRUE;
    return S_OK;
  }
  if (refused) *refused = FALSE;
  // The ids are copied first because the entries are moved into the task. They reach guids only
  // after the task was accepted, so a failed call leaves that array empty.
  std::vector<GUID> ids;
  for (const PictureEntry& entry : entries) ids.push_back(entry.guid);
  PeerTasks* tasks = TasksFor(peer);
  if (!tasks) {
    Log(2, u"GetTaskMgr NULL"_s);
    return E_FAIL;
  }
  if (!tasks->AddReceiveTask(std::move(entries))) {
    Log(2, u"AddNewTask Failed"_s);
    return E_FAIL;
  }
  for (const GUID& id : ids) (void)guids->AddGuid(id);
  return S_OK;
}

HRESULT CC2CImageTransferMgr::OnLongCnnRequest(const GUID* app, DWORD session, DWORD initiator, IBaseData*) {
  if (!app || *app != kPictureApp) return S_FALSE;
  // An invisible user serves pictures only to peers written to since becoming invisible.
  if (m_environment->SelfStatus() == OnlineStatus::kInvisible && !m_addressed.contains(initiator)) return S_FALSE;
  // Accepting only sets up the connection; sending begins when the peer's list of names arrives on
  // it.
  PeerTasks* tasks = TasksFor(initiator);
  return tasks && tasks->AcceptConnection(session) ? S_OK : E_FAIL;
}

HRESULT CC2CImageTransferMgr::OnStart() {
  if (!CsCmd::RegisterExtension(uuidof<IContactIMStatusEvt>(), nullptr, m_statusSink.get())) {
    Log(2, u"reg ext failed!"_s);
    return E_FAIL;
  }
  return S_OK;
}

HRESULT CC2CImageTransferMgr::OnStop() {
  (void)CsCmd::UnregisterExtension(uuidof<IContactIMStatusEvt>(), m_statusSink.get());
  m_peers.clear();
  m_addressed.clear();
  return S_OK;
}

HRESULT CC2CImageTransferMgr::GetExtension(REFGUID pointId, REFGUID, IBaseData*, IUnknown** provider) {
  if (!provider) return E_POINTER;
  *provider = nullptr;
  return ProvideSelfAs<ILongCnnRequestHandler>(this, pointId, provider, E_NOINTERFACE);
}

HRESULT CC2CImageTransferMgr::OnOwnStatus(LONG event, DWORD uin, IBaseData* record) {
  if (event != 1 || uin != m_environment->SelfUin()) return S_OK;
  if (!record) {
    Log(2, u"pStatusInfo NULL"_s);
    return E_INVALIDARG;
  }
  WORD status = OnlineStatus::kOnline;
  // The word field is preferred and the byte field is the fallback. The starting value kOnline
  // leads to no clean-up below.
  if (FAILED(record->GetWord(u"@wStatus", &status))) {
    BYTE byte = 1;
    if (SUCCEEDED(record->GetByte(u"cStatus", &byte))) status = byte;
  }
  if (status == OnlineStatus::kOffline) {
    // The peers move to a local map that is destroyed at the end of this block. Closing their
    // connections therefore happens when m_peers is already empty, and a call coming back in meets
    // no half-destroyed entry.
    std::map<DWORD, std::unique_ptr<PeerTasks>> peers = std::move(m_peers);
    m_peers.clear();
    m_addressed.clear();
  } else if (status == OnlineStatus::kInvisible) {
    // Running transfers go on; only the permission gained by earlier messages ends, until the user
    // writes to a peer again.
    m_addressed.clear();
  }
  return S_OK;
}

}  // namespace c2cpic
