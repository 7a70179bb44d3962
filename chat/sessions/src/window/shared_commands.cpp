/*
 * Runs the commands common to both windows and passes window events and link notices to a
 * conversation's session. The commands act on services directly, while the events are packed into
 * a data object and go to the session found by key and kind. That session is looked up on each
 * call and not kept, so a call after its removal finds none and ends without effect.
 */
#include "window/shared_commands.h"

#include "interfaces/chat_session.h"
#include "interfaces/miniblog_current.h"
#include "interfaces/talkpane_setting.h"
#include "interfaces/user_dialogs.h"
#include "kernel/web/web_entry.h"
#include "port/bstr.h"
#include "port/ui/file_open.h"
#include "shared/base_data.h"

namespace talkpane {

namespace {

constexpr LONG kFileSettingsPage = 5;

// Null both without a session manager and when the search fails; the reset drops anything a failed
// search left in the pointer, so callers need only test for null.
ComPtr<IChatSession> FindConversationSession(const ServiceSource& services, DWORD key, LONG kind) {
  const auto sessions = FindService<IChatSessionMgr>(services);
  ComPtr<IChatSession> session;
  if (sessions && FAILED(sessions->FindSession(key, kind, session.Put()))) session.reset();
  return session;
}

void OpenReceivedFiles(const ServiceSource& services) {
  const auto settings = FindService<ITalkpaneSetting>(services);
  BStr folder;
  if (!settings || FAILED(settings->GetRecvFilePath(folder.Put())) || folder.ToQString().isEmpty()) return;
  (void)port::ui::InstalledFileOpener().OpenFolder(folder.ToQString());
}

// The unread miniblog item is marked read before the miniblog opens.
void OpenMiniBlog(const ServiceSource& services, DWORD key) {
  // The marking is optional: without the service or an unread item the miniblog is opened all the
  // same.
  if (const auto blogs = FindService<IMiniBlog2Mgr>(services)) {
    INT64 item = 0;
    if (SUCCEEDED(blogs->GetUnreadMB(key, &item))) (void)blogs->SetMBRead(item, 0);
  }
  (void)Util::Web::GotoMiniBlog(services, key);
}

}  // namespace

// The result tells whether the command was recognised, not whether it worked: 33295 without a
// stored folder opens nothing and still gives true.
bool RunSharedCommand(const ServiceSource& services, UINT command, DWORD key) {
  switch (command) {
    case kMiniBlogCommand:
      OpenMiniBlog(services, key);
      return true;
    case kReceivedFilesCommand:
      OpenReceivedFiles(services);
      return true;
    case kFileSettingsCommand:
      if (const auto config = FindService<IUserConfigMgr>(services)) (void)config->ShowConfigDlg(kFileSettingsPage);
      return true;
    default:
      return false;
  }
}

HRESULT SendWindowEvent(const ServiceSource& services, DWORD key, LONG kind, int event, IBaseData* data) {
  const ComPtr<IChatSession> session = FindConversationSession(services, key, kind);
  return session ? session->OnWindowEvent(event, data) : E_FAIL;
}

void SendHeaderMouse(const ServiceSource& services, DWORD key, LONG kind, BYTE code) {
  ComPtr<IBaseData> data;
  if (!BaseData::CreateData(data.Put())) return;
  (void)data->SetByte(kChatMouseEventKey, code);
  (void)SendWindowEvent(services, key, kind, kChatEventHeaderMouse, data.get());
}

// Unlike the header's mouse events, this goes through OnNotify and has no event code; the session
// tells notices apart by the fields set here.
void NotifyViewLink(const ServiceSource& services, DWORD key, LONG kind, WPARAM type, LPARAM id) {
  ComPtr<IBaseData> data;
  if (!BaseData::CreateData(data.Put())) return;
  (void)data->SetInt(u"nMsgType", INT(type));
  (void)data->SetDword(u"dwID", DWORD(id));
  if (const ComPtr<IChatSession> session = FindConversationSession(services, key, kind))
    (void)session->OnNotify(data.get());
}

}  // namespace talkpane
