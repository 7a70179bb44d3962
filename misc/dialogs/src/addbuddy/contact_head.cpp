#include "addbuddy/contact_head.h"

#include "interfaces/contact_info.h"
#include "kernel/web/display_files.h"
#include "lookkit/drawing.h"
#include "shared/field_read.h"
#include "storage/file_view.h"

namespace sundrix::dialogs {

void DrawContactHead(const ServiceSource& lookUp, DWORD uin, CDC* dc, const CRect& box) {
  const auto infos = FindService<IContactInfoCore>(lookUp);
  ComPtr<IBaseData> info;
  if (!dc || !infos || FAILED(infos->GetContactInfo(uin, 1, info.put())) || !info) return;
  const int head = BaseData::ReadWord(info.get(), u"wHeadIndex");
  const QString picture = StorageBase::File::ConvertToPureFile(ContactUtil::GetHeadFile2(uin, head));
  DrawPicture(picture, dc, box.left, box.top, box.Width(), box.Height());
}

}  // namespace sundrix::dialogs
