// The message helpers every message user shares: fonts, message times, creating, cloning
// and flattening packs, and writing messages into the history.
#include "kernel/messages/msg_util.h"

#include <algorithm>

#include "common/platform_core.h"
#include "common/time_util.h"
#include "face_name.h"
#include "interfaces/msg_pack.h"
#include "interfaces/msg_storage.h"
#include "peer_lookups.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "shared/str_util.h"

using namespace Qt::StringLiterals;

namespace {

// GetExtra fails on text without an extra record, so the kind is compared only after it has been
// filled in.
bool IsLink(IIMMsgText* text) {
  GUID kind;
  ComPtr<IBaseData> record;
  return SUCCEEDED(text->GetExtra(&kind, record.Put())) && kind == kLinkAttribute;
}

// Adds a copy of the element, part by part through its own form.
void CopyElement(IIMMsgPack* target, BYTE type, IIMMsgElement* element) {
  ComPtr<IBuffer> form;
  ComPtr<IIMMsgElement> copy;
  // Encoding comes before AddElem, so an element that does not encode leaves the target as it was.
  if (!BaseData::CreateBuffer(form.Put()) || FAILED(element->Encode(form.get()))) return;
  if (FAILED(target->AddElem(type, copy.Put())) || !copy) return;
  DWORD size = 0;
  // When the form is empty there is nothing to decode, and the new element stays as AddElem made
  // it.
  if (SUCCEEDED(form->GetSize(&size)) && size > 0) (void)copy->Decode(form.get());
}

}  // namespace

namespace MsgUtil {

// Writes the font as named fields that DataToFont reads back. Rich edit heights are in twips, 20
// to the point, so a yHeight of 200 is stored as cSize 10. Of the effects only the low eight bits
// are kept, which include bold, italic and underline. The caller's pointer is set on success only
// and then owns the reference.
BOOL FontToData(const CHARFORMATW& font, IBaseData** data) {
  if (!data) return 0;
  ComPtr<IBaseData> out;
  if (!BaseData::CreateData(out.Put())) return 0;
  (void)out->SetDword(u"dwColor", font.crTextColor);
  (void)out->SetByte(u"cSize", BYTE(font.yHeight / 20));
  (void)out->SetByte(u"cEffect", BYTE(font.dwEffects & 0xFF));
  (void)out->SetByte(u"cCharSet", font.bCharSet);
  (void)out->SetByte(u"cPitchAndFamily", font.bPitchAndFamily);
  (void)out->SetStr(u"strFontName", BaseData::Wide(ReadFaceName(font.szFaceName)));
  *data = out.Detach();
  return 1;
}

// Takes over the fields that are present and sets the mask bit for each, so the mask tells the
// caller which members to apply. A missing field leaves its member of the font untouched. An empty
// record still returns 1, with a mask of 0.
BOOL DataToFont(IBaseData* data, CHARFORMATW& font) {
  if (!data) return 0;
  font.dwMask = 0;
  DWORD color = 0;
  BYTE value = 0;
  if (SUCCEEDED(data->GetDword(u"dwColor", &color))) {
    font.crTextColor = color;
    font.dwMask |= CFM_COLOR;
  }
  if (SUCCEEDED(data->GetByte(u"cSize", &value))) {
    // Points back to twips: cSize 10 gives a yHeight of 200.
    font.yHeight = LONG(value) * 20;
    font.dwMask |= CFM_SIZE;
  }
  if (SUCCEEDED(data->GetByte(u"cEffect", &value))) {
    font.dwEffects = value;
    font.dwMask |= CFM_BOLD_ITALIC_UNDERLINE;
  }
  if (SUCCEEDED(data->GetByte(u"cCharSet", &value))) {
    font.bCharSet = value;
    font.dwMask |= CFM_CHARSET;
  }
  // The pitch and family are taken over without a mask bit of their own.
  if (SUCCEEDED(data->GetByte(u"cPitchAndFamily", &value))) font.bPitchAndFamily = value;
  QString name;
  // An empty name counts as no name, so the face already in the font stays.
  if (BaseData::GetStr(data, u"strFontName", name) && !name.isEmpty()) {
    WriteFaceName(font.szFaceName, name);
    font.dwMask |= CFM_FACE;
  }
  return 1;
}

// Stamps the pack with a time, where 0 stands for the current server time. The header is changed
// in a copy and then set again, so the record that GetFont handed out is not altered in place. The
// field holds the low 32 bits of the time.
void SetMsgTime(IIMMsgPack* pack, INT64 time) {
  if (!pack) return;
  if (time == 0) time = TimeUtil::GetServerTime();
  ComPtr<IBaseData> header;
  ComPtr<IBaseData> copy;
  if (FAILED(pack->GetFont(header.Put())) || !header || !BaseData::CreateData(copy.Put())) return;
  (void)header->CopyTo(copy.get());
  (void)copy->SetDword(u"dwTime", DWORD(time & 0xFFFFFFFF));
  (void)pack->SetFont(copy.get());
}

// A stored time of 0 is treated like a missing one and gives the current server time, so two calls
// on an unstamped pack can return different values.
INT64 GetMsgTime(IIMMsgPack* pack) {
  ComPtr<IBaseData> header;
  DWORD time = 0;
  if (pack && SUCCEEDED(pack->GetFont(header.Put())) && header && SUCCEEDED(header->GetDword(u"dwTime", &time)) &&
      time != 0)
    return INT64(time);
  return TimeUtil::GetServerTime();
}

// Returns 0 when the pack has no number, which a caller cannot tell from a stored 0.
DWORD GetMsgRandom(IIMMsgPack* pack) {
  ComPtr<IBaseData> header;
  DWORD random = 0;
  if (!pack || FAILED(pack->GetFont(header.Put())) || !header || FAILED(header->GetDword(u"dwRandom", &random)))
    return 0;
  return random;
}

// Old means stamped before the server sync time; a message of that very second is not old. A pack
// without a time is judged by the current server time, through GetMsgTime.
bool IsOldMsg(IIMMsgPack* pack) {
  if (!pack) return false;
  return DWORD(GetMsgTime(pack) & 0xFFFFFFFF) < TimeUtil::GetServerSyncTime();
}

// Overwrites the caller's pointer without releasing it, so it must not hold a reference on entry.
// Success also requires that the core really handed out an object.
bool CreateMsgPack(IIMMsgPack** pack) {
  if (!pack) return false;
  *pack = nullptr;
  ComPtr<IIMPlatformCore> core;
  return PlatformCore::GetCore(core.Put()) && core && SUCCEEDED(core->CreateObject(pack)) && *pack;
}

// Builds a new pack in which neighbouring text parts are joined before SplitTextLinks looks for
// links, so a link spread over two parts is seen as one run. Parts "a", "b", an image and "c"
// become the run "ab", a copy of the image and the run "c". The target must hold null or a
// reference the caller owns, because that reference is released here.
void CloneMsgPack(IIMMsgPack* source, IIMMsgPack** target, DWORD flags) {
  if (!source || !target) return;
  const ComPtr<IIMMsgPack> from(source);  // the target may hold the only reference
  // The old target is given up before the new pack exists, so a failed creation leaves the caller
  // with null.
  if (*target) (*target)->Release();
  *target = nullptr;
  ComPtr<IIMMsgPack> copy;
  ComPtr<IBaseData> header;
  if (!CreateMsgPack(copy.Put())) return;
  if (SUCCEEDED(from->GetFont(header.Put())) && header) (void)copy->SetFont(header.get());
  QString text;
  LONG count = 0;
  (void)from->GetElemCount(&count);
  for (LONG i = 0; i < count; ++i) {
    BYTE type = 0;
    // An element whose type cannot be read is dropped without ending the current run of text.
    if (FAILED(from->GetElemType(i, &type))) continue;
    ComPtr<IIMMsgText> part;
    if (type == MSG_ELEM_TEXT && SUCCEEDED(from->GetElem(i, part.Put())) && part) {
      GUID kind;
      ComPtr<IBaseData> record;
      const bool plain = FAILED(part->GetExtra(&kind, record.Put()));
      // Text without an extra record joins the run, and so does a link unless kKeepLinksWhole is
      // set. Text with another kind of record is copied as an element, since joining it would lose
      // the record.
      if (plain || (IsLink(part.get()) && !(flags & kKeepLinksWhole))) {
        BStr value;
        if (SUCCEEDED(part->GetText(value.Put()))) text += value.ToQString();
        continue;
      }
    }
    // The text gathered so far must go in before the element that ended it, or the parts would
    // change their order.
    SplitTextLinks(copy.get(), text, flags);
    text.clear();
    ComPtr<IIMMsgElement> element;
    if (SUCCEEDED(from->GetElem(i, element.Put())) && element) CopyElement(copy.get(), type, element.get());
  }
  // Text after the last copied element is still waiting in the run and is added here.
  SplitTextLinks(copy.get(), text, flags);
  *target = copy.Detach();
}

// Flattens the pack to one line of text: "hi", a system face with index 14 and an image give
// "hi[14][img]". Elements of other types add nothing. The result is built aside and assigned at
// the end, so an element that cannot be read leaves the text empty, not cut short.
void MsgPackToText(QString& text, IIMMsgPack* pack) {
  text.clear();
  if (!pack) return;
  LONG count = 0;
  (void)pack->GetElemCount(&count);
  QString out;
  for (LONG i = 0; i < count; ++i) {
    BYTE type = 0;
    if (FAILED(pack->GetElemType(i, &type))) return;
    if (type == MSG_ELEM_TEXT) {
      ComPtr<IIMMsgText> part;
      BStr value;
      if (FAILED(pack->GetElem(i, part.Put())) || !part || FAILED(part->GetText(value.Put()))) return;
      out += value.ToQString();
    } else if (type == MSG_ELEM_SYSFACE) {
      ComPtr<IIMMsgSysFace> face;
      BYTE index = 0;
      if (FAILED(pack->GetElem(i, face.Put())) || !face || FAILED(face->GetIndex(&index))) return;
      out += u"[%1]"_s.arg(index);
    } else if (type == MSG_ELEM_IMAGE) {
      out += u"[img]"_s;
    }
  }
  text = out;
}

// Takes over one reference to the data and releases it on return. A caller that goes on using the
// record, or holds it in a ComPtr, must call AddRef first. With null it fails and releases
// nothing.
HRESULT MakeMsgRecordInfo(IBaseData* data, DWORD sender, DWORD receiver, const QString& senderName,
                          const QString& receiverName, BOOL selfMsg, BOOL offlineMsg) {
  if (!data) return E_FAIL;
  const ComPtr<IBaseData> held = ComPtr<IBaseData>::Adopt(data);
  (void)held->SetDword(u"dwSenderUin", sender);
  (void)held->SetDword(u"dwRecieverUin", receiver);
  (void)held->SetStr(u"strSenderShowName", BaseData::Wide(senderName));
  (void)held->SetStr(u"strRecieverShowName", BaseData::Wide(receiverName));
  (void)held->SetBool(u"bSelfMsg", selfMsg ? 1 : 0);
  (void)held->SetBool(u"bOfflineMsg", offlineMsg ? 1 : 0);
  return S_OK;
}

// Goes from the storage to the aspect and on to the key's record list, creating either if needed,
// then adds the pack with its attributes. The id is written only when the record was added, so a
// caller's preset value survives a failure.
BOOL SaveMsgRecord(const ServiceSource& services, const QString& aspect, DWORD key, IIMMsgPack* pack,
                   IBaseData* attributes, LONG* id) {
  if (!attributes) return 0;
  const auto storage = FindService<IMsgStorage>(services);
  ComPtr<IMsgAspect> area;
  ComPtr<IMsgRecordList> list;
  BOOL created = 0;
  BStr name(aspect);
  if (!storage || FAILED(storage->CreateAspect(name.get(), area.Put())) || !area) return 0;
  if (FAILED(area->GetOrCreateRecordList(LONG(key), list.Put(), &created)) || !list) return 0;
  LONG number = 0;
  if (FAILED(list->AddRecord(pack, attributes, &number))) return 0;
  if (id) *id = number;
  return 1;
}

// Fills the caller's attributes in place before saving. The message counts as the user's own when
// the sender is the signed-in account, and it is never marked as offline.
BOOL SaveMsgRecordFor(const ServiceSource& services, const QString& aspect, DWORD receiver, DWORD sender, DWORD key,
                      IIMMsgPack* pack, IBaseData* attributes, LONG* id) {
  if (!pack || aspect.isEmpty() || !attributes) return 0;
  attributes->AddRef();  // MakeMsgRecordInfo consumes one reference
  (void)MakeMsgRecordInfo(attributes, sender, receiver, peer_lookups::ContactNameEx(services, sender),
                          peer_lookups::ContactNameEx(services, receiver), sender == peer_lookups::SelfUin(services),
                          0);
  return SaveMsgRecord(services, aspect, key, pack, attributes, id);
}

// Fills the attributes without saving anything. The number texts double as the display names; the
// main type and the key must not be empty but do not go into the record.
BOOL MakeMsgRecordInfoFromText(const ServiceSource& services, const QString& mainType, const QString& receiver,
                               const QString& sender, const QString& key, IIMMsgPack* pack, IBaseData* attributes) {
  if (mainType.isEmpty() || receiver.isEmpty() || sender.isEmpty() || key.isEmpty() || !pack || !attributes) return 0;
  DWORD senderUin = 0, receiverUin = 0;
  (void)StrUtil::StrToUIntW(sender, senderUin);
  (void)StrUtil::StrToUIntW(receiver, receiverUin);
  attributes->AddRef();
  (void)MakeMsgRecordInfo(attributes, senderUin, receiverUin, sender, receiver,
                          senderUin == peer_lookups::SelfUin(services), 0);
  return 1;
}

// Opens the aspect instead of creating it, so closing records adds none to the history. An aspect
// that does not open gives 1 (S_FALSE), which SUCCEEDED accepts, while a missing storage service
// gives E_FAIL.
HRESULT CloseMsgRecords(const ServiceSource& services, const QString& aspect, DWORD key) {
  const auto storage = FindService<IMsgStorage>(services);
  if (!storage) return E_FAIL;
  ComPtr<IMsgAspect> area;
  BStr name(aspect);
  if (storage->OpenAspect(name.get(), area.Put()) != S_OK || !area) return 1;
  return area->UnloadRecordList(LONG(key));
}

}  // namespace MsgUtil
