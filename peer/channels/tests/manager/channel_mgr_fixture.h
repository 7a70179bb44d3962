// A channel manager over fake connectors, channels and services, with its connector
// switches in a temporary "nat.xml" and its timers on the hand-driven clock.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>

#include <QFile>
#include <QTemporaryDir>

#include "manager/long_cnn_channel_mgr.h"
#include "manager_fakes.h"
#include "storage/file_view.h"
#include "testing/manual_clock.h"
#include "testing/stubs/fake_im_center.h"

namespace manager_test {

// Differs from the signed-in account 10001, and kPeer + 1 serves the tests as a user that no
// session belongs to.
inline constexpr DWORD kPeer = 20002;

// Kind 4 becomes an entry with id "bId4" and Enable "TRUE"; an empty list still gives a
// well-formed file, with nothing switched on.
inline QByteArray NatXml(std::initializer_list<int> enabled) {
  QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<LongCnnConfig>\n";
  for (const int kind : enabled) xml += "  <Connector id=\"bId" + QByteArray::number(kind) + "\" Enable=\"TRUE\"/>\n";
  return xml + "</LongCnnConfig>\n";
}

// A test sets up the fakes, calls start() or make(), then registers sessions. Each make() replaces
// the manager and with it the pools, while the fakes and the connector log carry over, so tests
// that loop call connectors.clear().
class ChannelMgrTest : public ::testing::Test {
 protected:
  ChannelMgrTest() {
    // The switches are read through Storage, which reaches plain paths through the root view.
    if (!StorageBase::FileView::IsFileViewExist(QString::fromUtf16(PathAlias::OSRoot)))
      (void)StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, QString(), QString::fromUtf16(PathAlias::OSRoot),
                                                  0, 0);
    center->uin = 10001;
  }

  QString natPath() const { return dir.filePath(QStringLiteral("nat.xml")); }
  // A failed ASSERT leaves only this helper; the calling test carries on.
  void writeFile(const QString& path, const QByteArray& content) const {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
  }
  // The manager, reading "nat.xml" with these kinds switched on.
  CLongCnnChannelMgr& start(std::initializer_list<int> enabled) {
    writeFile(natPath(), NatXml(enabled));
    return make();
  }
  // Both lambdas look the fakes up through this fixture when called, so later changes to a fake
  // are still seen. The returned reference holds until the next make().
  CLongCnnChannelMgr& make() {
    mgr = CLongCnnChannelMgr::Make(
        [this](REFIID riid, void** out) -> HRESULT {
          if (riid == uuidof<ICSSender>()) return sender->QueryInterface(riid, out);
          if (riid == uuidof<INetworkEnv>()) return network->QueryInterface(riid, out);
          if (riid == uuidof<IIMCenter>()) return center->QueryInterface(riid, out);
          return E_NOINTERFACE;
        },
        [this](WORD kind, BOOL active) { return connectors(kind, active); }, peerway::ConnectorSwitches(natPath()));
    EXPECT_EQ(mgr->OnStart(), S_OK);
    return *mgr;
  }
  ComPtr<RecordingCallback> session(DWORD sessionId, BOOL active) {
    auto callback = RecordingCallback::Make();
    EXPECT_EQ(mgr->Register(callback.get(), SessionConfig(sessionId, active, kPeer).get()), S_OK);
    return callback;
  }
  // Dereferences the lookup unchecked, so the call-back must be registered with the current
  // manager.
  const peerway::SessionRecord& record(ILongCnnChnMgrCallback* callback) {
    return *mgr->Pools().FindSession(peerway::MapIdOf(callback));
  }
  static ComPtr<ILongCnnChannel> channelOf(const RecordingCallback::Report& report) {
    ComPtr<ILongCnnChannel> channel;
    (void)report.data->GetUnknown(LongCnnKey::kFeedbackChannel, uuidof<ILongCnnChannel>(), channel.PutVoid());
    return channel;
  }
  static ComPtr<IBaseData> Header(DWORD fromUin) {
    ComPtr<IBaseData> header;
    if (BaseData::CreateData(header.Put())) header->SetDword(u"dwFromUin", fromUin);
    return header;
  }

  // Members are destroyed in reverse order: the manager is released first, while the clock, the
  // folder and the fakes its lambdas use still exist.
  testing_support::ScopedManualClock clock;
  QTemporaryDir dir;
  ComPtr<RecordingSender> sender = RecordingSender::Make();
  ComPtr<FakeNetworkEnv> network = FakeNetworkEnv::Make();
  ComPtr<testing_stubs::FakeImCenter> center = testing_stubs::FakeImCenter::Make();
  ConnectorFactory connectors;
  ComPtr<CLongCnnChannelMgr> mgr;
};

}  // namespace manager_test
