// The message body a decoded push carries, read as the receiving session reads it.
#pragma once

#include "kernel/messages/msg_util.h"
#include "shared/base_data.h"
#include "shared/buffer.h"
#include "testing/fuzz/msg_pack.h"

namespace fuzz_support {

enum class BodyForm { Plain, WithPictures };

inline void DecodeCarriedBody(IBaseData* push, LPCWSTR field, BodyForm form) {
  CBuffer body;
  const ComPtr<IIMMsgPack> pack = NewMsgPack();
  if (!push || !pack || !BaseData::GetMem(push, field, body)) return;
  if (form == BodyForm::Plain) {
    (void)MsgUtil::DecodeMsgBody(body, pack.get());
    return;
  }
  ComPtr<IBaseArray> descriptors;
  if (BaseData::CreateArray(descriptors.Put())) (void)MsgUtil::DecodeMsgBodyEx(body, pack.get(), descriptors.get());
}

}  // namespace fuzz_support
