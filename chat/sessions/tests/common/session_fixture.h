// A session of the common part alone: the kind's overridables record what the common part
// asks of them; group sessions get a recording group window.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include <QString>

#include "common/chat_session_base.h"
#include "interfaces/chat_session.h"
#include "interfaces/msg_pack.h"
#include "kernel/messages/msg_util.h"
#include "shared/base_data.h"
#include "testing/manual_clock.h"
#include "testing/ui/chat_fakes.h"
#include "testing/ui/fake_group_window.h"
#include "testing/ui/ui_core.h"

namespace session_test {

// The group whose window the group-session tests open.
inline constexpr DWORD kGroup = 50001;

class TestSession final : public CChatSessionBase {
 public:
  TestSession(DWORD key, LONG type) { SetKey(key, type); }

  BOOL QueryClose() override { return TRUE; }
  talkpane::SendOutcome SendMsgPack(IIMMsgPack* pack, IBaseData* sendData) override {
    sent.emplace_back(ComPtr<IIMMsgPack>(pack), ComPtr<IBaseData>(sendData));
    return outcome;
  }
  BOOL FilterMsgPack(IIMMsgPack*) override {
    ++filtered;
    return letThrough;
  }
  HRESULT OnOpen() override { return CreateWindow(); }
  HRESULT OnCreateTools() override { return S_OK; }

  talkpane::SendOutcome outcome = talkpane::SendOutcome::kSent;
  BOOL letThrough = TRUE;
  int filtered = 0;
  std::vector<std::pair<ComPtr<IIMMsgPack>, ComPtr<IBaseData>>> sent;
};

// Records the session events with whether the session still had its window then.
class EventSink final : public ComObject<EventSink, SingleThreadCount, IChatSessionEvt> {
 public:
  struct Event {
    DWORD key;
    int event;
    bool hadWindow;
  };
  HRESULT OnChatSessionEvt(DWORD key, int event, IBaseData*) override {
    events.push_back({key, event, session && session->GetWindowHandle() != nullptr});
    return S_OK;
  }
  HRESULT QueryCloseSession(DWORD, int, BOOL*) override { return S_OK; }

  const CChatSessionBase* session = nullptr;
  std::vector<Event> events;

 private:
  ~EventSink() = default;
};

inline testing_ui::UiCoreOptions CoreOptions(bool withSettings) {
  testing_ui::UiCoreOptions options;
  if (withSettings) options.extra.push_back(testing_ui::TalkpaneSettingComponent());
  options.objects.push_back({uuidof<IIMMsgPack>(), CLSID_MsgPack, QStringLiteral("libCommon.so")});
  return options;
}

// Makes the next group windows as recording windows and keeps a look at the newest.
class GroupWindows {
 public:
  GroupWindows() {
    talkpane::SetGroupWindowMaker([this] {
      auto window = std::make_unique<testing_ui::FakeGroupWindow>();
      newest = window.get();
      return window;
    });
  }
  ~GroupWindows() { talkpane::SetGroupWindowMaker({}); }
  GroupWindows(const GroupWindows&) = delete;
  GroupWindows& operator=(const GroupWindows&) = delete;

  testing_ui::FakeGroupWindow* newest = nullptr;
};

inline ComPtr<IIMMsgPack> NewPack() {
  ComPtr<IIMMsgPack> pack;
  (void)MsgUtil::CreateMsgPack(pack.Put());
  return pack;
}

inline void AddText(IIMMsgPack* pack, const QString& text) {
  ComPtr<IIMMsgText> part;
  if (SUCCEEDED(pack->AddElem(MSG_ELEM_TEXT, part.Put())) && part) (void)part->SetText(BaseData::Wide(text));
}

inline void AddPicture(IIMMsgPack* pack, const QString& path) {
  ComPtr<IIMMsgImage> part;
  if (SUCCEEDED(pack->AddElem(MSG_ELEM_IMAGE, part.Put())) && part) (void)part->SetPath(BaseData::Wide(path));
}

// A received item: the pack, and for groups and discussions the sender.
inline ComPtr<IBaseData> NewItem(IIMMsgPack* pack, DWORD sender = 0) {
  ComPtr<IBaseData> item;
  (void)BaseData::CreateData(item.Put());
  (void)item->SetUnknown(u"iMsgPack", uuidof<IIMMsgPack>(), pack);
  if (sender) {
    ComPtr<IBaseData> data;
    (void)item->CreateData(u"iMsgData", data.Put());
    (void)data->SetDword(u"dwSendUin", sender);
  }
  return item;
}

inline ComPtr<IBaseData> TextItem(const QString& text, DWORD sender = 0) {
  const ComPtr<IIMMsgPack> pack = NewPack();
  AddText(pack.get(), text);
  return NewItem(pack.get(), sender);
}

}  // namespace session_test
