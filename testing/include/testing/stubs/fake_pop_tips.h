// The pop-up tip manager as tests watch it: every tip shown is kept (the record itself and
// the fields tests read), and every close is recorded.
#pragma once

#include <utility>
#include <vector>

#include <QString>

#include "interfaces/notices.h"
#include "shared/base_data.h"

namespace testing_stubs {

class FakePopTips final : public ComObject<FakePopTips, SingleThreadCount, IPopTipMgr> {
 public:
  struct Notice {
    ComPtr<IBaseData> record;
    DWORD id = 0;               // "dwMsgID"
    BYTE showType = 0;          // "cShowType"
    QString title, text, link;  // "strTitle", "strMsg", "strUrl" when shown
  };
  std::vector<Notice> shown;
  std::vector<std::pair<DWORD, BYTE>> closed;

  HRESULT ShowPopTip(IBaseData* notice, ISysMsgTip** tip) override {
    Notice copy;
    copy.record = notice;
    (void)notice->GetDword(u"dwMsgID", &copy.id);
    (void)notice->GetByte(u"cShowType", &copy.showType);
    (void)BaseData::GetStr(notice, u"strTitle", copy.title);
    (void)BaseData::GetStr(notice, u"strMsg", copy.text);
    (void)BaseData::GetStr(notice, u"strUrl", copy.link);
    shown.push_back(copy);
    if (tip) *tip = nullptr;
    return S_OK;
  }
  HRESULT ClosePopTip(DWORD id, BYTE showType) override {
    closed.emplace_back(id, showType);
    return S_OK;
  }

 private:
  ~FakePopTips() = default;
};

}  // namespace testing_stubs
