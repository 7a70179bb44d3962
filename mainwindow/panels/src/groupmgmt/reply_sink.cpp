/*
 * Reads a reply's return code, starting from 0 so that a null reply yields 0.
 */
#include "groupmgmt/reply_sink.h"

#include "shared/base_data.h"

namespace homedeck::groupmgmt {

DWORD ReplyRetCode(IBaseData* data) {
  DWORD code = 0;
  if (data) (void)data->GetDword(kCallbackRetCodeKey, &code);
  return code;
}

}  // namespace homedeck::groupmgmt
