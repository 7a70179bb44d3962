// The file-transfer item: its states, the manager calls of its buttons, and what it reports.
#include <functional>

#include <QDir>
#include <QFontMetrics>
#include <QWidget>

#include "file_item_fixture.h"
#include "interfaces/file_transfer.h"
#include "items/file_item_owner.h"
#include "items/file_item_wnd.h"
#include "lookkit/button_ex.h"
#include "lookkit/drawing.h"
#include "port/ui/drawn_texts.h"
#include "port/ui/winuser.h"
#include "storage/file_view.h"
#include "testing/ui/fake_dialogs.h"

using namespace Qt::StringLiterals;
using namespace talkpane;

namespace {

constexpr DWORD kCookie = 7;

// Drives one item from three sides: offer() brings in a file, press() acts for the user and
// events() for the transfer manager. What the item does is read from calls(), notices(), records()
// and `removed`.
class FileItemTest : public FileItemFixture {
 protected:
  void SetUp() override {
    FileItemFixture::SetUp();
    // The host is visible because a button counts as visible only when its parent windows are,
    // which shown() relies on.
    ASSERT_TRUE(host.CreateEx(0, QString(), u"panel"_s, WS_POPUP | WS_VISIBLE, RECT{0, 0, 240, 400}, nullptr, 0));
    // A removal is only noted down and the item lives on, so a test can still look at its state
    // after it has ended.
    owner->onRemove = [this](DWORD cookie) { removed.push_back(cookie); };
    item->SetOwner(owner.get());
  }
  void TearDown() override {
    // The owner is cleared first, as its callback holds `this`. The item goes next, before the
    // window it is a child of.
    owner->Clear();
    item.reset();
    host.DestroyWindow();
  }

  // `received` above 0 makes it a resumed offer. The size is always 2048 bytes, shown as 2KB.
  void offer(DWORD received = 0, const QString& name = u"report.txt"_s) {
    ASSERT_TRUE(item->Create(32769, &host, RECT{0, 0, kItemWidth, kItemHeight}));
    item->ShowIncoming(kPeer, kCookie, name, 2048, received, nullptr);
  }
  // Sends the command straight to the item, so it also works for a button that is hidden or has
  // lost its meaning.
  void press(UINT id) { (void)item->SendMessage(WM_COMMAND, id, 0); }
  bool shown(UINT id) const { return item->Button(id)->IsWindowVisible(); }
  QString buttonText(UINT id) const { return item->Button(id)->GetWindowText(); }
  // Converts from screen to item coordinates, so the result does not depend on where the host
  // stands.
  CRect place(UINT id) const {
    CRect rect;
    item->Button(id)->GetWindowRect(&rect);
    item->ScreenToClient(&rect);
    return rect;
  }
  IFileTransferEvent* events() const { return item->EventSink(); }

  CWnd host;
  std::unique_ptr<CFileItemWnd> item = std::make_unique<CFileItemWnd>();
  ComPtr<FileItemOwnerSink> owner = FileItemOwnerSink::Make();
  std::vector<DWORD> removed;
};

TEST_F(FileItemTest, AcceptedOfferShowsProgressAndEndsWithARecord) {
  offer();
  EXPECT_EQ(item->State(), kItemOffered);
  EXPECT_EQ(item->Caption(), u"收到文件请求:"_s);
  EXPECT_TRUE(shown(kItemAcceptId) && shown(kItemSaveAsId));
  EXPECT_EQ(buttonText(kItemCancelId), u"拒绝"_s);
  EXPECT_EQ(notices(), QStringList{u"IDS_SENDFILE_BEREQUEST_BLUEBAR_TIP(report.txt,2KB)"_s});

  press(kItemAcceptId);
  // The folder stands before the bar and a full path after it. The accept button fills the first,
  // Save As the second.
  EXPECT_EQ(calls(), std::vector<QString>{u"Accept 20001 7 UserDataFileRecv:\\|"_s});
  EXPECT_EQ(item->State(), kItemReceiving);
  EXPECT_EQ(item->Caption(), u"接受文件:"_s);
  EXPECT_FALSE(shown(kItemAcceptId) || shown(kItemSaveAsId));
  EXPECT_EQ(buttonText(kItemCancelId), u"取消"_s);
  EXPECT_EQ(item->AmountText(), u"0K/2KB"_s);

  // Another cookie of the same peer changes nothing; more than the total shows the total.
  EXPECT_EQ(events()->OnProgress(kPeer, &kFileTransferAppId, kCookie + 1, 2048, 1024, 0, 4096), E_FAIL);
  EXPECT_EQ(item->AmountText(), u"0K/2KB"_s);
  EXPECT_EQ(events()->OnProgress(kPeer, &kFileTransferAppId, kCookie, 2048, 9999, 0, 1023), S_OK);
  EXPECT_EQ(item->AmountText(), u"2KB/2KB"_s);
  // The speed comes in bytes and is cut to whole kilobytes: 1023 is less than one, so it shows 0.
  EXPECT_EQ(item->SpeedText(), u"IDS_SENDFILE_TRANSFERING_TRANSFERSPEED(0)"_s);

  // The completion data names the file as it was saved.
  ComPtr<IBaseData> done = testing_ui::NewData();
  (void)done->SetStr(u"strSaveFileName", u"UserDataFileRecv:report.txt");
  EXPECT_EQ(events()->OnComplete(kPeer, &kFileTransferAppId, kCookie, 0, done.get()), S_OK);
  EXPECT_EQ(records(), 1);
  EXPECT_EQ(removed, std::vector<DWORD>{kCookie});
  EXPECT_EQ(item->State(), kItemEnded);
}

TEST_F(FileItemTest, CompletionsWithoutARecordStillEndTheItem) {
  // Neither result may leave a record, yet the owner must be told each time or the ended item
  // would stay in its panel.
  for (int result : {3, 6}) {
    // An ended item takes no further events, so each result gets a new one. The cookie is the
    // same, which is why it is expected twice in `removed`.
    item = std::make_unique<CFileItemWnd>();
    item->SetOwner(owner.get());
    offer();
    EXPECT_EQ(events()->OnComplete(kPeer, &kFileTransferAppId, kCookie, result, nullptr), S_OK);
    EXPECT_EQ(records(), 0) << result;
  }
  EXPECT_EQ(removed, (std::vector<DWORD>{kCookie, kCookie}));
}

TEST_F(FileItemTest, FailedAcceptNamesOnlyAFullDiskOrALongNameAndKeepsTheOffer) {
  // The folder in the full-disk notice depends on the machine, so it is worked out here in the
  // same form. The last case expects no notice at all.
  const struct {
    int error;
    QStringList notice;
  } cases[] = {
      {TransferResultCode::kNoSpace,
       {u"IDS_SENDFILE_ERROR_NO_ENOUGH_SPACE(%1)"_s.arg(
           StorageBase::File::ConvertToPureFile(u"UserDataFileRecv:\\"_s))}},
      {TransferResultCode::kNameTooLong, {u"IDS_SENDFILE_ERROR_FILE_FULL_NAME_TOO_LONG"_s}},
      {TransferResultCode::kCannotOpen, {}},
  };
  offer();
  const qsizetype offered = notices().size();
  testing_ui::ChatState().transfers.acceptAnswer = E_FAIL;
  for (const auto& c : cases) {
    testing_ui::ChatState().transfers.acceptError = c.error;
    // The offer and earlier cases have left notices of their own, so only those added by this
    // press are compared.
    const QStringList before = notices();
    press(kItemAcceptId);
    EXPECT_EQ(notices().mid(before.size()), c.notice) << c.error;
    // The offer has to stay open after a failure: the user can try again, and the next case
    // presses the same button.
    EXPECT_EQ(item->State(), kItemOffered);
  }
  EXPECT_GT(notices().size(), offered);
  EXPECT_TRUE(removed.empty());
}

TEST_F(FileItemTest, SaveAsAsksForAnyNameAndAcceptsToThatPath) {
  // Takes the place of the real file dialog and answers as cancelled until saveAnswer is set.
  testing_ui::FakeDialogs dialogs;
  offer(0, u"README"_s);
  press(kItemSaveAsId);  // cancelled
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(item->State(), kItemOffered);
  ASSERT_EQ(dialogs.requests.size(), 1u);
  EXPECT_EQ(dialogs.requests[0].initialName, u"README"_s);
  // A name without a dot serves whole as its own extension. The second filter still admits every
  // name.
  EXPECT_EQ(dialogs.requests[0].filter, u"README Files(*.README)|*.README|All Files(*.*)|*.*||"_s);

  // A path that does not exist yet is a fine answer.
  dialogs.saveAnswer = QDir::temp().filePath(u"not-there-yet/readme.txt"_s);
  press(kItemSaveAsId);
  EXPECT_EQ(calls(), std::vector<QString>{u"Accept 20001 7 |OSRoot:"_s + dialogs.saveAnswer});
  EXPECT_EQ(item->State(), kItemReceiving);
  EXPECT_EQ(notices().last(), u"IDS_SENDFILE_RECEIVE_BLUEBAR"_s);
}

TEST_F(FileItemTest, ResumedOfferOffersToContinueOrReceiveAgain) {
  // 1024 of the 2048 bytes are already there, so the two buttons change from accepting and saving
  // to continuing and starting again.
  offer(1024);
  EXPECT_EQ(buttonText(kItemAcceptId), u"IDS_SENDFILE_CONTINUE_RECEIVE"_s);
  EXPECT_EQ(buttonText(kItemSaveAsId), u"IDS_SENDFILE_RERECEIVE"_s);
  // Heights follow the font (see below).
  EXPECT_EQ(std::pair(place(kItemAcceptId).left, place(kItemAcceptId).right), (std::pair<LONG, LONG>(73, 121)));
  // Both buttons are 48 wide with a gap of 6: 73 to 121, then 127 to 175.
  EXPECT_EQ(std::pair(place(kItemSaveAsId).left, place(kItemSaveAsId).right), (std::pair<LONG, LONG>(127, 175)));
  EXPECT_EQ(notices(), QStringList{u"IDS_SENDFILE_RECVING_CONTINUE_REVEIVE(report.txt,2KB,1KB)"_s});
}

// Fonts here are taller than the skin's 12 pixels. In each form of the item every text it draws
// gets a rectangle that holds the whole text in the skin's font, and no two controls overlap.
TEST_F(FileItemTest, TextsShowWholeAndControlsDoNotOverlap) {
  // Widths are measured here, so three texts get real captions in place of their keys. The data is
  // read, changed and written back, which keeps the other texts.
  ComPtr<IBaseData> texts;
  ASSERT_EQ(BaseConfig::GetConfigData(u"platform"_s, texts.Put()), S_OK);
  for (const auto& [key, text] :
       {std::pair{u"IDS_SENDFILE_CONTINUE_RECEIVE", u"续传接收"}, std::pair{u"IDS_SENDFILE_RERECEIVE", u"重新接收"},
        std::pair{u"IDS_SENDFILE_TRANSFERING_TRANSFERSPEED", u"%sKB/秒"}})
    (void)texts->SetStr(key, text);
  ASSERT_EQ(BaseConfig::SetConfigData(u"platform"_s, texts.get(), 0), S_OK);
  const QFontMetrics metrics(g_DefaultFont.GetFont()->GetQFont());
  const struct {
    const char* form;
    std::function<void()> reach;
  } forms[] = {
      {"offer", [this] { offer(0, u"年度报告汇总.xls"_s); }},
      {"resumed offer", [this] { offer(1024); }},
      {"receiving",
       [this] {
         ASSERT_TRUE(item->Create(32769, &host, RECT{0, 0, kItemWidth, kItemHeight}));
         // 1023 MB in all, 1000 MB of it received, at 1023 KB a second: long numbers that put the
         // amount and speed texts to the test.
         item->ShowIncoming(kPeer, kCookie, u"video.mp4"_s, 1023u << 20, 0, nullptr);
         press(kItemAcceptId);
         (void)events()->OnProgress(kPeer, &kFileTransferAppId, kCookie, 1023u << 20, 1000u << 20, 0, 1023u << 10);
       }},
  };
  // Has to be on before the item is painted, since the texts are noted while they are drawn.
  port::ui::RecordDrawnTexts(true);
  for (const auto& f : forms) {
    item = std::make_unique<CFileItemWnd>();
    f.reach();
    // Grabbing the widget paints it with its children, and this fills the lists that DrawnTexts
    // reads below.
    QWidget* const window = item->Widget();
    (void)window->grab();
    std::vector<QRect> places;
    int drawn = 0;
    for (const QWidget* control : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      // Buttons hidden in this form keep a geometry that may overlap others, so they are left out.
      if (!control->isVisibleTo(window)) continue;
      places.push_back(control->geometry());
      for (const port::ui::DrawnText& text : port::ui::DrawnTexts(control)) {
        const std::string label = std::string(f.form) + ": " + text.text.toStdString();
        EXPECT_GE(text.rect.width(), metrics.horizontalAdvance(text.text)) << label;
        EXPECT_GE(text.rect.height(), metrics.height()) << label;
        EXPECT_TRUE(control->rect().contains(text.rect)) << label;
        drawn += text.text.isEmpty() ? 0 : 1;
      }
    }
    EXPECT_GE(drawn, 5) << f.form;  // caption, name, amount and two buttons at least
    // Each visible control must lie inside the item, and each pair is compared once.
    for (size_t i = 0; i < places.size(); ++i) {
      EXPECT_TRUE(window->rect().contains(places[i])) << f.form << " " << i;
      for (size_t j = i + 1; j < places.size(); ++j)
        EXPECT_FALSE(places[i].intersects(places[j])) << f.form << " " << i << " and " << j;
    }
  }
  // The switch is not tied to this item, so it is turned off again for the tests that follow.
  port::ui::RecordDrawnTexts(false);
}

TEST_F(FileItemTest, CancelButtonDependsOnTheState) {
  // Offered: refused, with a record.
  offer();
  press(kItemCancelId);
  EXPECT_EQ(calls(), std::vector<QString>{u"Refuse 20001 7"_s});
  EXPECT_EQ(records(), 1);
  EXPECT_EQ(removed, std::vector<DWORD>{kCookie});
  // Ended: nothing more.
  press(kItemCancelId);
  EXPECT_EQ(calls().size(), 1u);
}

TEST_F(FileItemTest, OutgoingRequestIsCancelledOrClosedByItsState) {
  // The fake manager gives this cookie to the sending, and the item then answers to events that
  // carry it.
  testing_ui::ChatState().transfers.sendCookie = 9;
  // The request goes out before the item has a window; the window made below shows the state
  // already reached.
  ASSERT_EQ(item->StartSend(u"OSRoot:/tmp/a.txt"_s, kPeer), S_OK);
  EXPECT_EQ(calls(), std::vector<QString>{u"SendFile 20001 OSRoot:/tmp/a.txt"_s});
  EXPECT_EQ(item->State(), kItemRequesting);
  ASSERT_TRUE(item->Create(32769, &host, RECT{0, 0, kItemWidth, kItemHeight}));
  EXPECT_EQ(item->Caption(), u"发送文件请求:"_s);

  // Acceptance brings the total size, 4096 bytes or 4KB, and moves the item from requesting to
  // sending.
  EXPECT_EQ(events()->OnAccepted(kPeer, &kFileTransferAppId, 9, 4096), S_OK);
  EXPECT_EQ(item->State(), kItemSending);
  EXPECT_EQ(item->AmountText(), u"0K/4KB"_s);
  EXPECT_EQ(notices(), QStringList{u"IDS_SENDFILE_BEACCEPT"_s});
  EXPECT_EQ(item->CancelByState(), S_OK);
  // A running transfer is closed, whereas an offer not yet accepted is refused.
  EXPECT_EQ(calls().back(), u"Close 20001 9"_s);
  EXPECT_EQ(item->State(), kItemEnded);
  EXPECT_TRUE(removed.empty());  // the window's going is the panel's business
}

TEST_F(FileItemTest, RefusedRequestIsReportedAndRemoved) {
  testing_ui::ChatState().transfers.sendCookie = 9;
  ASSERT_EQ(item->StartSend(u"OSRoot:/tmp/annual_report_2011.xls"_s, kPeer), S_OK);
  ComPtr<IBaseData> report = testing_ui::NewData();
  (void)report->SetStr(u"strFileName", u"OSRoot:/tmp/annual_report_2011.xls");
  (void)report->SetInt(u"nResult", TransferResultCode::kSameFile);
  // E_FAIL is the expected answer although the report was handled, so the notice and the removal
  // are what show the effect.
  EXPECT_EQ(events()->OnReportTransferInfo(kPeer, &kFileTransferAppId, 9, 1, report.get()), E_FAIL);
  EXPECT_EQ(notices(), QStringList{u"IDS_SENDFILE_ERROR_FILE_SEND_REPEAT(annu...011.xls)"_s});
  EXPECT_EQ(removed, std::vector<DWORD>{9});
}

// Each failed sending is told with the text of its result: with the file's name, with the
// folder after the alias for a full disk, bare for a lost connection, and as unknown for any
// other code.
TEST_F(FileItemTest, FailedSendingsAreToldByTheirResult) {
  struct Case {
    int result;
    QString notice;
  };
  const Case cases[] = {
      {TransferResultCode::kRefusedByPeer, u"IDS_SENDFILE_ERROR_FILE_SEND_BEREFUSE(a.txt)"_s},
      {TransferResultCode::kFileMissing, u"IDS_SENDFILE_ERROR_OPENFILEFAIL(a.txt)"_s},
      {TransferResultCode::kCannotOpen, u"IDS_SENDFILE_ERROR_FILE_OPEN_FAIL(a.txt)"_s},
      {TransferResultCode::kFileEmpty, u"IDS_SENDFILE_ERROR_FILE_SIZE_ZERO(a.txt)"_s},
      {TransferResultCode::kTooLarge, u"IDS_SENDFILE_ERROR_FILE_SIZE_TOO_BIG(a.txt)"_s},
      {TransferResultCode::kNameTooLong, u"IDS_SENDFILE_ERROR_FILE_NAME_TOO_LONG(a.txt)"_s},
      {TransferResultCode::kConnectionFailed, u"IDS_SENDFILE_ERROR_CONNECT_FAIL"_s},
      {TransferResultCode::kNoSpace, u"IDS_SENDFILE_ERROR_NO_ENOUGH_SPACE(tmp)"_s},
      {TransferResultCode::kSenderBusy, u"IDS_SENDFILE_ERROR_UNKNOW(a.txt)"_s},
  };
  // Each sending has its own cookie, so a report can only belong to the item of its own case.
  DWORD cookie = 9;
  for (const Case& c : cases) {
    // A failure ends its item: each case sends through a new one.
    item = std::make_unique<CFileItemWnd>();
    item->SetOwner(owner.get());
    testing_ui::ChatState().transfers.sendCookie = cookie;
    ASSERT_EQ(item->StartSend(u"OSRoot:/tmp/a.txt"_s, kPeer), S_OK);
    ComPtr<IBaseData> report = testing_ui::NewData();
    (void)report->SetStr(u"strFileName", u"OSRoot:/tmp/a.txt");
    (void)report->SetInt(u"nResult", c.result);
    EXPECT_EQ(events()->OnReportTransferInfo(kPeer, &kFileTransferAppId, cookie, 1, report.get()), E_FAIL);
    // Taking back() of an empty list is undefined, so the test stops here if nothing was told.
    ASSERT_FALSE(notices().isEmpty());
    // Notices pile up over the cases. As no two expected texts are alike, one left from the case
    // before cannot pass for this one.
    EXPECT_EQ(notices().back(), c.notice) << c.result;
    ++cookie;
  }
}

}  // namespace
