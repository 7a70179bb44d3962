// Teacher and listener clients against the fake media server: the login, a picture relayed
// piece by piece and put together byte for byte, reconnections, and the lecture room's events.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include <QByteArray>

#include "../support/room_member.h"
#include "testing/event_loop.h"
#include "testing/manual_clock.h"

namespace fauxcam {
namespace {

using testing_media::FakeMediaServer;
using testing_support::runUntil;

// The video service as the dispatcher reaches it: keeps every image, from any thread.
class FakeFauxcamMgr final : public ComObject<FakeFauxcamMgr, AtomicCount, IFauxcamMgr> {
 public:
  HRESULT CreateVideoWnd(HWND, HWND*, BSTR, LONG, DWORD, LONG, DWORD, DWORD) override { return E_NOTIMPL; }
  HRESULT StartVideo() override { return E_NOTIMPL; }
  HRESULT CloseVideo() override { return E_NOTIMPL; }
  HRESULT StopVideo() override { return E_NOTIMPL; }
  HRESULT SetCaptureSize(LONG, LONG, LONG) override { return E_NOTIMPL; }
  HRESULT SelectRegion() override { return E_NOTIMPL; }
  HRESULT ApplyCaptureFormat() override { return E_NOTIMPL; }
  HRESULT SetSizeMode(LONG, LONG, LONG) override { return E_NOTIMPL; }
  HRESULT GetSizeMode(LONG*) override { return E_NOTIMPL; }
  HRESULT OpenZoom() override { return E_NOTIMPL; }
  HRESULT CloseZoom() override { return E_NOTIMPL; }
  HRESULT OnLocalImage(const BYTE*, DWORD) override { return E_NOTIMPL; }
  HRESULT ZoomClosed() override { return E_NOTIMPL; }
  HRESULT SetTeacher(LONG) override { return E_NOTIMPL; }
  HRESULT StopPreview(LONG) override { return E_NOTIMPL; }
  HRESULT IsZoomed(LONG*) override { return E_NOTIMPL; }
  HRESULT SetRecording(LONG) override { return E_NOTIMPL; }
  HRESULT OnRecordImage(LONG, const BYTE*, LONG) override { return E_NOTIMPL; }
  HRESULT OnRecvImage(const BYTE* data, DWORD length) override {
    const std::lock_guard lock(m_lock);
    m_images.emplace_back(reinterpret_cast<const char*>(data), qsizetype(length));
    return S_OK;
  }
  std::vector<QByteArray> images() {
    const std::lock_guard lock(m_lock);
    return m_images;
  }

 private:
  friend class ComObject<FakeFauxcamMgr, AtomicCount, IFauxcamMgr>;
  ~FakeFauxcamMgr() override = default;
  std::mutex m_lock;
  std::vector<QByteArray> m_images;
};

// The lecture room's sink of the video events.
class EventRecorder final : public ComObject<EventRecorder, SingleThreadCount, IVideoEventSink> {
 public:
  HRESULT OnVideoEvent(LONG event) override {
    events.push_back(event);
    return S_OK;
  }
  std::vector<LONG> events;

 private:
  friend class ComObject<EventRecorder, SingleThreadCount, IVideoEventSink>;
  ~EventRecorder() override = default;
};

using Member = fauxcam_testing::RoomMember<FakeFauxcamMgr>;

class VideoCenterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(core.started());
    ASSERT_TRUE(server.listen());
    core.registerExtension(uuidof<IVideoEventSink>(), room.get());
    server.setTicket(teacher.uin, teacher.imCenter->ticket);
    server.setTicket(listener.uin, listener.imCenter->ticket);
  }
  size_t Count(LONG event) const { return size_t(std::count(room->events.begin(), room->events.end(), event)); }

  // Time stands still but for the retry pauses a test lets pass.
  testing_support::ScopedManualClock clock;
  testing_core::TestCore core{testing_core::NetworkComponents()};
  FakeMediaServer server;
  ComPtr<EventRecorder> room = EventRecorder::Make();
  Member teacher{core, 5001};
  Member listener{core, 5002};
};

TEST_F(VideoCenterTest, APictureReachesTheListenerByteForByte) {
  ASSERT_EQ(teacher.Connect(server), S_OK);
  ASSERT_EQ(listener.Connect(server), S_OK);
  ASSERT_TRUE(runUntil([&] { return Count(kVideoEventLoggedIn) == 2; }));
  EXPECT_EQ(server.logins(), 2);

  // A 394x248 picture of 16-bit pixels, in 39 pieces; the next picture's first piece
  // completes it.
  QByteArray picture(394 * 248 * 2, '\0');
  for (qsizetype i = 0; i < picture.size(); ++i) picture[i] = char((i * 7 + i / 788) & 0xFF);
  ASSERT_EQ(teacher.Push(picture), S_OK);
  ASSERT_EQ(teacher.Push(QByteArray("next")), S_OK);
  ASSERT_TRUE(runUntil([&] { return !listener.fauxcam->images().empty(); }, 30000));
  EXPECT_EQ(listener.fauxcam->images().front(), picture);
  EXPECT_TRUE(teacher.fauxcam->images().empty());
  EXPECT_EQ(server.pieces().size(), 40u);
}

TEST_F(VideoCenterTest, RefusedLoginsGiveTenReconnectionsThenGiveUp) {
  server.refuseLogins(4);
  ASSERT_EQ(teacher.Connect(server), S_OK);
  ASSERT_TRUE(runUntil([&] { return Count(kVideoEventGivenUp) == 1; }, 30000));
  EXPECT_EQ(server.refusedLogins(), 1 + CVideoCenter::kRetryBudget);
  EXPECT_EQ(server.connections(), 1 + CVideoCenter::kRetryBudget);
  EXPECT_EQ(Count(kVideoEventLoggedIn), 0u);
  EXPECT_EQ(teacher.center->RetriesLeft(), 0);

  // A new connection starts with the whole budget, and a login in between restores it.
  server.refuseLogins(0);
  ASSERT_EQ(teacher.Connect(server), S_OK);
  ASSERT_TRUE(runUntil([&] { return Count(kVideoEventLoggedIn) == 1; }));
  EXPECT_EQ(teacher.center->RetriesLeft(), CVideoCenter::kRetryBudget);
}

TEST_F(VideoCenterTest, ReconnectionsThatCannotSendTheirLoginStillSpendTheBudget) {
  server.refuseLogins(4);
  ASSERT_EQ(teacher.Connect(server), S_OK);
  // The network library goes away once the first login is out: no reconnection gets as far
  // as its login.
  teacher.networkServed = false;
  ASSERT_TRUE(runUntil([&] { return server.refusedLogins() == 1; }));
  ASSERT_TRUE(runUntil([&] { return teacher.center->RetriesLeft() == CVideoCenter::kRetryBudget - 1; }));
  for (int pause = 0; pause < CVideoCenter::kRetryBudget - 1; ++pause) {
    EXPECT_TRUE(room->events.empty());
    clock->advance(CVideoCenter::kRetryPauseMs);
  }
  EXPECT_EQ(teacher.center->RetriesLeft(), 0);
  EXPECT_TRUE(room->events.empty());
  clock->advance(CVideoCenter::kRetryPauseMs);
  EXPECT_EQ(room->events, std::vector<LONG>{kVideoEventGivenUp});
  EXPECT_EQ(server.refusedLogins(), 1);
}

TEST_F(VideoCenterTest, ADroppedConnectionReconnectsWithoutASecondLoginEvent) {
  ASSERT_EQ(teacher.Connect(server), S_OK);
  ASSERT_TRUE(runUntil([&] { return Count(kVideoEventLoggedIn) == 1; }));
  server.closeConnections();
  ASSERT_TRUE(runUntil([&] { return server.logins() == 2; }));
  ASSERT_TRUE(runUntil([&] { return teacher.center->RetriesLeft() == CVideoCenter::kRetryBudget; }));
  EXPECT_EQ(room->events, std::vector<LONG>{kVideoEventLoggedIn});
}

}  // namespace
}  // namespace fauxcam
