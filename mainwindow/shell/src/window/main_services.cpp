// The main window's services over the core object: each call looks its service up anew.
#include "window/main_services.h"

#include <utility>

#include <QCoreApplication>

#include "common/log.h"
#include "interfaces/callback_sinks.h"
#include "interfaces/contact_info.h"
#include "interfaces/homedeck.h"
#include "interfaces/homedeck_setting.h"
#include "interfaces/long_nick.h"
#include "interfaces/storage_registry.h"
#include "interfaces/sundrix.h"
#include "kernel/contacts/contact_util.h"
#include "kernel/web/contact_queries.h"
#include "kernel/web/display_files.h"
#include "kernel/web/misc_util_kernel.h"
#include "list/head_files.h"
#include "port/bstr.h"
#include "port/memory.h"
#include "port/post_to_main.h"
#include "settings/working_set.h"
#include "shared/base_data.h"
#include "shared/text_log.h"
#include "storage/config.h"
#include "storage/file_view.h"

using namespace Qt::StringLiterals;

namespace homedeck {

namespace {

// The result of one long-nickname upload, handed on while the window wants it.
class UploadSink final : public ComObject<UploadSink, SingleThreadCount, ISinkHelper> {
 public:
  explicit UploadSink(std::function<void(LONG)> done) : m_done(std::move(done)) {}
  void Detach() { m_done = nullptr; }
  // The callback is moved out before it runs, so a second result finds nothing to call, and a
  // Detach made from inside the callback cannot destroy the function that is running.
  HRESULT OnResult(LONG code, IBaseData*) override {
    if (auto done = std::exchange(m_done, nullptr)) done(code);
    return S_OK;
  }

 private:
  std::function<void(LONG)> m_done;
  ~UploadSink() = default;
};

// Holds the upload sinks in progress as its only state besides the service source. Services are
// looked up per call, so each method has to cope with one that is absent.
class CoreMainServices final : public MainServices {
 public:
  explicit CoreMainServices(ServiceSource services) : m_services(std::move(services)) {}

  // Detaches the callbacks while the members still exist, so no upload result is handed on once
  // this object is gone.
  ~CoreMainServices() override { CancelUploads(); }

  void RegisterMainWindow(HWND window) override {
    if (const auto exitFlow = FindService<IExitFlow>(m_services)) (void)exitFlow->SetHomedeckWnd(window);
  }

  // Resident pages times the page size: 25600 pages of 4096 bytes give 104857600. The factor is
  // widened to 64 bits before the multiplication, and an unknown page count stays unknown rather
  // than becoming 0.
  std::optional<quint64> WorkingSetBytes() override {
    const std::optional<quint64> pages = MiscUtil::OwnResidentPages();
    if (!pages) return std::nullopt;
    return *pages * quint64(port::PageSize());
  }

  void TrimWorkingSet() override { MiscUtil::TrimWorkingSet(); }
  bool Embedded() override { return HasHandleSwitch(QCoreApplication::arguments()); }
  void PostQuit() override {
    port::PostToMain(QCoreApplication::instance(), [](QCoreApplication&) { QCoreApplication::quit(); });
  }
  void LogPerf(const QString& line) override {
    TextLog::Write(TextLog::kNormal, u"PerfLog", line);
    Log::Flush();
  }

  ComPtr<IHomedeckSetting> Settings() override { return FindService<IHomedeckSetting>(m_services); }

  void DefaultOwnSendByEnter() override {
    // The chat settings keep the value in their own key of the registry.
    ComPtr<IIMRegistryKey> key;
    if (MiscUtilKernel::OpenRegistryKey(m_services, u"Talkpane_Setting"_s, u"Talkpane"_s, key.Put()))
      DefaultSendByEnter(key.get());
  }

  QString Text(const QString& key) override { return DOR::LoadStringW(key); }

  DWORD SelfUin() override { return ContactUtil::GetSelfUin(m_services); }
  QString ContactName(DWORD uin) override { return ContactUtil::GetContactName(m_services, uin); }
  WORD ContactStatus(DWORD uin) override {
    // The starting value 255 is what the caller gets when the lookup leaves the status unwritten;
    // layout::StatusTextKey has no text for it.
    WORD status = 255;
    ContactUtil::GetContactStatus(m_services, uin, status);
    return status;
  }

  std::optional<QString> HeadFile(DWORD uin) override {
    // Without a head index there is no file to look for, and the caller gets nullopt.
    const std::optional<WORD> headIndex = ContactHeadIndex(m_services, uin);
    if (!headIndex) return std::nullopt;
    return ContactHeadFile(m_services, uin, *headIndex);
  }

  // Keeps two cases apart: nullopt means that the service or the record could not be had, while an
  // empty string means that the record is there but its text could not be read.
  std::optional<QString> LongNickName(DWORD uin) override {
    const auto service = FindService<ILongNickName>(m_services);
    if (!service) return std::nullopt;
    ComPtr<IBaseData> record;
    if (FAILED(service->GetLongNickInfo(uin, record.Put())) || !record) return std::nullopt;
    BStr text;
    if (FAILED(record->GetStr(u"strLongNickname", text.Put()))) return QString();
    return text.ToQString();
  }

  // When the service or the data object is missing, or the upload is refused, this returns without
  // calling `done` itself, so the caller must not count on an answer.
  void UploadLongNickName(const QString& text, std::function<void(LONG)> done) override {
    const auto service = FindService<ILongNickName>(m_services);
    ComPtr<IBaseData> info;
    if (!service || !BaseData::CreateData(info.Put())) return;
    (void)info->SetStr(u"strLongNickname", BaseData::Wide(text));
    auto sink = UploadSink::Make(std::move(done));
    if (FAILED(service->UploadLongNick(info.get(), sink.get()))) return;
    // The sink is kept only after the upload was accepted, so that CancelUploads can name it to
    // the service. It stays in the list until then, even when its result has already come.
    m_uploads.push_back(sink);
  }

  void CancelUploads() override {
    const auto service = FindService<ILongNickName>(m_services);
    for (const ComPtr<UploadSink>& sink : m_uploads) {
      // Detaching comes before the cancel call, so a result reported during the cancellation is
      // dropped. It also happens without a service, when there is nobody to cancel with. For a
      // finished upload it changes nothing, as its callback is already empty.
      sink->Detach();
      if (service) (void)service->CancelUploadLongNick(sink.get());
    }
    m_uploads.clear();
  }

 private:
  std::vector<ComPtr<UploadSink>> m_uploads;
  ServiceSource m_services;
};

}  // namespace

bool HasHandleSwitch(const QStringList& arguments) {
  // Starts at 1 because argument 0 is the program itself. The whole argument must match apart from
  // case: "/HANDLE" is accepted, "/handle=5" is not.
  for (qsizetype i = 1; i < arguments.size(); ++i)
    if (arguments[i].compare(u"/handle"_s, Qt::CaseInsensitive) == 0) return true;
  return false;
}

// A null key is ignored. A read that fails with something other than E_BD_NOTFOUND writes nothing
// either, so a value that is present but could not be read is not overwritten.
void DefaultSendByEnter(IIMRegistryKey* key) {
  if (!key) return;
  const BStr name(u"bSendMsgByEnter"_s);
  BOOL current = FALSE;
  // The user's own choice stays; only a missing value gets the default.
  if (key->GetBool(name.get(), &current) == E_BD_NOTFOUND) (void)key->SetBool(name.get(), FALSE);
}

std::unique_ptr<MainServices> NewCoreMainServices(ServiceSource services) {
  return std::make_unique<CoreMainServices>(std::move(services));
}

}  // namespace homedeck
