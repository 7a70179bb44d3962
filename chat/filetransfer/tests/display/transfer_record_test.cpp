// The chat records a transfer leaves, per event code and side, and the notice bar's tips.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "display/file_item_state.h"
#include "display/transfer_record.h"
#include "interfaces/msg_pack.h"
#include "module/talkpane_service.h"
#include "shared/base_data.h"
#include "storage/config.h"
#include "storage/file_view.h"
#include "talkpane/messageview/rich_edit_ops.h"
#include "testing/core/storage_components.h"
#include "testing/core/test_core.h"

using namespace Qt::StringLiterals;
using namespace talkpane;

namespace {

constexpr DWORD kPeer = 20001;
constexpr DWORD kMegabyte = 1048576;

// One part of a record as text: "pic:<path>", "txt:<text>", "link:<text>", "file:<name>".
struct Part {
  QString text;
  // Filled from the extra data of a text that is a link; stays null for pictures and files.
  ComPtr<IBaseData> link;
};

// Builds records through BuildTransferRecord and reads them back as lists of short texts. The
// configured formats spell out their own key and arguments, so an expected line shows both which
// text was chosen and what was put into it.
class TransferRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    // Each alias gets a folder of its own in the temporary directory, named without the colon:
    // "platformsys:" lies in "platformsys". A view left under the same alias is removed first.
    for (const QString& alias : {u"platformsys:"_s, u"UserDataFileRecv:"_s}) {
      (void)StorageBase::FileView::DeleteFileView(alias);
      ASSERT_TRUE(
          StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, m_dir.filePath(alias.chopped(1)), alias, 0, 0));
    }
    // The record is a message pack object, so the core is told its class and the library that
    // provides it.
    m_core = std::make_unique<testing_core::TestCore>(
        testing_core::StorageComponents(),
        std::vector<testing_core::CoreObject>{{uuidof<IIMMsgPack>(), CLSID_MsgPack, u"libCommon.so"_s}});
    ASSERT_TRUE(m_core->started());
    ComPtr<IBaseData> texts;
    ASSERT_TRUE(BaseData::CreateData(texts.Put()));
    // These texts take two arguments, the short file name and the size, as in
    // KEY(annu...011.xls,2.00MB).
    for (const char16_t* key :
         {u"IDS_SENDFILE_SEND_SUCC", u"IDS_SENDFILE_ERROR_REQUEST_TIMEOUT", u"IDS_SENDFILE_BEFEFUSED_TIP",
          u"IDS_SENDFILE_SELF_CANCEL_SEND", u"IDS_SENDFILE_BRREQUEST_BECANCEL", u"IDS_SENDFILE_REFUSE_MSG_TIP"})
      (void)texts->SetStr(key, reinterpret_cast<LPCWSTR>((QString::fromUtf16(key) + u"(%s,%s)"_s).utf16()));
    // These take a third argument, the amount already transferred when the transfer broke off.
    for (const char16_t* key : {u"IDS_SENDFILE_SENDING_TARGET_CANCEL", u"IDS_SENDFILE_RECEIVE_TARGET_CANCEL",
                                u"IDS_SENDFILE_SENDING_NET_ERROR", u"IDS_SENDFILE_RECVING_NET_ERROR",
                                u"IDS_SENDFILE_SENDING_SELF_CANCEL", u"IDS_SENDFILE_RECVING_SELF_CANCEL"})
      (void)texts->SetStr(key, reinterpret_cast<LPCWSTR>((QString::fromUtf16(key) + u"(%s,%s,%s)"_s).utf16()));
    (void)texts->SetStr(u"IDS_SENDFILE_ERROR_OPENFILEFAIL_REVC", u"IDS_SENDFILE_ERROR_OPENFILEFAIL_REVC(%s)");
    (void)texts->SetStr(u"IDS_SENDFILE_ERROR_DISC_NO_SPACE", u"IDS_SENDFILE_ERROR_DISC_NO_SPACE(%s)");
    (void)texts->SetStr(u"IDS_SENDFILE_RECEIVE_SUCC", u"received");
    (void)texts->SetStr(u"IDS_SENDFILE_OPEN_FOLDER", u"open folder");
    (void)texts->SetStr(u"IDS_SENDFILE_SECURITY_SETTING", u"settings");
    ASSERT_EQ(BaseConfig::SetConfigData(u"platform"_s, texts.get(), 0), S_OK);
  }
  void TearDown() override {
    // Goes back in the reverse order of SetUp: the core ends before the file views it was started
    // with are taken away.
    m_core.reset();
    for (const QString& alias : {u"platformsys:"_s, u"UserDataFileRecv:"_s})
      (void)StorageBase::FileView::DeleteFileView(alias);
  }

  // Puts an empty safe.png where the platformsys alias leads. SetUp leaves this out, so that a
  // test can look at the record both without and with the picture.
  void provideSecurityPicture() {
    ASSERT_TRUE(QDir(m_dir.filePath(u"platformsys"_s)).mkpath(u"Chat/FileTransfer"_s));
    QFile picture(m_dir.filePath(u"platformsys/Chat/FileTransfer/safe.png"_s));
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
  }

  // Builds one record and returns its elements in order, each as prefixed text. `transferred` and
  // `size` are in bytes, and `data` carries the optional texts of an event, such as a server's
  // reason.
  std::vector<Part> record(DWORD transferred, const QString& path, DWORD size, int side, int code,
                           IBaseData* data = nullptr) {
    ComPtr<IIMMsgPack> pack;
    // EXPECT and not ASSERT, since a function that returns a value cannot use ASSERT. If no pack
    // was made, the check below returns an empty list and the comparison in the test fails.
    EXPECT_EQ(BuildTransferRecord(PlatformService, transferred, kPeer, path, size, side, code, pack.Put(), data), 1);
    std::vector<Part> parts;
    LONG count = 0;
    if (!pack || FAILED(pack->GetElemCount(&count))) return parts;
    for (LONG i = 0; i < count; ++i) {
      BYTE type = 0;
      (void)pack->GetElemType(i, &type);
      BStr text;
      Part part;
      if (type == MSG_ELEM_IMAGE) {
        ComPtr<IIMMsgImage> image;
        (void)pack->GetElem(i, uuidof<IIMMsgImage>(), image.PutVoid());
        (void)image->GetPath(text.Put());
        // Only the part after the last backslash is kept, so the expected values name the picture
        // and not its folder.
        part.text = u"pic:"_s + text.ToQString().section(u'\\', -1);
      } else if (type == MSG_ELEM_FILE) {
        ComPtr<IIMMsgFile> file;
        (void)pack->GetElem(i, uuidof<IIMMsgFile>(), file.PutVoid());
        (void)file->GetName(text.Put());
        part.text = u"file:"_s + text.ToQString();
      } else {
        ComPtr<IIMMsgText> line;
        (void)pack->GetElem(i, uuidof<IIMMsgText>(), line.PutVoid());
        (void)line->GetText(text.Put());
        GUID kind{};
        // A text with extra data is a link. The kind tells a file link from the others, and
        // whatever is not a file link is listed as a settings link.
        if (SUCCEEDED(line->GetExtra(&kind, part.link.Put())) && part.link)
          part.text = (kind == kRichLinkFile ? u"file-link:"_s : u"settings-link:"_s) + text.ToQString();
        else
          part.text = u"txt:"_s + text.ToQString();
      }
      parts.push_back(std::move(part));
    }
    return parts;
  }

  static QStringList texts(const std::vector<Part>& parts) {
    QStringList list;
    for (const Part& part : parts) list << part.text;
    return list;
  }

  QTemporaryDir m_dir;
  std::unique_ptr<testing_core::TestCore> m_core;
};

TEST_F(TransferRecordTest, EachEventCodeAndSideWritesItsPictureAndLine) {
  const QString fail = u"pic:sendFileCompleFail.png"_s;
  const QString closing = u"txt: \r\n    \r\n"_s;
  // The side matters as much as the code: code 4 gives one text while sending, another while
  // receiving and a third when idle. Codes 3 and 21 still leave a picture, but an empty line. The
  // trailing spaces in some lines are part of what is compared.
  const struct {
    int code;
    int side;
    QString picture;
    QString line;
  } cases[] = {
      {0, kItemSending, u"pic:sendFileCompleteIcon.png"_s, u" IDS_SENDFILE_SEND_SUCC(annu...011.xls,2.00MB)"_s},
      {0, kItemOffered, u"pic:sendFileCompleteIcon.png"_s, QString()},
      {1, kItemReceiving, fail, u" IDS_SENDFILE_ERROR_REQUEST_TIMEOUT(annu...011.xls,2.00MB)"_s},
      {4, kItemSending, fail, u" IDS_SENDFILE_SENDING_TARGET_CANCEL(annu...011.xls,2.00MB,1.00MB)"_s},
      {4, kItemReceiving, fail, u" IDS_SENDFILE_RECEIVE_TARGET_CANCEL(annu...011.xls,2.00MB,1.00MB)"_s},
      {4, kItemIdle, fail, u" IDS_SENDFILE_BRREQUEST_BECANCEL(annu...011.xls,2.00MB)"_s},
      {5, kItemSending, fail, u" IDS_SENDFILE_BEFEFUSED_TIP(annu...011.xls,2.00MB)"_s},
      {6, kItemEnded, fail, u" IDS_SENDFILE_SELF_CANCEL_SEND(annu...011.xls,2.00MB)"_s},
      {7, kItemSending, fail, u" IDS_SENDFILE_SENDING_NET_ERROR(annu...011.xls,2.00MB,1.00MB)    "_s},
      {8, kItemReceiving, fail, u" IDS_SENDFILE_RECVING_NET_ERROR(annu...011.xls,2.00MB,1.00MB)"_s},
      {8, kItemIdle, fail, u" "_s},
      {12, kItemReceiving, fail, u" IDS_SENDFILE_ERROR_OPENFILEFAIL_REVC(annu...011.xls)"_s},
      {24, kItemSending, fail, u" IDS_SENDFILE_SENDING_SELF_CANCEL(annu...011.xls,2.00MB,1.00MB)    "_s},
      {24, kItemReceiving, fail, u" IDS_SENDFILE_RECVING_SELF_CANCEL(annu...011.xls,2.00MB,1.00MB)"_s},
      {25, kItemSending, fail, u" IDS_SENDFILE_SENDING_TARGET_CANCEL(annu...011.xls,2.00MB,1.00MB)"_s},
      {25, kItemReceiving, fail, u" IDS_SENDFILE_RECEIVE_TARGET_CANCEL(annu...011.xls,2.00MB,1.00MB)"_s},
      {50, kItemOffered, fail, u" IDS_SENDFILE_REFUSE_MSG_TIP(annu...011.xls,2.00MB)"_s},
      {3, kItemReceiving, fail, QString()},
      {21, kItemSending, fail, QString()},
  };
  for (const auto& c : cases) {
    // 1048576 of 2097152 bytes give 1.00MB and 2.00MB, and the long name is shortened to
    // annu...011.xls. Each case must yield exactly three parts: picture, line and closing text.
    const auto parts = record(kMegabyte, u"OSRoot:/home/u/annual_report_2011.xls"_s, 2 * kMegabyte, c.side, c.code);
    EXPECT_EQ(texts(parts), (QStringList{c.picture, u"txt:"_s + c.line, closing})) << c.code << " side " << c.side;
  }
}

TEST_F(TransferRecordTest, ReceivedFileGetsItsPathAndALinkThatShowsItInItsFolder) {
  const QString path = u"UserDataFileRecv:report.txt"_s;
  // The file element carries the path on disk, while the link below keeps the alias form for the
  // file to select.
  const QString plain = m_dir.filePath(u"UserDataFileRecv/report.txt"_s);
  const auto parts = record(100, path, 100, kItemReceiving, 0);
  EXPECT_EQ(texts(parts),
            (QStringList{u"pic:sendFileCompleteIcon.png"_s, u"txt: received"_s, u"txt: \r\n    "_s, u"file:"_s + plain,
                         u"txt: \r\n    "_s, u"file-link:open folder"_s, u"txt: \r\n    \r\n"_s}));
  // Stops here on a wrong count, because parts[5] would otherwise read past the end.
  ASSERT_EQ(parts.size(), 7u);
  const ComPtr<IBaseData>& link = parts[5].link;
  QString folder, select;
  EXPECT_TRUE(BaseData::GetStr(link.get(), u"strFileFolder", folder));
  EXPECT_TRUE(BaseData::GetStr(link.get(), u"strFileSelect", select));
  // Both sides are cleaned, so a trailing or doubled separator makes no difference.
  EXPECT_EQ(QDir::cleanPath(folder), QDir::cleanPath(m_dir.filePath(u"UserDataFileRecv"_s)));
  EXPECT_EQ(select, path);
  BOOL local = FALSE;
  EXPECT_EQ(link->GetBool(kRichLinkLocalFile, &local), S_OK);
  EXPECT_TRUE(local);
}

TEST_F(TransferRecordTest, PeerAndServerTextsEnterAsPlainTextNeverAsFormats) {
  ComPtr<IBaseData> data;
  ASSERT_TRUE(BaseData::CreateData(data.Put()));
  (void)data->SetStr(u"strDeniedOfServerReason", u"no %s %n here");
  // A reason from the server takes the place of the configured text that code 5 otherwise uses.
  // Its %s and %n must come out unchanged, and the format marks in the file name must not be
  // filled in either.
  EXPECT_EQ(texts(record(0, u"OSRoot:/x/%s%s.txt"_s, 10, kItemSending, 5, data.get()))[1], u"txt:  no %s %n here  "_s);
  EXPECT_EQ(texts(record(0, u"OSRoot:/x/%s%s.txt"_s, 10, kItemSending, 2, data.get()))[1], u"txt:  no %s %n here  "_s);
  // A name with format marks is only an argument.
  EXPECT_EQ(texts(record(0, u"OSRoot:/x/%s%s.txt"_s, 10, kItemSending, 6))[1],
            u"txt: IDS_SENDFILE_SELF_CANCEL_SEND(%s%s.txt,0KB)"_s);
}

TEST_F(TransferRecordTest, SecurityPictureOnlyWhenItsFileExists) {
  // Without safe.png the record falls back to the failure picture. With no data there is no
  // reason, so just the two spaces before it and the two after it are left.
  const auto without = record(0, u"a.txt"_s, 10, kItemIdle, 2);
  EXPECT_EQ(texts(without), (QStringList{u"pic:sendFileCompleFail.png"_s, u"txt:    "_s, u"txt: \r\n    \r\n"_s}));
  provideSecurityPicture();
  // The same call now finds the picture, so its existence is checked for each record and not
  // remembered from the first.
  EXPECT_EQ(texts(record(0, u"a.txt"_s, 10, kItemIdle, 2))[0], u"pic:safe.png"_s);
}

TEST_F(TransferRecordTest, FlaggedRequestShowsThePromptAndASettingsLink) {
  provideSecurityPicture();
  ComPtr<IBaseData> data;
  ASSERT_TRUE(BaseData::CreateData(data.Put()));
  (void)data->SetStr(u"strSecurityPrompt", u"blocked");
  // The prompt comes from `data`, and the link to the settings follows as an element of its own.
  const auto parts = record(0, u"a.exe"_s, 10, kItemIdle, kRecordSecurityFlagged, data.get());
  EXPECT_EQ(texts(parts), (QStringList{u"pic:safe.png"_s, u"txt:  blocked  "_s, u"settings-link:settings"_s,
                                       u"txt: \r\n    \r\n"_s}));
  ASSERT_EQ(parts.size(), 4u);
  // Both start at values other than the expected ones, so a read that sets nothing is noticed.
  BYTE kind = 0;
  BOOL setting = FALSE;
  EXPECT_EQ(parts[2].link->GetByte(u"clinktype", &kind), S_OK);
  EXPECT_EQ(parts[2].link->GetBool(u"bSetting", &setting), S_OK);
  EXPECT_EQ(kind, 2);
  EXPECT_TRUE(setting);
}

TEST_F(TransferRecordTest, FullDiskNamesTheFolder) {
  const auto parts = record(0, u"UserDataFileRecv:big.iso"_s, 10, kItemReceiving, 15);
  // mid(4) drops "txt:", section takes all that follows the first bracket, and chopped(1) removes
  // the closing one. What remains is the folder, even if its path has brackets itself.
  EXPECT_EQ(QDir::cleanPath(parts[1].text.mid(4).section(u'(', 1).chopped(1)),
            QDir::cleanPath(m_dir.filePath(u"UserDataFileRecv"_s)));
}

}  // namespace
