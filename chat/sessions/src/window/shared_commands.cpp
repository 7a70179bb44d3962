#include "window/shared_commands.h"

#include "interfaces/chat_session.h"
#include "interfaces/miniblog_current.h"
#include "interfaces/talkpane_setting.h"
#include "interfaces/user_dialogs.h"
#include "kernel/web/web_entry.h"
#include "port/bstr.h"
#include "port/ui/file_open.h"
#include "shared/base_data.h"
#include "shared/cs_cmd.h"

using CsCmd::Service;

namespace talkpane {

namespace {

constexpr LONG kFileSettingsPage = 5;

ComPtr<IChatSession> FindConversationSession(DWORD key, LONG kind) {
  const auto sessions = Service<IChatSessionMgr>();
  ComPtr<IChatSession> session;
  if (sessions && FAILED(sessions->FindSession(key, kind, session.put()))) session.reset();
  return session;
}

void openReceivedFiles() {
  const auto settings = Service<ITalkpaneSetting>();
  BStr folder;
  if (!settings || FAILED(settings->GetRecvFilePath(folder.put())) || folder.toQString().isEmpty()) return;
  (void)port::ui::fileOpener().openFolder(folder.toQString());
}

// The unread miniblog item is marked read before the miniblog opens.
void openMiniBlog(DWORD key) {
  if (const auto blogs = Service<IMiniBlog2Mgr>()) {
    INT64 item = 0;
    if (SUCCEEDED(blogs->GetUnreadMB(key, &item))) (void)blogs->SetMBRead(item, 0);
  }
  (void)Util::Web::GotoMiniBlog(key);
}

}  // namespace

bool RunSharedCommand(UINT command, DWORD key) {
  switch (command) {
    case kMiniBlogCommand:
      openMiniBlog(key);
      return true;
    case kReceivedFilesCommand:
      openReceivedFiles();
      return true;
    case kFileSettingsCommand:
      if (const auto config = Service<IUserConfigMgr>()) (void)config->ShowConfigDlg(kFileSettingsPage);
      return true;
    default:
      return false;
  }
}

HRESULT SendWindowEvent(DWORD key, LONG kind, int event, IBaseData* data) {
  const ComPtr<IChatSession> session = FindConversationSession(key, kind);
  return session ? session->OnWindowEvent(event, data) : E_FAIL;
}

void SendHeaderMouse(DWORD key, LONG kind, BYTE code) {
  ComPtr<IBaseData> data;
  if (!BaseData::CreateData(data.put())) return;
  (void)data->SetByte(kChatMouseEventKey, code);
  (void)SendWindowEvent(key, kind, kChatEventHeaderMouse, data.get());
}

void NotifyViewLink(DWORD key, LONG kind, WPARAM type, LPARAM id) {
  ComPtr<IBaseData> data;
  if (!BaseData::CreateData(data.put())) return;
  (void)data->SetInt(u"nMsgType", INT(type));
  (void)data->SetDword(u"dwID", DWORD(id));
  if (const ComPtr<IChatSession> session = FindConversationSession(key, kind)) (void)session->OnNotify(data.get());
}

}  // namespace talkpane
