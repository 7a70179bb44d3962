// The frame manager: offers go to the contact's open chat window or are kept for it with a
// routed notice; sends open the file page; a window with transfers asks before it closes.
#include "../items/file_item_fixture.h"
#include "frame/file_transfer_frame_mgr.h"
#include "interfaces/homedeck.h"
#include "items/file_item_wnd.h"
#include "panel/send_file_dlg.h"
#include "sidebar/chat_side_bar.h"
#include "testing/manual_clock.h"
#include "testing/stubs/fake_homedeck.h"
#include "window/chat_dlg.h"

using namespace Qt::StringLiterals;
using namespace talkpane;

namespace {

testing_ui::UiCoreOptions frameCoreOptions() {
  testing_ui::UiCoreOptions options = FileItemCoreOptions();
  for (auto& component : testing_ui::ChatFakeComponents()) options.extra.push_back(component);
  for (auto& component : testing_ui::ChatWindowFakeComponents()) options.extra.push_back(component);
  return options;
}

// The behaviour fields of a routed item, in the order ShowTip, PlaySound, AddTray, Dispose.
std::vector<BOOL> behaviours(const testing_ui::ChatFakeState::Routed& routed) {
  std::vector<BOOL> flags;
  for (const char16_t* name :
       {u"bMsgBehavior_ShowTip", u"bMsgBehavior_PlaySound", u"bMsgBehavior_AddTray", u"bMsgBehavior_Dispose"}) {
    BOOL flag = 2;
    (void)routed.behaviours->GetBool(name, &flag);
    flags.push_back(flag);
  }
  return flags;
}

class FrameMgrTest : public FileItemFixture {
 protected:
  FrameMgrTest() : FileItemFixture(frameCoreOptions()) {}
  void SetUp() override {
    FileItemFixture::SetUp();
    testing_ui::State().chatSessions->open.clear();
  }
  void TearDown() override {
    frames.reset();
    window.reset();
  }

  // The chat window with the peer (a buddy), of a buddy session or of a temporary one.
  CChatDlg& openWindow(LONG kind = kChatSessionBuddy) {
    window = std::make_unique<CChatDlg>();
    EXPECT_TRUE(window->Create(kChatDlgTemplate, nullptr));
    window->Init(kind, kPeer);
    window->MoveWindow(0, 0, 700, 560);
    window->ShowWindow(SW_SHOW);
    windowSession = testing_stubs::FakeChatSession::Make(window->GetSafeHwnd());
    testing_ui::State().chatSessions->open[{kPeer, kind}] = ComPtr<IChatSession>(windowSession.get());
    return *window;
  }
  int windowRecords() const {
    return int(std::count(windowSession->actions.begin(), windowSession->actions.end(), kChatActionShowPack));
  }
  CSendFileDlg* FilePage() const {
    CChatSideBar* bar = window ? window->SideBar() : nullptr;
    return bar ? dynamic_cast<CSendFileDlg*>(bar->Page(kSidePageFiles)) : nullptr;
  }

  testing_support::ScopedManualClock clock;
  ComPtr<CFileTransferFrameMgr> frames = CFileTransferFrameMgr::Make();
  std::unique_ptr<CChatDlg> window;
  ComPtr<testing_stubs::FakeChatSession> windowSession;
};

TEST_F(FrameMgrTest, OffersWhileTheWindowIsClosedAreKeptRoutedAndShownWhenTheMessageIsOpened) {
  EXPECT_EQ(frames->OnFileRequest(kPeer, 7, u"a.txt"_s, 100, 0, nullptr), S_OK);
  EXPECT_EQ(frames->OnFileRequest(kPeer, 8, u"b.txt"_s, 200, 0, nullptr), S_OK);
  ASSERT_EQ(frames->PendingRequests().at(kPeer).size(), 2u);
  EXPECT_EQ(frames->PendingRequests().at(kPeer)[1].fileName, u"b.txt"_s);
  EXPECT_TRUE(frames->IsAnnounced(kPeer));
  const auto& routed = testing_ui::ChatState().routed;
  ASSERT_EQ(routed.size(), 2u);
  for (const auto& item : routed) {
    QString key, sub;
    (void)BaseData::GetStr(item.item.get(), u"key", key);
    (void)BaseData::GetStr(item.item.get(), u"subtype", sub);
    EXPECT_EQ(item.route, u"buddy"_s);
    EXPECT_EQ(key, u"20001"_s);
    EXPECT_EQ(sub, u"fileTransfer"_s);
    EXPECT_EQ(behaviours(item), (std::vector<BOOL>{FALSE, FALSE, FALSE, FALSE}));
  }

  // The sender gives up on the first before anybody saw it: a notice is kept instead.
  EXPECT_EQ(frames->OnComplete(kPeer, 7, TransferResultCode::kCancelledByPeer, nullptr), S_OK);
  EXPECT_EQ(frames->PendingRequests().at(kPeer).size(), 1u);
  EXPECT_NE(frames->PendingNotice(kPeer), nullptr);

  // Opening the queued message shows the notice and offers the request still live: nothing
  // else would offer it again, as the queued message is gone.
  openWindow();
  EXPECT_EQ(frames->OnMsgChainOpen(u"buddy"_s, u"fileTransfer"_s, u"20001"_s), S_OK);
  EXPECT_EQ(windowRecords(), 1);
  EXPECT_EQ(frames->PendingNotice(kPeer), nullptr);
  EXPECT_TRUE(frames->PendingRequests().empty());
  ASSERT_NE(FilePage(), nullptr);
  ASSERT_EQ(FilePage()->ItemCount(), 1);
  EXPECT_EQ(FilePage()->Item(0)->Cookie(), 8u);
  EXPECT_EQ(FilePage()->Item(0)->State(), kItemOffered);
  // Shown once: opening it again adds nothing.
  EXPECT_EQ(frames->ShowPendingItems(kPeer), S_OK);
  EXPECT_EQ(FilePage()->ItemCount(), 1);
  EXPECT_EQ(frames->ShowPendingItems(kSelf + 5), E_FAIL);  // never announced
}

// An offer kept while the window was closed ends unseen after the window opened: it is told as
// one that ended unseen, never offered later as if it were still live.
TEST_F(FrameMgrTest, AKeptOfferThatEndsWhileTheWindowIsOpenIsNotOfferedLater) {
  EXPECT_EQ(frames->OnFileRequest(kPeer, 7, u"a.txt"_s, 100, 0, nullptr), S_OK);
  openWindow();
  EXPECT_EQ(frames->OnComplete(kPeer, 7, TransferResultCode::kCancelledByPeer, nullptr), S_OK);
  EXPECT_TRUE(frames->PendingRequests().empty());
  EXPECT_EQ(frames->ShowPendingItems(kPeer), S_OK);
  EXPECT_EQ(windowRecords(), 1);
  EXPECT_EQ(FilePage(), nullptr);
}

// A temporary chat stays open when its contact becomes a buddy: the offer shows there.
TEST_F(FrameMgrTest, AnOfferFromABuddyShowsInTheTemporaryWindowOpenWithHim) {
  openWindow(kChatSessionTemp);
  EXPECT_EQ(frames->OnFileRequest(kPeer, 7, u"report.txt"_s, 2048, 0, nullptr), S_OK);
  ASSERT_NE(FilePage(), nullptr);
  ASSERT_EQ(FilePage()->ItemCount(), 1);
  EXPECT_EQ(FilePage()->Item(0)->Cookie(), 7u);
  EXPECT_TRUE(frames->PendingRequests().empty());
}

TEST_F(FrameMgrTest, FlaggedOffersLeaveANoticeAndNoRequest) {
  ComPtr<IBaseData> flagged = testing_ui::NewData();
  (void)flagged->SetByte(u"cSecurityFlag", 1);
  (void)flagged->SetStr(u"strSecurityPrompt", u"refused by your settings");
  // Window closed: one notice is kept, a second flagged offer adds nothing to it.
  EXPECT_EQ(frames->OnFileRequest(kPeer, 7, u"a.exe"_s, 100, 0, flagged.get()), S_OK);
  IIMMsgPack* kept = frames->PendingNotice(kPeer);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(frames->OnFileRequest(kPeer, 8, u"b.exe"_s, 100, 0, flagged.get()), S_OK);
  EXPECT_EQ(frames->PendingNotice(kPeer), kept);
  EXPECT_TRUE(frames->PendingRequests().empty());
  EXPECT_FALSE(frames->IsAnnounced(kPeer));
  ASSERT_EQ(testing_ui::ChatState().routed.size(), 2u);
  EXPECT_EQ(behaviours(testing_ui::ChatState().routed[0]), (std::vector<BOOL>{TRUE, FALSE, FALSE, FALSE}));

  // Window open: the notice shows at once and no item is added.
  openWindow();
  EXPECT_EQ(frames->OnFileRequest(kPeer, 9, u"c.exe"_s, 100, 0, flagged.get()), S_OK);
  EXPECT_EQ(std::count(windowSession->actions.begin(), windowSession->actions.end(), kChatActionShowPack), 1);
  EXPECT_EQ(FilePage(), nullptr);
}

TEST_F(FrameMgrTest, OfferToAnOpenWindowBecomesAnItemOfItsFilePage) {
  openWindow();
  EXPECT_EQ(frames->OnFileRequest(kPeer, 7, u"report.txt"_s, 2048, 0, nullptr), S_OK);
  CSendFileDlg* page = FilePage();
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->ItemCount(), 1);
  EXPECT_EQ(page->Item(0)->State(), kItemOffered);
  EXPECT_EQ(page->Item(0)->Cookie(), 7u);
  EXPECT_TRUE(frames->PendingRequests().empty());
  ASSERT_EQ(testing_ui::ChatState().routed.size(), 1u);
  EXPECT_EQ(behaviours(testing_ui::ChatState().routed[0]), (std::vector<BOOL>{TRUE, FALSE, TRUE, TRUE}));

  // Closing asks first; a declined box keeps the window.
  testing_ui::State().homedeck->answers[u"ShowMessageBox"_s] = E_FAIL;
  BOOL allow = TRUE;
  EXPECT_EQ(frames->QueryClose(kPeer, &allow), S_OK);
  EXPECT_FALSE(allow);
  ASSERT_EQ(testing_ui::State().homedeck->boxes.size(), 1u);
  EXPECT_EQ(testing_ui::State().homedeck->boxes[0].kind, homedeck::kBoxYesNo);

  // The window goes: the offer is refused.
  EXPECT_EQ(frames->OnSessionEvent(kPeer, kChatSessionEvtClosing), S_OK);
  EXPECT_EQ(calls(), std::vector<QString>{u"Refuse 20001 7"_s});
}

TEST_F(FrameMgrTest, ClosingAWindowWithoutAFilePageAsksNothing) {
  openWindow();
  BOOL allow = TRUE;
  EXPECT_EQ(frames->QueryClose(kPeer, &allow), S_OK);
  EXPECT_TRUE(allow);
  EXPECT_TRUE(testing_ui::State().homedeck->boxes.empty());
}

TEST_F(FrameMgrTest, SendFileOpensTheFilePageWithASendingItem) {
  openWindow();
  EXPECT_EQ(frames->SendFile(kPeer, BStr(u"/tmp/x.txt"_s).get()), S_OK);
  ASSERT_NE(FilePage(), nullptr);
  ASSERT_EQ(FilePage()->ItemCount(), 1);
  EXPECT_EQ(FilePage()->Item(0)->State(), kItemRequesting);
  EXPECT_EQ(calls(), std::vector<QString>{u"SendFile 20001 OSRoot:/tmp/x.txt"_s});

  // The last item ends: the page closes.
  EXPECT_EQ(FilePage()->Item(0)->EventSink()->OnComplete(kPeer, &kFileTransferAppId, 1, 6, nullptr), S_OK);
  clock->advance(0);
  EXPECT_EQ(FilePage(), nullptr);
}

TEST_F(FrameMgrTest, HandsItsRequestSinkOnlyForTheRequestPoint) {
  ComPtr<IUnknown> sink;
  EXPECT_EQ(frames->GetExtension(uuidof<IFileRequestSink>(), GUID{}, nullptr, sink.Put()), S_OK);
  ComPtr<IFileRequestSink> requests;
  ASSERT_TRUE(sink);
  EXPECT_EQ(sink->QueryInterface(requests.Put()), S_OK);
  IUnknown* untouched = nullptr;
  EXPECT_EQ(frames->GetExtension(uuidof<IFileTransferEvent>(), GUID{}, nullptr, &untouched), S_OK);
  EXPECT_EQ(untouched, nullptr);
}

}  // namespace
