// Showing a message pack in a view, and the pictures of it that are still on their way.
#include <QFileInfo>

#include "interfaces/msg_pack.h"
#include "kernel/messages/msg_util.h"
#include "objects/object_insert.h"
#include "richedit/rich_text.h"
#include "shared/base_data.h"
#include "talkpane/messageview/chat_rich_edit.h"
#include "talkpane/messageview/rich_edit_ops.h"

namespace {

// The path may carry a storage prefix, so it goes through PlainPath before the file system is
// asked.
bool FileExists(const QString& path) { return !path.isEmpty() && QFileInfo(richedit::PlainPath(path)).isFile(); }

// A text part: plain text in the message's font, or a link when it carries one.
void AppendTextPart(CLinkRichEdit& control, IIMMsgText* part, const CHARFORMATW& font) {
  BStr text;
  if (FAILED(part->GetText(text.Put())) || text.Length() == 0) return;
  GUID kind{};
  ComPtr<IBaseData> record;
  if (SUCCEEDED(part->GetExtra(&kind, record.Put())) && record) {
    // A file link is handed the whole record; the web link below takes only an address string from
    // it.
    if (kind == kRichLinkFile) {
      RichEditAppendFileLink(control, text.ToQString(), 0, kind, record.get());
      return;
    }
    // A web address opens the address it carries, else its text.
    QString address = text.ToQString();
    (void)BaseData::GetStr(record.get(), u"strLinkHttp", address);
    RichEditAppendLinkText(control, text.ToQString(), address, 0, kRichLinkWeb);
    return;
  }
  // FALSE asks for the message indents and for addresses found in the text to be marked as links.
  RichEditAppendFormattedText(control, text.ToQString(), font, FALSE);
}

// Inserts the picture when its file is there. Otherwise a holder goes in and, if the view is a
// CChatRichEdit, it is noted under the picture's id for RichEditReplacePlaceholder to look up.
void AppendImagePart(CLinkRichEdit& control, IIMMsgImage* part) {
  GUID id{};
  (void)part->GetGuid(&id);
  BStr pathText;
  (void)part->GetPath(pathText.Put());
  const QString path = pathText.ToQString();
  if (FileExists(path)) {
    (void)RichEditInsertPicture(control, path);
    return;
  }
  // The selection must be read before the holder goes in, as inserting moves the caret. With the
  // caret at 12 the noted range is 12 to 13.
  CHARRANGE range;
  control.GetSel(range);
  IRichOleObject* holder = richedit::InsertPictureHolder(control, richedit::SendingPicture());
  if (auto* chat = dynamic_cast<CChatRichEdit*>(&control); chat && holder)
    chat->PendingPictures()[id] = {id, path, range.cpMin, range.cpMax + 1, true, holder};
}

}  // namespace

// Appends the parts of the pack in their own order at the end of the view. Null data is an error,
// but data without a pack appends nothing and still returns S_OK, and a part that cannot be read
// is skipped without stopping the rest.
HRESULT RichEditAppendMsgPack(CLinkRichEdit& control, IBaseData* data) {
  if (!data) return E_NOINTERFACE;
  // The whole message goes into the document as one edit.
  const CLinkRichEdit::OneEdit edit(control);
  control.SetSel(-1, -1);
  ComPtr<IIMMsgPack> pack;
  if (FAILED(data->GetUnknown(u"iMsgPack", uuidof<IIMMsgPack>(), pack.PutVoid())) || !pack) return S_OK;
  CHARFORMATW font;
  RichEditGetDefaultFont(control, &font);
  ComPtr<IBaseData> packFont;
  if (SUCCEEDED(pack->GetFont(packFont.Put())) && packFont) {
    // Conversion works on a copy, so one that fails halfway leaves the view's default font in use.
    CHARFORMATW converted = font;
    if (MsgUtil::DataToFont(packFont.get(), converted)) font = converted;
  }
  LONG count = 0;
  (void)pack->GetElemCount(&count);
  for (LONG i = 0; i < count; ++i) {
    BYTE type = 0;
    if (FAILED(pack->GetElemType(i, &type))) continue;
    switch (type) {
      case MSG_ELEM_TEXT:
        if (ComPtr<IIMMsgText> part; SUCCEEDED(pack->GetElem(i, part.Put())) && part)
          AppendTextPart(control, part.get(), font);
        break;
      case MSG_ELEM_SYSFACE:
        if (ComPtr<IIMMsgSysFace> part; SUCCEEDED(pack->GetElem(i, part.Put())) && part) {
          BYTE index = 0;
          if (SUCCEEDED(part->GetIndex(&index))) (void)RichEditInsertSysFace(control, index);
        }
        break;
      case MSG_ELEM_IMAGE:
        if (ComPtr<IIMMsgImage> part; SUCCEEDED(pack->GetElem(i, part.Put())) && part)
          AppendImagePart(control, part.get());
        break;
      case MSG_ELEM_FILE:
        if (ComPtr<IIMMsgFile> part; SUCCEEDED(pack->GetElem(i, part.Put())) && part) {
          BStr name;
          if (SUCCEEDED(part->GetName(name.Put())) && name.Length() > 0)
            (void)richedit::InsertFileLinkObject(control, name.ToQString(), false);
        }
        break;
      default:
        break;
    }
  }
  return S_OK;
}

int RichEditInsertPicturePlaceholder(CChatRichEdit& control, const QString& path, REFGUID pictureId) {
  if (pictureId == GUID_NULL) {
    (void)RichEditInsertPicture(control, richedit::FailedPicture());
    return 0;
  }
  control.SetSel(-1, -1);
  CHARRANGE range;
  control.GetSel(range);
  IRichOleObject* holder = richedit::InsertPictureHolder(control, richedit::ArrivingPicture());
  // Without a holder there is nothing to replace, so no entry is made and a later
  // RichEditReplacePlaceholder for this id can't find one from here.
  if (holder) control.PendingPictures()[pictureId] = {pictureId, path, range.cpMin, range.cpMin + 1, false, holder};
  return 0;
}

// Finishes one pending picture. The entry is erased first, so a second call for the same id
// returns E_FAIL unless it was noted again.
HRESULT RichEditReplacePlaceholder(CChatRichEdit& control, REFGUID pictureId) {
  auto& pending = control.PendingPictures();
  const auto it = pending.find(pictureId);
  if (it == pending.end()) return E_FAIL;
  // A copy, because erasing the map entry ends the life of what the iterator refers to.
  const tagPendingPicture entry = it->second;
  pending.erase(it);
  // Entries marked keep are only forgotten; their holder stays in the document.
  if (entry.keep) return S_OK;
  // The placeholder is found where it is now: text added before it moved it.
  for (const LONG position : control.ObjectPositions()) {
    if (control.ObjectAt(position) != entry.placeholder) continue;
    // The user's selection is saved here and put back at the end, since the swap below works
    // through the selection. It still fits as long as one character goes out and one comes in.
    const CHARRANGE before = [&] {
      CHARRANGE r;
      control.GetSel(r);
      return r;
    }();
    control.SetSel(position, position + 1);
    control.ReplaceSel({});
    // The failed picture covers both cases: no file at the noted path, or a file that could not be
    // inserted.
    if (!FileExists(entry.path) || !RichEditInsertPicture(control, entry.path))
      (void)RichEditInsertPicture(control, richedit::FailedPicture());
    control.SetSel(before.cpMin, before.cpMax);
    // The positions were collected before the edit, so the walk ends with the first match.
    break;
  }
  return S_OK;
}
