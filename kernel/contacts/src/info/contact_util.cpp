/*
 * Answers questions about contacts that several managers share: who the user is, who is a buddy,
 * who is online, which Uins are strangers, where a head picture is found and whether a file really
 * is an image. The functions keep no state of the contacts themselves; they look up the service
 * they need on each call. A missing service mostly turns into a plain default, such as Uin 0, no
 * relation or offline, so callers have to know these values.
 */
#include "kernel/contacts/contact_util.h"

#include <QBuffer>
#include <QImageReader>
#include <QRegularExpression>

#include "interfaces/contact_info.h"
#include "interfaces/contact_relation.h"
#include "interfaces/contact_status.h"
#include "interfaces/im_center.h"
#include "interfaces/storage_file.h"
#include "kernel/contacts/file_stream.h"
#include "shared/base_data.h"
#include "shared/module_log.h"
#include "storage/config.h"
#include "storage/file_view.h"

using namespace Qt::StringLiterals;

namespace ContactUtil {

DWORD GetSelfUin(const ServiceSource& services) {
  const auto center = FindService<IIMCenter>(services);
  DWORD uin = 0;
  // 0 stands for an unknown own Uin, and GetCustomHeadUrl relies on it to leave the address empty.
  if (!center || FAILED(center->GetUin(&uin))) return 0;
  return uin;
}

DWORD GetRelationType(const ServiceSource& services, DWORD uin) {
  const auto relations = FindService<IIMContactRelationMgr>(services);
  DWORD type = RelationType::kNone;
  if (!relations || FAILED(relations->GetRelationType(uin, &type))) return RelationType::kNone;
  return type;
}

bool IsBuddy(const ServiceSource& services, DWORD uin) {
  return GetRelationType(services, uin) == RelationType::kBuddy;
}

HRESULT GetBuddyList(const ServiceSource& services, std::set<DWORD>& uins) {
  uins.clear();
  const auto relations = FindService<IIMContactRelationMgr>(services);
  if (!relations) return E_FAIL;
  ComPtr<IBaseArray> list;
  // Having no list is not an error: the set stays empty and the result is S_OK. E_FAIL is kept for
  // a missing relation service.
  if (FAILED(relations->GetContactsByRelation(RelationType::kBuddy, list.Put())) || !list) return S_OK;
  UINT count = 0;
  (void)list->GetCount(&count);
  for (UINT i = 0; i < count; ++i)
    if (DWORD uin = 0; SUCCEEDED(list->GetDword(i, &uin))) uins.insert(uin);
  return S_OK;
}

bool GetContactStatus(const ServiceSource& services, DWORD uin, WORD& status) {
  // True means that the Uin was usable, not that a status was obtained: without the service a
  // nonzero Uin gives true and kOffline.
  if (uin == 0) {
    status = OnlineStatus::kUnknown;
    return false;
  }
  status = OnlineStatus::kOffline;
  if (const auto statuses = FindService<IContactStatusMgr>(services)) (void)statuses->GetStatus(uin, &status);
  return true;
}

bool IsContactOnline(const ServiceSource& services, DWORD uin) {
  WORD status = OnlineStatus::kUnknown;
  return GetContactStatus(services, uin, status) && OnlineStatus::IsOnline(status);
}

HRESULT FilterNonBuddies(const ServiceSource& services, BOOL dropSelf, IBaseArray* uins, IBaseArray** out) {
  UINT count = 0;
  if (!uins || !out || FAILED(uins->GetCount(&count)) || count == 0) return E_INVALIDARG;
  // An array still held in *out is reported and released before the pointer is overwritten.
  if (*out) {
    ModuleLog::Write(u"-", __LINE__, u"--", 2, u"DORASSERT", u"out array not empty");
    (*out)->Release();
    *out = nullptr;
  }
  // The result is not checked: without the relation service the set is empty, and nobody is
  // dropped as a buddy.
  std::set<DWORD> buddies;
  (void)GetBuddyList(services, buddies);
  const DWORD self = dropSelf ? GetSelfUin(services) : 0;
  // The set removes duplicates and sorts. For 30, 10, 20, 30 with 10 a buddy, the result is 20,
  // 30.
  std::set<DWORD> kept;
  for (UINT i = 0; i < count; ++i) {
    DWORD uin = 0;
    if (FAILED(uins->GetDword(i, &uin))) {
      ModuleLog::Write(u"-", __LINE__, u"--", 2, u"DORASSERT", u"bad uin at %u", i);
      continue;
    }
    if (buddies.count(uin) || (dropSelf && uin == self)) continue;
    kept.insert(uin);
  }
  // Success therefore means at least one Uin in the array; callers need not handle an empty one.
  if (kept.empty()) return E_NOTFOUND;
  ComPtr<IBaseArray> result;
  if (!BaseData::CreateArray(result.Put()) || !result) return E_OUTOFMEMORY;
  for (DWORD uin : kept) (void)result->AddDword(uin);
  *out = result.Detach();
  return S_OK;
}

bool IsCFA(const ServiceSource& services, DWORD uin) {
  const auto info = FindService<IContactInfoCore>(services);
  ComPtr<IBaseData> record;
  DWORD flags = 0;
  if (!info || FAILED(info->GetContactInfo(uin, 1, record.Put())) || !record ||
      FAILED(record->GetDword(u"dwFlags", &flags)))
    return false;
  // The low four bits are compared as one number, not tested as single flags: 0x21 gives 1 and
  // matches, 0x13 gives 3 and does not. A contact without a record or without flags has already
  // counted as no.
  return (flags & 0xF) == 1;
}

}  // namespace ContactUtil

namespace Util::Web {

void GetCustomHeadUrl(const ServiceSource& services, QString& url, int, DWORD uin) {
  url.clear();
  if (ContactUtil::GetSelfUin(services) == 0) return;
  // The configured text is a printf pattern with one number conversion; only that conversion
  // is replaced, so that no other part of the text is read as a format.
  static const QRegularExpression conversion(u"%l?[du]"_s);
  QString pattern = DOR::LoadStringW(u"GetCustomHeadUrl"_s);
  const QRegularExpressionMatch match = conversion.match(pattern);
  // A pattern with no place for the number gives an empty address, the same as an unknown own Uin.
  if (!match.hasMatch()) return;
  // Replaces the first conversion alone: "a/%lu" with Uin 12345 becomes "a/12345".
  url = pattern.replace(match.capturedStart(), match.capturedLength(), QString::number(uin));
}

}  // namespace Util::Web

bool IsLoadableImageFile(const QString& path) {
  CFileStream stream(path, FileOpen::Read);
  const LONG size = stream.Size();
  // An empty file is turned away here, as is one that did not open, before a buffer of that size
  // is made.
  if (!stream.IsOpen() || size <= 0) return false;
  QByteArray bytes(size, Qt::Uninitialized);
  if (stream.ReadAll(bytes.data()) != std::size_t(size)) return false;
  QBuffer device(&bytes);
  if (!device.open(QIODevice::ReadOnly)) return false;
  QImageReader reader(&device);
  // The picture is decoded in full, not judged by its extension, so a file with an image's name
  // but other content is refused.
  return !reader.read().isNull();
}
