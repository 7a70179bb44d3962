/*
 * Drives the push data manager between two fakes, with no network. The manager attaches to a fake
 * processor, which keeps the event sink it is given; the tests call that sink as a connection
 * would and look at what reaches the fake audio client. The client is found through a service
 * function that a test can switch off.
 */
#include <gtest/gtest.h>

#include <vector>

#include "interfaces/audio_center.h"
#include "push/audio_push_data_mgr.h"
#include "shared/base_data.h"

namespace audio {
namespace {

// The audio client as the manager reaches it: records the pushes and breaks handed on.
class FakeAudioCenter final : public ComObject<FakeAudioCenter, SingleThreadCount, DispatchStub<IAudioCenter>> {
 public:
  // Only RaiseNetbroken and OnRecvPacket do anything here; the other calls answer E_NOTIMPL, as
  // the tests have no use for them.
  HRESULT Reserved(LONG, LONG) override { return E_NOTIMPL; }
  HRESULT LoginSrv() override { return E_NOTIMPL; }
  HRESULT SetSrvInfo(BSTR, LONG, DWORD, DWORD, DWORD) override { return E_NOTIMPL; }
  HRESULT ConnectToSrv(BSTR, LONG, DWORD, DWORD, LONG) override { return E_NOTIMPL; }
  HRESULT DisConnect() override { return E_NOTIMPL; }
  HRESULT SendAudioData(const BYTE*, DWORD, BYTE, DWORD, DWORD) override { return E_NOTIMPL; }
  HRESULT SendRequest(IBaseData*, IProtocolParseBase*, ICSReplySink*, LONG) override { return E_NOTIMPL; }
  HRESULT RaiseNetbroken(LONG error) override {
    breaks.push_back(error);
    return 0;
  }
  HRESULT OnRecvPacket(WORD command, IBaseData* push, LONG, LONG) override {
    pushes.push_back({command, push});
    return 0;
  }
  HRESULT PushAudioFrame(const BYTE*, DWORD) override { return E_NOTIMPL; }
  HRESULT ReleaseDeviceMgr() override { return E_NOTIMPL; }

  struct Push {
    WORD command;
    // Held without a reference, which is enough for comparing it with the fixture's push, an
    // object that lives as long as the test.
    IBaseData* data;
  };
  std::vector<Push> pushes;
  std::vector<LONG> breaks;

 private:
  friend class ComObject<FakeAudioCenter, SingleThreadCount, DispatchStub<IAudioCenter>>;
  ~FakeAudioCenter() override = default;
};

// A processor that only keeps the event sink it is given.
class FakeProcessor final : public ComObject<FakeProcessor, SingleThreadCount, DispatchStub<IIMCSProcessorForLogin>> {
 public:
  HRESULT SetServer(BSTR, LONG, LONG) override { return E_NOTIMPL; }
  HRESULT Start() override { return E_NOTIMPL; }
  HRESULT Stop() override { return E_NOTIMPL; }
  HRESULT AttachChannel(IIMChannel*) override { return E_NOTIMPL; }
  HRESULT DetachChannel(IIMChannel**) override { return E_NOTIMPL; }
  HRESULT SetEventSink(ICSProcessorSink* given) override {
    // Takes a reference, so the sink can outlive the manager that supplied it.
    sink = given;
    return S_OK;
  }
  HRESULT SetOption(IBaseData*) override { return E_NOTIMPL; }
  HRESULT GetConnectType(LONG*) override { return E_NOTIMPL; }
  HRESULT ClearPending() override { return E_NOTIMPL; }

  ComPtr<ICSProcessorSink> sink;

 private:
  friend class ComObject<FakeProcessor, SingleThreadCount, DispatchStub<IIMCSProcessorForLogin>>;
  ~FakeProcessor() override = default;
};

class AudioPushDataMgrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(BaseData::CreateData(push.Put()));
    // Attaching is what hands the manager's sink to the processor; without it Push would have
    // nothing to call.
    ASSERT_EQ(manager->AttachProcessor(processor.get()), 0);
    ASSERT_TRUE(processor->sink);
  }
  HRESULT Push(WORD command) { return processor->sink->OnServerPush(command, push.get(), nullptr, nullptr); }

  ComPtr<FakeAudioCenter> center = FakeAudioCenter::Make();
  bool centerServed = true;
  // The function reads centerServed when it is called, so a test can take the client away after
  // the manager is attached. It uses center and the flag, which are declared first and so are
  // destroyed after the manager.
  ComPtr<CAudioPushDataMgr> manager = CAudioPushDataMgr::Make([this](REFIID riid, void** out) -> HRESULT {
    if (!centerServed || riid != uuidof<IAudioCenter>()) return E_NOINTERFACE;
    return center->QueryInterface(riid, out);
  });
  ComPtr<FakeProcessor> processor = FakeProcessor::Make();
  ComPtr<IBaseData> push;
};

TEST_F(AudioPushDataMgrTest, AudioPushesAndBreaksReachTheAudioClient) {
  EXPECT_EQ(Push(0x3300), 0);
  EXPECT_EQ(Push(0x3301), 0);
  EXPECT_EQ(processor->sink->OnClose(104), 0);
  // Both pushes were answered with 0, but only command 0x3300 was handed on.
  ASSERT_EQ(center->pushes.size(), 1u);
  EXPECT_EQ(center->pushes[0].command, 0x3300);
  EXPECT_EQ(center->pushes[0].data, push.get());
  EXPECT_EQ(center->breaks, std::vector<LONG>{104});
}

TEST_F(AudioPushDataMgrTest, WithoutAnAudioClientAPushAnswersOne) {
  // Switched off only after SetUp has attached the manager, so the 1 shows that the client is
  // looked up when a push or break comes in.
  centerServed = false;
  EXPECT_EQ(Push(0x3300), 1);
  EXPECT_EQ(processor->sink->OnClose(1), 1);
}

TEST_F(AudioPushDataMgrTest, AfterTheStopNothingIsHandedOn) {
  EXPECT_EQ(manager->OnStop(), S_OK);
  // The client could still be found here; the answer 0, where a missing client gives 1, shows that
  // the stopped manager drops the event.
  EXPECT_EQ(Push(0x3300), 0);
  EXPECT_EQ(processor->sink->OnClose(104), 0);
  EXPECT_TRUE(center->pushes.empty());
  EXPECT_TRUE(center->breaks.empty());
}

TEST_F(AudioPushDataMgrTest, ASinkOutlivingItsManagerCallsIntoNothing) {
  // Drops the fixture's reference to the manager while the processor still holds the sink, which
  // must then answer 0 and reach nobody.
  manager.reset();
  EXPECT_EQ(Push(0x3300), 0);
  EXPECT_TRUE(center->pushes.empty());
}

}  // namespace
}  // namespace audio
