/*
 * Decides whether a message pack may go to a contact and, for an offline contact, rewrites packs
 * that hold pictures. Parts are walked once while a second pack is filled beside the original; the
 * original is overwritten only at the end, after everything has succeeded up to that point. Text,
 * system faces and pictures are accepted, and any other part refuses the whole pack, online or
 * not.
 */
#include "kinds/pack_filter.h"

#include <QFileInfo>

#include "interfaces/msg_pack.h"
#include "kernel/messages/msg_util.h"
#include "port/bstr.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "storage/file_view.h"

namespace talkpane {

namespace {

// Adds a copy of the text or face part at `index` to `target`.
void CopyPart(IIMMsgPack* source, LONG index, BYTE type, IIMMsgPack* target) {
  // Anything that is not text is handled as a face, so callers must pass just these two types. The
  // source is read before a part is added, so an unreadable one leaves no blank behind.
  if (type == MSG_ELEM_TEXT) {
    ComPtr<IIMMsgText> from, to;
    if (FAILED(source->GetElem(index, uuidof<IIMMsgText>(), from.PutVoid())) || !from) return;
    BStr text;
    (void)from->GetText(text.Put());
    if (SUCCEEDED(target->AddElem(MSG_ELEM_TEXT, uuidof<IIMMsgText>(), to.PutVoid())) && to)
      (void)to->SetText(text.get());
  } else {
    ComPtr<IIMMsgSysFace> from, to;
    if (FAILED(source->GetElem(index, uuidof<IIMMsgSysFace>(), from.PutVoid())) || !from) return;
    BYTE face = 0;
    (void)from->GetIndex(&face);
    if (SUCCEEDED(target->AddElem(MSG_ELEM_SYSFACE, uuidof<IIMMsgSysFace>(), to.PutVoid())) && to)
      (void)to->SetIndex(face);
  }
}

}  // namespace

PackFilterResult FilterPackForContact(IIMMsgPack* pack, bool contactOnline) {
  if (!pack) return {};
  ComPtr<IIMMsgPack> rebuilt;
  if (!MsgUtil::CreateMsgPack(rebuilt.Put()) || !rebuilt) return {};
  const bool offline = !contactOnline;
  // The font is carried over because the rebuilt pack later replaces the original's content.
  if (offline) {
    ComPtr<IBaseData> font;
    if (SUCCEEDED(pack->GetFont(font.Put())) && font) (void)rebuilt->SetFont(font.get());
  }
  bool holdsPicture = false;
  LONG count = 0;
  (void)pack->GetElemCount(&count);
  for (LONG index = 0; index < count; ++index) {
    BYTE type = 0;
    if (FAILED(pack->GetElemType(index, &type))) return {};
    if (type == MSG_ELEM_TEXT || type == MSG_ELEM_SYSFACE) {
      if (offline) CopyPart(pack, index, type, rebuilt.get());
    } else if (type == MSG_ELEM_IMAGE) {
      ComPtr<IIMMsgImage> image;
      if (FAILED(pack->GetElem(index, uuidof<IIMMsgImage>(), image.PutVoid())) || !image) continue;
      // Set before the file check, so a pack whose picture files are all gone still counts as
      // holding pictures and reaches the test for an empty rebuild.
      holdsPicture = true;
      BStr path;
      (void)image->GetPath(path.Put());
      if (!QFileInfo::exists(StorageBase::File::ConvertToPureFile(path.ToQString()))) continue;
      ComPtr<IIMMsgImage> copy;
      if (SUCCEEDED(rebuilt->AddElem(MSG_ELEM_IMAGE, uuidof<IIMMsgImage>(), copy.PutVoid())) && copy)
        (void)copy->SetPath(path.get());
    } else {
      return {};
    }
  }
  // Packs for online contacts and packs without pictures pass unchanged.
  if (!holdsPicture || !offline) return {TRUE, false};
  LONG kept = 0;
  (void)rebuilt->GetElemCount(&kept);
  // Offline, "hi" plus a missing picture is cut down to "hi"; a missing picture alone leaves 0
  // parts and is refused.
  if (kept == 0) return {};
  ComPtr<IBuffer> packed;
  // Encoding and decoding back changes the caller's own pack object in place; the second value of
  // the result reports that rewrite.
  if (FAILED(rebuilt->Encode(packed.Put())) || !packed || FAILED(pack->Decode(packed.get()))) return {};
  return {TRUE, true};
}

}  // namespace talkpane
