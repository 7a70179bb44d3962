// A history database of the signed-in test user, opened in a temporary folder through the
// real history service, and stored messages written into it.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include <QDateTime>
#include <QTemporaryDir>

#include "interfaces/msg_pack.h"
#include "interfaces/msg_storage.h"
#include "kernel/messages/msg_util.h"
#include "port/bstr.h"
#include "shared/base_data.h"
#include "testing/ui/ui_core.h"

namespace records_test {

using namespace Qt::StringLiterals;

constexpr DWORD kSelf = 10000;
constexpr DWORD kBuddy = 20002;
constexpr DWORD kGroup = 700;
inline const QString kBuddyAspect = QString::fromUtf16(MsgAspect::kBuddy);
inline const QString kGroupAspect = QString::fromUtf16(MsgAspect::kGroup);
// Local wall-clock times: save stores them as epoch seconds, and the tests expect the same clock
// text back. Single-digit months and days show unpadded, 2026-3-4, while the time is padded,
// 09:05:07.
inline const QDateTime kDayOne(QDate(2026, 3, 4), QTime(9, 5, 7));
inline const QDateTime kDayTwo(QDate(2026, 3, 5), QTime(18, 0, 0));

struct Stored {
  QString text;
  QDateTime time = kDayOne;
  DWORD sender = kBuddy;
  QString senderName = u"Peer"_s;
  QString font = u"宋体"_s;
};

class HistoryFixture {
 protected:
  // Has to run before save or seed, which go through `storage`. A failed ASSERT leaves only this
  // function, but when SetUp calls it, gtest then skips the test body.
  void openHistory() {
    ASSERT_TRUE(core.ready());
    storage = core.core().service<IMsgStorage>();
    ASSERT_TRUE(storage);
    ASSERT_EQ(storage->Open(BStr(dir.filePath(u"history.db"_s)).get(), BStr(u"k"_s).get()), S_OK);
  }

  // Packs one text element with its time and font, stores it in the conversation `aspect` and
  // `key` name, and returns the new record's id, or -1 if none was written. EXPECT is used because
  // ASSERT cannot stand in a function that returns a value.
  LONG save(const QString& aspect, DWORD key, const Stored& record) {
    ComPtr<IIMMsgPack> pack;
    EXPECT_TRUE(MsgUtil::CreateMsgPack(pack.Put()));
    ComPtr<IIMMsgText> part;
    EXPECT_EQ(pack->AddElem(MSG_ELEM_TEXT, part.Put()), S_OK);
    (void)part->SetText(BStr(record.text).get());
    MsgUtil::SetMsgTime(pack.get(), record.time.toSecsSinceEpoch());
    ComPtr<IBaseData> header;
    (void)pack->GetFont(header.Put());
    (void)header->SetStr(u"strFontName", BaseData::Wide(record.font));
    ComPtr<IBaseData> attributes;
    EXPECT_TRUE(BaseData::CreateData(attributes.Put()));
    attributes->AddRef();
    (void)MsgUtil::MakeMsgRecordInfo(attributes.get(), record.sender, kSelf, record.senderName, u"me"_s,
                                     record.sender == kSelf, FALSE);
    LONG id = -1;
    // Whatever interface SaveMsgRecord asks for is sought on the storage opened here, so the
    // record lands in this fixture's database.
    const ServiceSource history = [this](REFIID riid, void** service) {
      return storage->QueryInterface(riid, service);
    };
    EXPECT_TRUE(MsgUtil::SaveMsgRecord(history, aspect, key, pack.get(), attributes.get(), &id));
    return id;
  }
  // Ids come back in saving order, so ids[i] belongs to the text "m" followed by i. A second call
  // starts again at m0.
  std::vector<LONG> seed(int count, const QDateTime& time = kDayOne) {
    std::vector<LONG> ids;
    for (int i = 0; i < count; ++i) ids.push_back(save(kBuddyAspect, kBuddy, {u"m%1"_s.arg(i), time}));
    return ids;
  }
  testing_ui::UiCore core{kSelf,
                          {.extra = {{u"History"_s, CLSID_CMsgStorage, u"libKernel.so"_s, {uuidof<IMsgStorage>()}}},
                           .objects = {{uuidof<IIMMsgPack>(), CLSID_MsgPack, u"libCommon.so"_s}}}};
  // Members are destroyed in reverse order: the storage is released first, then the folder is
  // removed, and the core goes last.
  QTemporaryDir dir;
  ComPtr<IMsgStorage> storage;
};

}  // namespace records_test
