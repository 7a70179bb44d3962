// The abuse report dialog over a real history: the reported person's records taken as
// evidence once, the report sent once, the reply closing or keeping the dialog, and the
// member picked by name in a group.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include "interfaces/abuse_report.h"
#include "interfaces/contact_info.h"
#include "interfaces/msg_pack.h"
#include "interfaces/msg_storage.h"
#include "kernel/messages/msg_util.h"
#include "port/bstr.h"
#include "report/report_page.h"
#include "report/spiteful_report_dlg.h"
#include "shared/base_data.h"
#include "shared/field_read.h"
#include "testing/stubs/fake_homedeck.h"
#include "testing/ui/fake_web_page.h"
#include "testing/ui/recording_window.h"
#include "testing/ui/ui_core.h"
#include "testing/ui/ui_state.h"
#include "widgetry/messages.h"
#include "widgetry/search_list.h"
#include "widgetry/select_wnd.h"

using namespace Qt::StringLiterals;
using namespace sundrix::dialogs;

namespace {

constexpr DWORD kSelf = 10000;
constexpr DWORD kPeer = 20002;
constexpr DWORD kOther = 30003;
constexpr DWORD kGroupId = 808;

// Stands in for the report service. It stores the report and the reply sink without answering, so
// a test decides when the reply comes and can send more than one through the same sink.
class FakeReports final : public ComObject<FakeReports, SingleThreadCount, ISpitefulReportMgr> {
 public:
  std::vector<ComPtr<IBaseData>> reports;
  ComPtr<ISinkHelper> sink;
  HRESULT Report(DWORD, IBaseData* report, ISinkHelper* replies) override {
    reports.emplace_back(report);
    sink = ComPtr<ISinkHelper>(replies);
    return S_OK;
  }

 private:
  ~FakeReports() = default;
};

class ReportDialogTest : public ::testing::Test {
 protected:
  // The records go through a real message store in a temporary directory. The store has to be open
  // before save is called, and a failed ASSERT here keeps the test body from running.
  void SetUp() override {
    ASSERT_TRUE(core.ready());
    storage = core.core().service<IMsgStorage>();
    ASSERT_TRUE(storage);
    ASSERT_EQ(storage->Open(BStr(dir.filePath(u"history.db"_s)).get(), BStr(u"k"_s).get()), S_OK);
  }

  // Writes one text record to the history and returns its id. Sender and conversation are
  // separate: by default a record from kOther also lands in the conversation with kPeer, which is
  // what lets a test tell filtering by sender from filtering by conversation.
  LONG save(DWORD sender, const QString& text, qint64 time, const char16_t* aspect = MsgAspect::kBuddy,
            DWORD conversation = kPeer) {
    ComPtr<IIMMsgPack> pack;
    EXPECT_TRUE(MsgUtil::CreateMsgPack(pack.Put()));
    ComPtr<IIMMsgText> part;
    EXPECT_EQ(pack->AddElem(MSG_ELEM_TEXT, part.Put()), S_OK);
    (void)part->SetText(BStr(text).get());
    MsgUtil::SetMsgTime(pack.get(), time);
    ComPtr<IBaseData> attributes;
    EXPECT_TRUE(BaseData::CreateData(attributes.Put()));
    attributes->AddRef();
    (void)MsgUtil::MakeMsgRecordInfo(attributes.get(), sender, kSelf, u"Peer"_s, u"me"_s, FALSE, FALSE);
    LONG id = -1;
    const ServiceSource history = [this](REFIID riid, void** service) {
      return storage->QueryInterface(riid, service);
    };
    EXPECT_TRUE(
        MsgUtil::SaveMsgRecord(history, QString::fromUtf16(aspect), conversation, pack.get(), attributes.get(), &id));
    return id;
  }

  // Opens the dialog over the parent window, with the store and contact service being real and the
  // report service and message boxes being fakes. It passes on what Open returns, so callers check
  // it for null before use.
  CSpitefulReportDlg* open(BYTE kind = kReportBuddy, DWORD id = kPeer) {
    const ServiceSource lookUp = [this](REFIID riid, void** service) -> HRESULT {
      if (riid == uuidof<ISpitefulReportMgr>()) return reports->QueryInterface(riid, service);
      if (riid == uuidof<IHomedeckMgr>()) return homedeck->QueryInterface(riid, service);
      if (riid == uuidof<IMsgStorage>()) return storage->QueryInterface(riid, service);
      if (riid == uuidof<IContactInfoCore>())
        return core.core().service<IContactInfoCore>()->QueryInterface(riid, service);
      *service = nullptr;
      return E_NOINTERFACE;
    };
    return CSpitefulReportDlg::Open(kind, id, &parent, lookUp);
  }

  // Reads the text of the evidence control, which is also what a report sends as its content.
  static QString Evidence(CSpitefulReportDlg& dialog) { return dialog.GetDlgItem(kIdEvidence)->GetWindowText(); }
  static void Click(CWnd& dialog, int id) { (void)dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

  testing_ui::FakeWebPages pages;
  testing_ui::UiCore core{kSelf,
                          {.extra = {{u"History"_s, CLSID_CMsgStorage, u"libKernel.so"_s, {uuidof<IMsgStorage>()}}},
                           .objects = {{uuidof<IIMMsgPack>(), CLSID_MsgPack, u"libCommon.so"_s}}}};
  QTemporaryDir dir;
  ComPtr<IMsgStorage> storage;
  ComPtr<FakeReports> reports = FakeReports::Make();
  ComPtr<testing_stubs::FakeHomedeck> homedeck = testing_stubs::FakeHomedeck::Make();
  testing_ui::RecordingWindow parent{{}};
};

// Both people write 25 records into the same conversation, interleaved and with equal times. The
// dialog has to pick by sender and then keep the newest ten, which are "buy 15" to "buy 24".
TEST_F(ReportDialogTest, APersonsNewestRecordsAreTakenOnceAsEvidence) {
  testing_ui::State().contacts[kPeer] = {u"Peer Li"_s, 0};
  std::vector<LONG> mine;
  for (int i = 0; i < 25; ++i) {
    mine.push_back(save(kPeer, u"buy %1"_s.arg(i), 1772600000 + i));
    (void)save(kOther, u"other %1"_s.arg(i), 1772600000 + i);
  }
  CSpitefulReportDlg* dialog = open();
  ASSERT_TRUE(dialog);
  EXPECT_FALSE(parent.IsWindowEnabled()) << "the chat window stays disabled while the report is open";
  EXPECT_TRUE(dialog->IsWindowEnabled()) << "the report itself takes input";
  EXPECT_EQ(dialog->GetDlgItem(kIdReportedName)->GetWindowText(), u"Peer Li (20002)"_s);
  std::vector<LONG> shown;
  for (const auto& [id, text] : dialog->RecordView().Evidence()) shown.push_back(id);
  // Comparing whole vectors fixes the count, the choice and the ascending order of ids at once.
  EXPECT_EQ(shown, std::vector<LONG>(mine.end() - 10, mine.end()));
  EXPECT_TRUE(pages.lastPage()->ToHtml().contains(u"buy 24"_s));
  EXPECT_FALSE(pages.lastPage()->ToHtml().contains(u"other 24"_s));

  // An anchor of this kind takes no record by itself, as the tests of ReadReportNavigation show.
  // The double click on it is what adds the record.
  const QUrl newest(RecordAnchor(u"cg"_s, mine.back()));
  pages.lastPage()->doubleClick(newest);
  pages.lastPage()->doubleClick(newest);
  // The second double click on the same record must leave the evidence as it was.
  EXPECT_EQ(Evidence(*dialog).count(u"buy 24"_s), 1);
  Click(*dialog, kIdReportCancel);
  EXPECT_TRUE(parent.IsWindowEnabled());
  // The cancelled dialog deletes itself through a posted event. Running it here clears the object
  // away while the fixture is still whole.
  QCoreApplication::sendPostedEvents();
}

TEST_F(ReportDialogTest, TheReportIsSentOnceWithItsEvidence) {
  CSpitefulReportDlg* dialog = open(kReportTempUser, kOther);
  ASSERT_TRUE(dialog);
  // Without a known name the number stands as the name.
  EXPECT_EQ(dialog->GetDlgItem(kIdReportedName)->GetWindowText(), u"30003 (30003)"_s);
  Click(*dialog, kIdReportSubmit);
  // Empty evidence stops the report with a box owned by the dialog itself, and nothing reaches the
  // service.
  EXPECT_EQ(
      homedeck->boxes,
      (std::vector<testing_stubs::FakeHomedeck::Box>{{u"提示"_s, u"请选择举报证据"_s, homedeck::kBoxOk, dialog}}));
  EXPECT_TRUE(reports->reports.empty());

  // Evidence need not come from a record: text placed straight into the control is enough to
  // submit.
  dialog->GetDlgItem(kIdEvidence)->SetWindowText(u"spam"_s);
  Click(*dialog, kIdReportSubmit);
  // The first report has no reply yet, so this click must not send a second one.
  Click(*dialog, kIdReportSubmit);
  ASSERT_EQ(reports->reports.size(), 1u);
  IBaseData* sent = reports->reports[0].get();
  EXPECT_EQ(BaseData::ReadDword(sent, u"uin"), kOther);
  EXPECT_EQ(BaseData::ReadByte(sent, u"cType"), kReportTempUser);
  // Outside a group report the group number is sent as 0.
  EXPECT_EQ(BaseData::ReadDword(sent, u"dwGroupID"), 0u);
  EXPECT_EQ(BaseData::ReadStr(sent, u"content"), u"spam"_s);

  // A refusal keeps the dialog open with the failure in place of the evidence.
  (void)reports->sink->OnResult(CallbackResult::ServerError, nullptr);
  EXPECT_EQ(Evidence(*dialog), u"提交恶意用户失败，请稍后再试!"_s);
  // The refusal does not arm the button again. The count stays at 1 although the evidence control
  // now holds text, namely the failure message.
  Click(*dialog, kIdReportSubmit);
  EXPECT_EQ(reports->reports.size(), 1u);
  (void)reports->sink->OnResult(CallbackResult::Success, nullptr);
  // The same sink has now received a second reply, and success closes the window at once. The
  // object itself is still there to be asked, because its deletion waits for the posted events
  // below.
  EXPECT_FALSE(dialog->GetSafeHwnd());
  EXPECT_TRUE(parent.IsWindowEnabled());
  QCoreApplication::sendPostedEvents();
}

// The texts of the records the view shows.
std::vector<QString> ShownTexts(CSpitefulReportDlg& dialog) {
  // The texts follow the order in which Evidence() yields its records; the ids are dropped.
  std::vector<QString> texts;
  for (const auto& [id, text] : dialog.RecordView().Evidence()) texts.push_back(text);
  return texts;
}

TEST_F(ReportDialogTest, AGroupReportNamesTheMemberPickedByName) {
  // The user is put in the group on purpose, so that the member list has somebody to leave out.
  testing_ui::State().groups[kGroupId] = {u"股友群"_s, 1, 0, {kSelf, kPeer, kOther}};
  testing_ui::State().contacts[kPeer] = {u"Peer Li"_s, 0};
  testing_ui::State().contacts[kOther] = {u"Other Wang"_s, 0};
  (void)save(kPeer, u"peer says"_s, 1772600000, MsgAspect::kGroup, kGroupId);
  (void)save(kOther, u"other says"_s, 1772600001, MsgAspect::kGroup, kGroupId);
  CSpitefulReportDlg* dialog = open(kReportGroup, kGroupId);
  ASSERT_TRUE(dialog);
  CSelectWnd* box = dialog->MemberBox();
  CSearchList* list = dialog->MemberList();
  ASSERT_TRUE(box && list);
  // In a group report the box for choosing a member takes the place of the fixed name, which is
  // hidden.
  EXPECT_EQ(dialog->GetDlgItem(kIdReportedMember), box);
  EXPECT_TRUE(box->IsWindowVisible());
  EXPECT_FALSE(dialog->GetDlgItem(kIdReportedName)->IsWindowVisible());

  // Without a chosen member nothing is sent, nor asked.
  dialog->GetDlgItem(kIdEvidence)->SetWindowText(u"spam"_s);
  Click(*dialog, kIdReportSubmit);
  // Evidence is already filled in, so the missing member is the one thing that holds the report
  // back, and it does so without a message box.
  EXPECT_TRUE(reports->reports.empty());
  EXPECT_TRUE(homedeck->boxes.empty());

  // Asking for all members lists everyone but the user under the box.
  (void)dialog->SendMessage(widgetry::kMsgSelectSearch, 0, 3);
  // Three members less the user leaves two rows.
  ASSERT_EQ(list->Rows().size(), 2u);
  EXPECT_TRUE(list->IsWindowVisible());
  CRect boxPlace;
  CRect listPlace;
  box->GetWindowRect(&boxPlace);
  list->GetWindowRect(&listPlace);
  // The list hangs just below the box: one pixel further left, four pixels down, with the right
  // edges level. For a box with left 100 and bottom 50 the list starts at 99 and 54.
  EXPECT_EQ(listPlace.left, boxPlace.left - 1);
  EXPECT_EQ(listPlace.top, boxPlace.bottom + 4);
  EXPECT_EQ(listPlace.right, boxPlace.right);
  (void)dialog->SendMessage(widgetry::kMsgSelectSearch, 0, 2);
  EXPECT_FALSE(list->IsWindowVisible()) << "an emptied box hides the list";

  // The row is also the number of Down keys pressed before Return. Row 0 needs none, so the first
  // entry must already be selected when the list opens, and row 1 shows that the selection starts
  // at the top again after an earlier pick.
  const struct {
    int row;
    DWORD member;
    QString name;
    QString records;
  } picks[] = {
      {0, kPeer, u"Peer Li (20002)"_s, u"peer says"_s},
      {1, kOther, u"Other Wang (30003)"_s, u"other says"_s},
  };
  for (const auto& pick : picks) {
    // Fresh text goes in on each round, so an empty control afterwards proves that the pick
    // cleared it and not that it was empty before.
    dialog->GetDlgItem(kIdEvidence)->SetWindowText(u"earlier evidence"_s);
    (void)dialog->SendMessage(widgetry::kMsgSelectSearch, 0, 3);
    for (int i = 0; i < pick.row; ++i) (void)list->SendMessage(widgetry::kMsgSearchKey, VK_DOWN, 0);
    (void)list->SendMessage(widgetry::kMsgSearchKey, VK_RETURN, 0);
    EXPECT_EQ(dialog->ChosenMember(), pick.member);
    QString shown;
    box->GetWindowTextW(shown);
    EXPECT_EQ(shown, pick.name);
    EXPECT_FALSE(list->IsWindowVisible());
    EXPECT_EQ(Evidence(*dialog), QString()) << "another member's report starts without evidence";
    const std::vector<QString> shownRecords = ShownTexts(*dialog);
    // The group history holds one message from each of two members, so a count of 1 means that the
    // view was filtered again for the new choice.
    ASSERT_EQ(shownRecords.size(), 1u) << "only the picked member's records";
    EXPECT_TRUE(shownRecords[0].contains(pick.records));
  }

  // The last pick was kOther, so the report has to name that member. The line break checks that
  // multi-line evidence arrives unchanged.
  dialog->GetDlgItem(kIdEvidence)->SetWindowText(u"line one\nline two"_s);
  Click(*dialog, kIdReportSubmit);
  ASSERT_EQ(reports->reports.size(), 1u);
  IBaseData* sent = reports->reports[0].get();
  EXPECT_EQ(BaseData::ReadDword(sent, u"uin"), kOther);
  EXPECT_EQ(BaseData::ReadByte(sent, u"cType"), kReportGroup);
  // The group travels beside the member: uin holds the person reported and dwGroupID the group
  // opened, not the other way round.
  EXPECT_EQ(BaseData::ReadDword(sent, u"dwGroupID"), kGroupId);
  EXPECT_EQ(BaseData::ReadStr(sent, u"content"), u"line one\nline two"_s);
  Click(*dialog, kIdReportCancel);
  QCoreApplication::sendPostedEvents();
}

TEST_F(ReportDialogTest, TakenRecordsStandOnLinesOfTheirOwnInTheEvidence) {
  // Elements of a braced list are evaluated from left to right, so "first" is saved before
  // "second" and the ids stand in that order.
  const std::vector<LONG> ids = {save(kOther, u"first"_s, 1772600000, MsgAspect::kBuddy, kOther),
                                 save(kOther, u"second"_s, 1772600001, MsgAspect::kBuddy, kOther)};
  CSpitefulReportDlg* dialog = open(kReportTempUser, kOther);
  ASSERT_TRUE(dialog);
  auto* evidence = dynamic_cast<CEdit*>(dialog->GetDlgItem(kIdEvidence));
  ASSERT_TRUE(evidence && evidence->GetTextBox());
  for (const LONG id : ids) pages.lastPage()->doubleClick(QUrl(RecordAnchor(u"cg"_s, id)));
  // Each record is a heading line and its text line.
  const QStringList lines = Evidence(*dialog).split(u'\n');
  // Two records give a heading and a text line apiece, and the break after the last text leaves an
  // empty fifth piece: 2 * 2 + 1 = 5. The text lines are indented, which is why they are trimmed
  // before comparing.
  ASSERT_EQ(lines.size(), 5) << Evidence(*dialog).toStdString();
  EXPECT_TRUE(lines[1].trimmed() == u"first"_s && lines[3].trimmed() == u"second"_s);
  // The text box must count the same five lines. If a CR LF pair were taken as two breaks, there
  // would be more blocks than lines.
  EXPECT_EQ(evidence->GetTextBox()->document()->blockCount(), 5);
  Click(*dialog, kIdReportCancel);
  QCoreApplication::sendPostedEvents();
}

}  // namespace
