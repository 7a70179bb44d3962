// Stand-ins for the small dialogs' services: a remark service keeping records and the
// uploads it was asked for, counters for the question services, and modal runs that record
// each box and answer it as the test says.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QString>
#include <QTimer>

#include "dialogs/dialog_services.h"
#include "dialogs/message_dlg.h"
#include "interfaces/callback_sinks.h"
#include "interfaces/contact_remark.h"
#include "shared/base_data.h"

namespace dialogs_test {

class FakeRemarks final : public ComObject<FakeRemarks, SingleThreadCount, IContactRemarkMgr> {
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
    if (!BaseData::CreateData(data.put())) return E_FAIL;
    (void)data->SetDword(u"dwUin", uin);
    (void)data->SetStr(u"strRemark", BaseData::Wide(it->second));
    *record = data.detach();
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

class FakeDialogServices final : public homedeck::dialogs::DialogServices {
 public:
  struct Box {
    QString caption;
    QString text;
    BYTE kind;
    int inputMode;
  };
  ComPtr<FakeRemarks> remarkService = FakeRemarks::create();
  bool remarksPresent = true;
  int questionsMarked = 0;
  std::vector<BYTE> questionCentres;
  std::vector<Box> boxes;
  // How a modal run goes: by default a message box is recorded and answered with IDOK
  // without being shown; any other dialog runs for real.
  std::function<INT_PTR(CDialog&)> modal;

  ComPtr<IContactRemarkMgr> remarks() override {
    return remarksPresent ? ComPtr<IContactRemarkMgr>(remarkService.get()) : ComPtr<IContactRemarkMgr>();
  }
  void markQuestionsRead() override { ++questionsMarked; }
  void showQuestionCentre(BYTE answered) override { questionCentres.push_back(answered); }
  INT_PTR runModal(CDialog& dialog) override {
    if (auto* box = dynamic_cast<CMessageDlg*>(&dialog))
      boxes.push_back({box->Caption(), box->Text(), box->Kind(), box->InputMode()});
    if (modal) return modal(dialog);
    return dynamic_cast<CMessageDlg*>(&dialog) ? IDOK : dialog.DoModal();
  }
};

// Runs the dialog modally; once it is up, `act` works on it.
inline INT_PTR RunWith(CDialog& dialog, std::function<void(CDialog&)> act) {
  QTimer::singleShot(0, [&dialog, act] { act(dialog); });
  return dialog.DoModal();
}

inline void Click(CWnd& dialog, int id) { (void)dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

}  // namespace dialogs_test
