// The lecture state of a group window: voice controls, volumes, the lesson's teaching-bar mode,
// the record button and the recording worker, and the room-event sink of the window's group.
#pragma once

#include <functional>
#include <memory>

#include "port/com.h"
#include "shared/service_source.h"
#include "window/record_worker.h"

class CChannelDlg;
class CRoomTreeWnd;
class CTeachBarWnd;
struct IAudioDeviceMgr;
struct IClipvaultMgr;
struct IFauxcamMgr;
struct IHomedeckSetting;

namespace talkpane {

// Texts of the ask button's tip.
inline constexpr char16_t kAskMicTip[] = u"举手申请话筒";

// Window messages the lecture controls take.
// wParam 0 the group's settings, 1 its members: the group-management dialog on that page.
inline constexpr UINT kMsgOpenGroupManage = 1226;
inline constexpr UINT kMsgOpenQuestion = 1227;  // wParam 0 ask about a stock, 1 the question centre
inline constexpr UINT kMsgToggleVideo = 2030;
inline constexpr UINT kMsgVideoHidden = 2031;
inline constexpr UINT kMsgVideoSizeMode = 2032;
inline constexpr UINT kMsgVideoShown = 2039;
// A question of the recording worker waits for the window's thread.
inline constexpr UINT kMsgRunOnWindow = 11028;

// Under the lesson's video box the message view keeps room for this many lines of its text:
// two messages, each a sender line over a line of text, so a conversation can be followed.
inline constexpr int kReadableChatLines = 4;

struct LectureState {
  BYTE handState = 1;      // 1 hand down, 2 hand up or speaking
  int lectureCommand = 1;  // 1 the lecture item starts a lesson, 0 it ends one
  bool outOfClass = true;
  bool speakerOn = true;
  bool micOn = true;
  // The voice controls are on for a lesson, but there is no sound device to hear or speak with.
  bool noSoundDevice = false;
  int speakerVolume = 1;
  int micVolume = 1;
  bool videoWanted = true;
  bool videoShown = false;
};

// The video record of a voice login, handed to the window's video area.
struct VideoRecord {
  QString server;
  LONG port = 0;
  DWORD group = 0;
  DWORD room = 0;
  LONG teacher = 0;
  BYTE videoOn = 0;
  WORD width = 0;
  WORD height = 0;
};

// "%d.%d.%d.%d" of an address, most significant byte first.
ZV_TEST_API QString ServerAddressText(DWORD address);

// Pairs "key=value#" of a gift notice; parsing stops at a pair without "=" or "#".
struct GiftNotice {
  DWORD giftId = 0;
  LONG count = 0;
  DWORD sendTo = 0;
};
ZV_TEST_API GiftNotice ParseGiftNotice(const QString& text);

// The media services the lecture controls use, each asked for anew (null when missing). The
// shipped links look them up through the core object; tests put fakes in their place.
struct LectureLinks {
  std::function<ComPtr<IAudioDeviceMgr>()> audioDevices;
  std::function<ComPtr<IHomedeckSetting>()> setting;
  std::function<ComPtr<IFauxcamMgr>()> fauxcam;
  std::function<ComPtr<IClipvaultMgr>()> recorder;
};
ZV_TEST_API LectureLinks ShippedLectureLinks(const ServiceSource& services);

// Whether the group window still exists with its window.
bool IsLiveChannelWindow(const CChannelDlg* window);

class ChannelLecture;
}  // namespace talkpane

struct IUnknown;

namespace talkpane {

// What the window keeps for its lecture: the state, the bars it drives, the recorder and its
// worker, and the room-event sink of its group.
class ChannelLecture {
 public:
  explicit ChannelLecture(CChannelDlg& window);
  ~ChannelLecture();
  ChannelLecture(const ChannelLecture&) = delete;
  ChannelLecture& operator=(const ChannelLecture&) = delete;

  // Queues a start or stop for the worker, whose questions go to `window`.
  void PostRecord(HWND window, UINT message, LPARAM lParam = 0);
  // Message 11028: the worker's oldest waiting question is answered.
  void AnswerRecordQuestion();

  LectureLinks links;
  LectureState state;
  CTeachBarWnd* bar = nullptr;
  CRoomTreeWnd* tree = nullptr;
  ComPtr<IClipvaultMgr> recorder;  // the window's thread only
  HWND videoWindow = nullptr;
  std::shared_ptr<RecordHost> host;  // shared with an open question of the worker
  std::unique_ptr<RecordWorker> worker;
  ComPtr<IUnknown> roomSink;

 private:
  CChannelDlg& m_window;
};

}  // namespace talkpane
