#include "testing/ui/ui_core.h"

#include "interfaces/camera.h"
#include "interfaces/chat_session.h"
#include "interfaces/contact_info.h"
#include "interfaces/contact_relation.h"
#include "interfaces/contact_remark.h"
#include "interfaces/contact_searcher.h"
#include "interfaces/contact_status.h"
#include "interfaces/data_route.h"
#include "interfaces/discuss.h"
#include "interfaces/file_transfer.h"
#include "interfaces/group_mgr.h"
#include "interfaces/homedeck.h"
#include "interfaces/hot_keys.h"
#include "interfaces/im_center.h"
#include "interfaces/long_nick.h"
#include "interfaces/self_stock.h"
#include "interfaces/stock.h"
#include "interfaces/stock_reference.h"
#include "interfaces/sundrix.h"
#include "interfaces/talkpane_setting.h"
#include "testing/core/test_core.h"
#include "testing/login/contact_info_fakes.h"
#include "testing/login/login_fakes.h"
#include "testing/ui/chat_fakes.h"
#include "testing/ui/ui_state.h"

using namespace Qt::StringLiterals;

namespace testing_ui {

// Each entry gives a name, a class id, the library that serves it and the interfaces it is listed
// for. None of these is in UiCore's own list, so a test that needs them passes them as
// options.extra.
std::vector<testing_core::CoreComponent> ChatFakeComponents() {
  const QString fakes = u"libzv_ui_fakes.so"_s;
  return {
      {u"StockCodeSearcher"_s, CLSID_FakeStockCodeSearcher, fakes, {uuidof<IStockSearcher>()}},
      {u"StockReference"_s, CLSID_FakeStockReference, fakes, {uuidof<IStockReference>()}},
      {u"StockMarket"_s, CLSID_FakeStockMarket, fakes, {uuidof<IStockMarket>()}},
      {u"SameSelfStk"_s, CLSID_FakeSameSelfStk, fakes, {uuidof<ISameSelfStk>()}},
      {u"FileTransferFrame"_s, CLSID_FakeFileTransferFrame, fakes, {uuidof<IFileTransferFrameMgr>()}},
      {u"Camera"_s, CLSID_FakeCamera, fakes, {uuidof<ICameraMgr>()}},
      {u"HotKeys"_s, CLSID_FakeHotKeys, fakes, {uuidof<IHotKeyMgr>()}},
      {u"LongNicks"_s, CLSID_FakeLongNicks, fakes, {uuidof<ILongNickName>()}},
  };
}

std::vector<testing_core::CoreComponent> FileTransferFakeComponents() {
  const QString fakes = u"libzv_ui_fakes.so"_s;
  return {
      {u"FileTransfers"_s, CLSID_FakeFileTransfers, fakes, {uuidof<IFileTransferMgr>()}},
      {u"FileRoutes"_s, CLSID_FakeFileRoutes, fakes, {uuidof<IIMDataRouteCenter>()}},
  };
}

// Separate so that a test can register it alone. ChatWindowFakeComponents already contains it, so
// adding both would list the component twice.
testing_core::CoreComponent TalkpaneSettingComponent() {
  return {u"TalkpaneSetting"_s, CLSID_FakeTalkpaneSetting, u"libzv_ui_fakes.so"_s, {uuidof<ITalkpaneSetting>()}};
}

std::vector<testing_core::CoreComponent> ChatWindowFakeComponents() {
  return {
      TalkpaneSettingComponent(),
      {u"ExitFlow"_s, CLSID_FakeExitFlow, u"libzv_ui_fakes.so"_s, {uuidof<IExitFlow>()}},
  };
}

UiCore::UiCore(DWORD selfUin, UiCoreOptions options) {
  ResetState();
  ResetChatState();
  // The assignment discards what an earlier test left, so the user's number has to be written
  // after it; the same holds for StatusState below.
  testing_login::InfoWorld() = {};
  testing_login::InfoWorld().center->uin = selfUin;
  testing_login::StatusState() = {};
  testing_login::StatusState().status->selfUin = selfUin;

  const QString fakes = u"libzv_ui_fakes.so"_s;
  const QString login = u"libzv_login_fakes.so"_s;
  const QString info = u"libzv_contact_info_fakes.so"_s;
  std::vector<testing_core::CoreComponent> components{
      {u"Searcher"_s, CLSID_FakeContactSearcher, fakes, {uuidof<IContactSearcher>()}},
      {u"Remarks"_s, CLSID_FakeRemarks, fakes, {uuidof<IContactRemarkMgr>()}},
      {u"Info"_s, CLSID_FakeContactInfo, fakes, {uuidof<IContactInfoCore>()}},
      {u"Groups"_s, CLSID_FakeGroups, fakes, {uuidof<IGroupMgr>()}},
      {u"Discussions"_s, CLSID_FakeDiscussions, fakes, {uuidof<IDiscussMgr>()}},
      {u"Sessions"_s, CLSID_FakeChatSessions, fakes, {uuidof<IChatSessionMgr>()}},
      {u"Misc"_s, CLSID_FakeMiscApp, fakes, {uuidof<IMiscApp>()}},
      {u"Homedeck"_s, CLSID_FakeHomedeck, fakes, {uuidof<IHomedeckMgr>()}},
      {u"StockSearcher"_s, CLSID_FakeStockSearcher, fakes, {uuidof<ISelfStockSearcher>()}},
      {u"StockMgr"_s, CLSID_FakeStockMgr, fakes, {uuidof<ISelfStockMgr>()}},
      {u"Centre"_s, testing_login::CLSID_FakeInfoImCenter, info, {uuidof<IIMCenter>()}},
      {u"Relations"_s, testing_login::CLSID_FakeInfoRelations, info, {uuidof<IIMContactRelationMgr>()}},
      {u"Status"_s, testing_login::CLSID_FakeContactStatus, login, {uuidof<IContactStatusMgr>()}},
  };
  // Leaves IChatSessionMgr free for another provider. The filter runs before the extras are added,
  // so an entry in options.extra is kept even if it has the same class id.
  if (!options.fakeChatSessions)
    std::erase_if(components, [](const testing_core::CoreComponent& c) { return c.clsid == CLSID_FakeChatSessions; });
  components.insert(components.end(), options.extra.begin(), options.extra.end());
  m_core = std::make_unique<testing_core::TestCore>(components, options.objects);
}

UiCore::~UiCore() {
  // The core goes first so that its components are gone before the state they read is emptied.
  m_core.reset();
  ResetState();
  ResetChatState();
}

bool UiCore::ready() const { return m_core->started(); }

testing_core::TestCore& UiCore::core() { return *m_core; }

// Adding a number twice has no further effect, and the next UiCore drops it when it replaces
// InfoWorld.
void UiCore::addBuddy(DWORD uin) { testing_login::InfoWorld().buddies.insert(uin); }

}  // namespace testing_ui
