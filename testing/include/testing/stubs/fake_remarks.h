// The remark service as tests watch it: the remarks it hands out are set by the test, uploads
// are kept with their call-backs for the test to answer; every other operation answers
// E_NOTIMPL. A test core can serve it as a component.
#pragma once

#include <map>
#include <vector>

#include <QString>

#include "interfaces/callback_sinks.h"
#include "interfaces/contact_remark.h"
#include "shared/base_data.h"
#include "testing/stubs/served_component.h"

namespace testing_stubs {

class FakeRemarks final : public ComObject<FakeRemarks, SingleThreadCount, IContactRemarkMgr, ServedComponent> {
 public:
  struct Upload {
    DWORD uin;
    QString remark;
    bool hadRemark;
    ComPtr<IKeyedSinkBase> sink;
  };
  std::map<DWORD, QString> records;
  std::vector<Upload> uploads;

  HRESULT GetRemarkInfo(DWORD uin, IBaseData** record) override {
    const auto it = records.find(uin);
    if (!record || it == records.end()) return E_FAIL;
    ComPtr<IBaseData> data;
    if (!BaseData::CreateData(data.Put())) return E_FAIL;
    (void)data->SetDword(u"dwUin", uin);
    (void)data->SetStr(u"strRemark", BaseData::Wide(it->second));
    *record = data.Detach();
    return S_OK;
  }
  HRESULT UpdateAllRemarks(ISinkHelper*) override { return E_NOTIMPL; }
  HRESULT CancelUpdateAllRemarks(ISinkHelper*) override { return E_NOTIMPL; }
  HRESULT UploadRemarkInfo(DWORD uin, IBaseData* info, IKeyedSinkBase* sink) override {
    Upload upload{uin, QString(), false, ComPtr<IKeyedSinkBase>(sink)};
    upload.hadRemark = BaseData::GetStr(info, u"strRemark", upload.remark);
    uploads.push_back(upload);
    return S_OK;
  }
  HRESULT CancelUploadRemark(DWORD, IKeyedSinkBase*) override { return E_NOTIMPL; }
  // Answers the last upload.
  void answer(LONG code) { (void)uploads.back().sink->OnResult(code, uploads.back().uin, nullptr); }

 private:
  ~FakeRemarks() = default;
};

}  // namespace testing_stubs
