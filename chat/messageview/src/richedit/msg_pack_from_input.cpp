// The input box's content as a message pack.
#include <QFileInfo>

#include "common/time_util.h"
#include "interfaces/msg_pack.h"
#include "kernel/messages/msg_util.h"
#include "richedit/content_walk.h"
#include "richedit/rich_text.h"
#include "shared/base_data.h"
#include "talkpane/messageview/chat_rich_edit.h"
#include "talkpane/messageview/rich_edit_ops.h"

namespace {

// Measured against GetTextLength, where an object takes one character: 4500 still passes, 4501
// gives kRichEditTooLong.
constexpr LONG kMaxInputLength = 4500;

// The result tells whether the pack gave a new element; RichEditGetMsgPack counts these to know if
// it has any content.
bool AddText(IIMMsgPack* pack, const QString& text) {
  ComPtr<IIMMsgText> part;
  if (FAILED(pack->AddElem(MSG_ELEM_TEXT, part.Put())) || !part) return false;
  (void)part->SetText(reinterpret_cast<LPCWSTR>(text.utf16()));
  return true;
}

bool AddFace(IIMMsgPack* pack, LONG index) {
  ComPtr<IIMMsgSysFace> part;
  if (FAILED(pack->AddElem(MSG_ELEM_SYSFACE, part.Put())) || !part) return false;
  (void)part->SetIndex(BYTE(index));
  return true;
}

bool AddImage(IIMMsgPack* pack, const QString& path) {
  ComPtr<IIMMsgImage> part;
  if (FAILED(pack->AddElem(MSG_ELEM_IMAGE, part.Put())) || !part) return false;
  (void)part->SetPath(reinterpret_cast<LPCWSTR>(path.utf16()));
  return true;
}

}  // namespace

// On success the caller receives one reference through *pack and must release it. After the null
// check *pack is cleared, so every failure past that point leaves it null.
SHORT RichEditGetMsgPack(CLinkRichEdit& control, IIMMsgPack** pack, const CHARFORMATW& font) {
  if (!pack) return kRichEditNoObjects;
  *pack = nullptr;
  if (!control.GetTextEdit()) return kRichEditNoObjects;
  const LONG length = control.GetTextLength();
  if (length < 1) return kRichEditEmpty;
  if (length > kMaxInputLength) return kRichEditTooLong;
  ComPtr<IIMMsgPack> built;
  if (!MsgUtil::CreateMsgPack(built.Put()) || !built) return kRichEditNoObjects;
  if (ComPtr<IBaseData> fontData; MsgUtil::FontToData(font, fontData.Put()) && fontData)
    (void)built->SetFont(fontData.get());
  int parts = 0;
  bool pictureMissing = false;
  for (const richedit::ContentItem& item : richedit::ContentOf(control, 0, -1)) {
    if (!item.object) {
      parts += AddText(built.get(), item.text) ? 1 : 0;
      continue;
    }
    // The two checks are independent: an object with both a face and a path adds two parts, one
    // with neither adds none.
    const richedit::ObjectIdentity identity = richedit::IdentityOf(item.object);
    if (identity.face >= 0) parts += AddFace(built.get(), identity.face) ? 1 : 0;
    if (!identity.path.isEmpty()) {
      // The file test needs the plain path, but the pack receives the path in the form the object
      // gave.
      if (QFileInfo(richedit::PlainPath(identity.path)).isFile())
        parts += AddImage(built.get(), identity.path) ? 1 : 0;
      else
        pictureMissing = true;
    }
  }
  // A missing picture fails the call only when nothing else was added: "hi" with a missing picture
  // still yields a pack with the text.
  if (pictureMissing && parts == 0) return kRichEditPictureMissing;
  ComPtr<IIMMsgPack> copy;
  // The caller gets a clone, so the font and all parts must be in place before this, and the time
  // is set on the clone afterwards.
  MsgUtil::CloneMsgPack(built.get(), copy.Put(), 0);
  if (!copy) return kRichEditNoObjects;
  MsgUtil::SetMsgTime(copy.get(), TimeUtil::GetServerTime());
  *pack = copy.Detach();
  return kRichEditPackBuilt;
}
