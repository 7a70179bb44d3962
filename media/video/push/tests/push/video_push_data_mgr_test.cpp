/*
 * Checks which pushes and breaks the manager hands on to the video client. The manager gets a
 * look-up function in place of PlatformService; it serves a fake client that records what arrives,
 * or nothing once centerServed is false.
 */
#include <gtest/gtest.h>

#include <vector>

#include "interfaces/video_center.h"
#include "push/video_push_data_mgr.h"
#include "shared/base_data.h"

namespace fauxcam {
namespace {

// The video client as the manager reaches it: records the pushes and breaks handed on.
class FakeVideoCenter final : public ComObject<FakeVideoCenter, SingleThreadCount, DispatchStub<IVideoCenter>> {
 public:
  // Only RaiseNetbroken and OnRecvPacket matter here; the other calls answer E_NOTIMPL.
  HRESULT Reserved(LONG, LONG) override { return E_NOTIMPL; }
  HRESULT LoginSrv() override { return E_NOTIMPL; }
  HRESULT SetSrvInfo(BSTR, LONG, DWORD, DWORD, DWORD) override { return E_NOTIMPL; }
  HRESULT ConnectToSrv(BSTR, LONG, DWORD, DWORD, LONG) override { return E_NOTIMPL; }
  HRESULT DisConnect() override { return E_NOTIMPL; }
  HRESULT SendRequest(IBaseData*, IProtocolParseBase*, ICSReplySink*, LONG) override { return E_NOTIMPL; }
  HRESULT RaiseNetbroken(LONG error) override {
    breaks.push_back(error);
    return S_OK;
  }
  HRESULT OnRecvPacket(WORD command, IBaseData*, LONG, LONG) override {
    pushes.push_back(command);
    return S_OK;
  }
  HRESULT PushImage(const BYTE*, DWORD) override { return E_NOTIMPL; }
  HRESULT ClearImages() override { return E_NOTIMPL; }

  std::vector<WORD> pushes;
  std::vector<LONG> breaks;

 private:
  friend class ComObject<FakeVideoCenter, SingleThreadCount, DispatchStub<IVideoCenter>>;
  ~FakeVideoCenter() override = default;
};

class VideoPushDataMgrTest : public ::testing::Test {
 protected:
  // An assertion failing in SetUp keeps the test body from running without a push object.
  void SetUp() override { ASSERT_TRUE(BaseData::CreateData(push.Put())); }

  ComPtr<FakeVideoCenter> center = FakeVideoCenter::Make();
  bool centerServed = true;
  // The lambda reads `center` and `centerServed` at call time, so a test can withdraw the client
  // after the manager is made.
  ComPtr<CVideoPushDataMgr> manager = CVideoPushDataMgr::Make([this](REFIID riid, void** out) -> HRESULT {
    if (!centerServed || riid != uuidof<IVideoCenter>()) return E_NOINTERFACE;
    return center->QueryInterface(riid, out);
  });
  ComPtr<IBaseData> push;
};

TEST_F(VideoPushDataMgrTest, MediaPushesAndBreaksReachTheVideoClient) {
  EXPECT_EQ(manager->OnPushPacket(0x3300, push.get()), S_OK);
  // Accepted with S_OK but not handed on, which is why the list below holds 0x3300 alone.
  EXPECT_EQ(manager->OnPushPacket(0x3301, push.get()), S_OK);
  EXPECT_EQ(manager->OnNetBroken(104), S_OK);
  EXPECT_EQ(center->pushes, std::vector<WORD>{0x3300});
  EXPECT_EQ(center->breaks, std::vector<LONG>{104});

  centerServed = false;
  // Without a client the answer is 1 (S_FALSE), still a success code, and nothing is recorded.
  EXPECT_EQ(manager->OnPushPacket(0x3300, push.get()), 1);
  EXPECT_EQ(manager->OnNetBroken(104), 1);
  EXPECT_EQ(manager->OnPushPacket(0x3301, push.get()), S_OK);  // ignored before any look-up
}

}  // namespace
}  // namespace fauxcam
