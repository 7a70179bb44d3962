#include "reply_fields.h"

#include "shared/base_data.h"

namespace stock {

DWORD RetCodeOf(IBaseData* reply, DWORD absent, QString& message) {
  DWORD code = absent;
  (void)reply->GetDword(u"dwRetCode", &code);
  (void)BaseData::GetStr(reply, u"strRetMsg", message);
  return code;
}

}  // namespace stock
