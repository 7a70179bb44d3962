/*
 * Holds this process's link to a host object living in another process: it registers the client
 * there, keeps the entry's account and number current and asks whether an account is already
 * running. OnStart makes the helper window before it connects, because registration hands that
 * window's handle to the host. The methods share one host pointer; while it is empty, registering,
 * updating and querying return E_FAIL, but unregistering and stopping still return S_OK.
 * GetApiObject does not use the host and asks the providers on an extension point instead.
 */
#include "im_api.h"

#include <QProcess>

#include "interfaces/extension.h"
#include "marshald/app_manager.h"
#include "port/local_server.h"
#include "port/messages.h"
#include "port/module.h"
#include "port/named_event.h"
#include "port/process_info.h"
#include "shared/base_data.h"
#include "shared/cs_cmd.h"

using namespace Qt::StringLiterals;

namespace {

LRESULT HelperWindowProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

ComPtr<IIMAppManager> CreateHost() {
  ComPtr<IIMAppManager> host;
  (void)marshald::CoCreateLocalServer(CLSID_IMAppManager, uuidof<IIMAppManager>(), host.PutVoid());
  return host;
}

REGINFO EmptyRecord() {
  REGINFO info;
  info.dwSize = kRegInfoSize;
  return info;
}

}  // namespace

CIMAPI::CIMAPI() : m_accessKey(marshald::CallerKey()) {}

CIMAPI::~CIMAPI() {
  if (m_window) DestroyWindow(m_window);
}

HRESULT CIMAPI::OnStart() {
  m_window = CreateMessageWindow(u"dorimapi_wnd", HelperWindowProc);
  Connect();
  return S_OK;
}

void CIMAPI::Connect() {
  // Creating the host can fail simply because it is not registered yet, so a failed first attempt
  // leads to registration and one more attempt. A second failure leaves m_host empty without an
  // error to OnStart.
  if (!m_host) m_host = CreateHost();
  if (!m_host) {
    // Register the host program and its proxy library, then try once more.
    const QString folder = port::ProgramFolder();
    QProcess registration;
    registration.start(folder + u"/spanhost"_s, {u"/RegServer"_s});
    // Each wait is capped at 5000 ms, so this blocks for about ten seconds at worst. QProcess
    // kills a child that is still running when it is destroyed at the end of this block.
    if (registration.waitForStarted(5000)) (void)registration.waitForFinished(5000);
    if (auto marshald = port::Module::Load(folder + u"/libMarshald.so"_s)) {
      if (auto registerServer = reinterpret_cast<HRESULT (*)()>(marshald->Symbol("DllRegisterServer")))
        (void)registerServer();
    }
    m_host = CreateHost();
  }
  // The launcher's load thread holds its own host reference until this is set.
  if (auto event = port::NamedEvent::open(u"EventLoadThread%1"_s.arg(port::GetCurrentProcessId()))) event->Set();
}

HRESULT CIMAPI::OnStop() {
  if (m_host) {
    (void)m_host->UnregisterApp(Self());
    m_host.reset();
  }
  return S_OK;
}

HRESULT CIMAPI::RegisterClientApp(BSTR account, DWORD uin) {
  if (!m_host) return E_FAIL;
  REGINFO info = EmptyRecord();
  info.dwProcessId = port::GetCurrentProcessId();
  info.wAppCat = 0;
  info.wAppType = 1;
  info.hWnd = LONG(reinterpret_cast<std::intptr_t>(m_window));
  info.bsAccount = account;
  info.dwUin = uin;
  // The record holds a bare pointer to this string, so name has to live until RegisterApp has
  // returned.
  BStr name(u"ZV");
  info.bsAppDisplayName = name.get();
  return m_host->RegisterApp(&info, Self());
}

HRESULT CIMAPI::UpdateClientApp(BSTR account, DWORD uin) {
  if (!m_host) return E_FAIL;
  REGINFO info = EmptyRecord();
  info.bsAccount = account;
  info.dwUin = uin;
  // The option bits limit the change to account and number. When the host refuses, for example
  // because no entry exists yet, a full registration follows, so callers need not register first.
  if (FAILED(m_host->ModifyApp(m_accessKey.get(), Self(), &info, kAppOptAccount | kAppOptUin)))
    return RegisterClientApp(account, uin);
  return S_OK;
}

HRESULT CIMAPI::IsAccountRunning(BSTR account, DWORD uin, BOOL* exists, LONG* count) {
  if (!exists || !count) return E_INVALIDARG;
  *exists = 0;
  if (!m_host) return E_FAIL;
  // The category alone would match too much, so a null account with uin 0 is refused. An account
  // with uin 0, as the sign-in passes it, searches by category and account.
  DWORD options = kAppOptCategory;
  if (account) options |= kAppOptAccount;
  if (uin) options |= kAppOptUin;
  if (options == kAppOptCategory) return E_INVALIDARG;
  // The count is taken while the record has no account or number and covers the whole category;
  // the two fields are filled in afterwards for the narrower search.
  REGINFO info = EmptyRecord();
  (void)m_host->GetAppNumber(m_accessKey.get(), &info, kAppOptCategory, count);
  info.bsAccount = account;
  info.dwUin = uin;
  LONG found = 0;
  const HRESULT hr = m_host->IsExistApp(m_accessKey.get(), &info, options, &found);
  *exists = found;
  return hr;
}

HRESULT CIMAPI::SetAccessKey(BSTR key) {
  // This compares pointers, not text: handing back the very string held here would otherwise copy
  // from the member being replaced.
  if (key != m_accessKey.get()) m_accessKey = BStr(ToQString(key));
  return S_OK;
}

HRESULT CIMAPI::UnregisterClientApp() {
  if (m_host) (void)m_host->UnregisterApp(Self());
  return S_OK;
}

HRESULT CIMAPI::GetApiObject(BSTR name, IDispatch** object) {
  if (!object) return E_INVALIDARG;
  // The out parameter is also an input: the caller must set it to null or to a reference it gives
  // up. Without a matching provider that object is handed back with S_OK.
  ComPtr<IDispatch> found = ComPtr<IDispatch>::Adopt(*object);
  ComPtr<IIMExtensionPoint> point;
  ComPtr<IBaseArray> agents;
  UINT count = 0;
  if (CsCmd::GetExtensionPoint(uuidof<IIMAPIObjectProvider>(), point.Put()) && point &&
      SUCCEEDED(point->GetAgents(nullptr, agents.Put())) && agents && SUCCEEDED(agents->GetCount(&count))) {
    for (UINT i = 0; i < count; ++i) {
      ComPtr<IUnknown> element;
      ComPtr<IIMExtensionAgent> agent;
      ComPtr<IIMAPIObjectProvider> provider;
      if (FAILED(agents->GetUnknown(i, uuidof<IIMExtensionAgent>(), element.PutVoid())) || !element ||
          FAILED(element.As(agent)) || FAILED(agent->GetProvider(provider.Put())) || !provider)
        continue;
      // When several providers serve the name, the last one's object stays.
      ComPtr<IDispatch> offered;
      if (SUCCEEDED(provider->GetApiObject(name, 0, offered.Put())) && offered) found = offered;
    }
  }
  *object = found.Detach();
  return *object ? S_OK : E_NOTIMPL;
}
