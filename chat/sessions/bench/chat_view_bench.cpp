// The chat window's message view showing received messages (header line with the sender and
// the time, the text in the message's font with its stock code as a link, a line end, scrolled
// to the end) beside a plain QTextEdit appending the same lines; ten animated faces in a view of
// 5,000 messages beside a QTextEdit of the same text where a timer repaints ten rectangles of a
// face's size; and a group's member list made and painted beside a sorted QStandardItemModel in
// a QListView. The lists at several sizes: the time per message and per member must not grow
// with the count.
#include <benchmark/benchmark.h>

#include <time.h>

#include <QEventLoop>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>

#include "common/received_display.h"
#include "common/time_util.h"
#include "interfaces/chat_session.h"
#include "interfaces/msg_pack.h"
#include "interfaces/stock.h"
#include "kernel/messages/msg_util.h"
#include "manager/chat_session_mgr.h"
#include "module/talkpane_service.h"
#include "shared/base_data.h"
#include "sidebar/side_member_list.h"
#include "talkpane/messageview/chat_rich_edit.h"
#include "talkpane/messageview/rich_objects.h"
#include "testing/core/linked_module.h"
#include "testing/plain_list_view.h"
#include "testing/side_by_side.h"
#include "testing/ui/chat_fakes.h"
#include "testing/ui/ui_core.h"
#include "testing/ui/ui_state.h"
#include "tree/room_tree_wnd.h"
#include "window/message_box_ops.h"

using namespace Qt::StringLiterals;

namespace {

constexpr DWORD kSelf = 10000;
constexpr DWORD kFirstMember = 200000;
constexpr DWORD kGroup = 50001;
constexpr UINT kViewId = 533;

// A two- or three-character Chinese name for every Uin, the same in every run.
QString NameOf(DWORD uin) {
  static const QString family = u"王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗"_s;
  static const QString given = u"伟芳娜秀英敏静丽强磊军洋勇艳杰娟涛明超兰"_s;
  QString name = family.at(int(uin % 20));
  name += given.at(int(uin / 20 % 20));
  if (uin % 3) name += given.at(int(uin / 400 % 20));
  return name;
}

// Message texts of mixed lengths, Chinese and Latin.
QString TextOf(int index) {
  static const QString words[] = {u"今天大盘走势不错，"_s, u"600519 "_s, u"我觉得可以再看看 "_s, u"ok "_s,
                                  u"明天开盘前讨论一下仓位。"_s};
  QString text;
  for (int i = 0; i <= index % 7; ++i) text += words[(index + i) % 5];
  return text;
}

// A received message of TextOf(index), followed by the system face when one is given.
ComPtr<IBaseData> ReceivedItem(int index, INT64 time, int face = -1) {
  ComPtr<IIMMsgPack> pack;
  ComPtr<IBaseData> item;
  if (!MsgUtil::CreateMsgPack(pack.Put()) || !BaseData::CreateData(item.Put())) return nullptr;
  ComPtr<IIMMsgText> part;
  if (SUCCEEDED(pack->AddElem(MSG_ELEM_TEXT, part.Put())) && part) (void)part->SetText(BaseData::Wide(TextOf(index)));
  if (ComPtr<IIMMsgSysFace> smiley; face >= 0 && SUCCEEDED(pack->AddElem(MSG_ELEM_SYSFACE, smiley.Put())) && smiley)
    (void)smiley->SetIndex(BYTE(face));
  MsgUtil::SetMsgTime(pack.get(), time);
  (void)item->SetUnknown(u"iMsgPack", uuidof<IIMMsgPack>(), pack.get());
  return item;
}

testing_ui::UiCoreOptions WithMessagePacks() {
  testing_ui::UiCoreOptions options;
  options.objects.push_back({uuidof<IIMMsgPack>(), CLSID_MsgPack, u"libCommon.so"_s});
  // The system faces of the skin, drawn by the view's own face service.
  options.extra.push_back({u"Faces"_s, CLSID_CSysFaceDraw, testing_core::kLinkedModule, {uuidof<ISysFaceDraw>()}});
  return options;
}

// The same with the program's own session manager, which finds the stock codes in a text, and
// a code search that knows the one in the texts: each message's code becomes a stock link, as
// in the chat window.
testing_ui::UiCoreOptions WithStockLinks() {
  testing_ui::UiCoreOptions options = WithMessagePacks();
  options.fakeChatSessions = false;
  options.extra.push_back(
      {u"ChatSessions"_s, talkpane::CLSID_CChatSessionMgr, testing_core::kLinkedModule, {uuidof<IChatSessionMgr>()}});
  options.extra.push_back({u"StockCodeSearcher"_s,
                           testing_ui::CLSID_FakeStockCodeSearcher,
                           u"libzv_ui_fakes.so"_s,
                           {uuidof<IStockSearcher>()}});
  return options;
}
constexpr DWORD kLinkedStock = 7;

// A window of the chat window's size holding a message view, as the received items see it.
struct ChatView {
  ChatView() {
    (void)host.CreateEx(0, u""_s, u"chat"_s, WS_POPUP | WS_VISIBLE, RECT{0, 0, 480, 420}, nullptr, 0);
    (void)view.Create(WS_CHILD | WS_VISIBLE | ES_READONLY, RECT{0, 0, 470, 300}, &host, kViewId);
  }
  ~ChatView() {
    view.DestroyWindow();
    host.DestroyWindow();
  }
  ChatView(const ChatView&) = delete;
  ChatView& operator=(const ChatView&) = delete;
  CWnd host;
  CChatRichEdit view;
};

// The items shown as a buddy's messages in the chat window's view.
void ShowItems(ChatView& chat, DWORD buddy, const std::vector<ComPtr<IBaseData>>& items) {
  talkpane::ReceivedItemTarget target;
  target.services = talkpane::PlatformService;
  target.sessionType = kChatSessionBuddy;
  target.sessionKey = buddy;
  target.view = &chat.view;
  target.appendText = [&](const QString& text, const CHARFORMATW& format) {
    talkpane::AppendTextWithStockLinks(talkpane::PlatformService, chat.view, text, format);
  };
  target.window = chat.host.Widget();
  for (const ComPtr<IBaseData>& item : items) talkpane::ShowReceivedItem(target, item.get());
}

// The anchor: the same header lines and texts appended to a read-only QTextEdit, scrolled to
// the end after each message.
double PlainTextEdit(const std::vector<std::pair<QString, QString>>& messages) {
  QTextEdit edit;
  edit.setReadOnly(true);
  edit.resize(470, 300);
  edit.show();
  return bench::Seconds([&] {
    for (const auto& [header, text] : messages) {
      edit.append(header);
      edit.append(text);
      edit.verticalScrollBar()->setValue(edit.verticalScrollBar()->maximum());
    }
  });
}

void BM_ChatViewAppendBesideTextEdit(benchmark::State& state) {
  const int count = int(state.range(0));
  testing_ui::UiCore core{kSelf, WithStockLinks()};
  constexpr DWORD kBuddy = kFirstMember;
  testing_ui::State().contacts[kBuddy].name = NameOf(kBuddy);
  testing_ui::ChatState().stocks[kLinkedStock] = {1, u"600519"_s, u"贵州茅台"_s};
  const INT64 now = TimeUtil::GetServerTime();
  std::vector<ComPtr<IBaseData>> items;
  std::vector<std::pair<QString, QString>> plain;
  for (int i = 0; i < count; ++i) {
    const INT64 time = now - count + i;
    items.push_back(ReceivedItem(i, time));
    plain.emplace_back(NameOf(kBuddy) + talkpane::FormatHeaderTime(time, now).trimmed(), TextOf(i));
  }
  if (!items.back()) return state.SkipWithError("no message packs");
  qsizetype stockCodes = 0;
  for (const auto& message : plain) stockCodes += message.second.count(u"600519"_s);
  std::vector<double> mine, theirs;
  for ([[maybe_unused]] auto _ : state) {
    ChatView chat;
    const double own = bench::Seconds([&] { ShowItems(chat, kBuddy, items); });
    if (qsizetype(chat.view.Links().size()) != stockCodes)
      return state.SkipWithError("the view does not link the messages' stock codes");
    mine.push_back(own);
    state.SetIterationTime(own);
    theirs.push_back(PlainTextEdit(plain));
  }
  bench::Report(state, mine, theirs, count);
}
BENCHMARK(BM_ChatViewAppendBesideTextEdit)
    ->Arg(1000)
    ->Arg(2500)
    ->Arg(5000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The calling thread's processor time in seconds.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The share of one core the main thread takes while its event loop runs for `ms`.
double CoreShareWhileRunning(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  const double before = ThreadSeconds();
  const double wall = bench::Seconds([&] { loop.exec(); });
  return (ThreadSeconds() - before) / wall;
}

constexpr int kFaceMessages = 5000;
constexpr int kAnimatedFaces = 10;
constexpr int kFaceSide = 24;
constexpr int kAnimationMs = 2000;

// Ten animated system faces in a chat view of 5,000 received messages, the view scrolled to
// its end: the main thread's share of one core while they animate. Argument 1 puts the faces
// in the last ten messages (all on screen), 0 spreads them over the history (none on screen).
// The anchor: a QTextEdit with the same text at the end, where a timer repaints ten rectangles
// of a face's size every 100 ms, as often as a face may change its frame.
void BM_AnimatedFacesBesideRectangleRepaints(benchmark::State& state) {
  const bool onScreen = state.range(0) != 0;
  testing_ui::UiCore core{kSelf, WithMessagePacks()};
  constexpr DWORD kBuddy = kFirstMember;
  testing_ui::State().contacts[kBuddy].name = NameOf(kBuddy);
  const INT64 now = TimeUtil::GetServerTime();
  const int spacing = onScreen ? 1 : kFaceMessages / kAnimatedFaces;
  const int firstFace = onScreen ? kFaceMessages - kAnimatedFaces : 0;
  std::vector<ComPtr<IBaseData>> items;
  for (int i = 0; i < kFaceMessages; ++i) {
    const bool face = i >= firstFace && (i - firstFace) % spacing == 0 && (i - firstFace) / spacing < kAnimatedFaces;
    items.push_back(ReceivedItem(i, now - kFaceMessages + i, face ? 1 + i % 2 * 2 : -1));  // faces 1 and 3 animate
  }
  if (!items.back()) return state.SkipWithError("no message packs");
  std::vector<double> mine, theirs;
  for ([[maybe_unused]] auto _ : state) {
    {
      ChatView chat;
      ShowItems(chat, kBuddy, items);
      if (chat.view.ObjectPositions().size() != std::size_t(kAnimatedFaces))
        return state.SkipWithError("the view does not hold the ten faces");
      (void)CoreShareWhileRunning(300);  // the layout and the first paints settle
      mine.push_back(CoreShareWhileRunning(kAnimationMs));
    }
    QTextEdit edit;
    edit.setReadOnly(true);
    edit.resize(470, 300);
    for (int i = 0; i < kFaceMessages; ++i) edit.append(TextOf(i));
    edit.show();
    edit.verticalScrollBar()->setValue(edit.verticalScrollBar()->maximum());
    QTimer repaint;
    QObject::connect(&repaint, &QTimer::timeout, &edit, [&edit] {
      for (int i = 0; i < kAnimatedFaces; ++i)
        edit.viewport()->update(QRect(8 + i * (kFaceSide + 4), 200, kFaceSide, kFaceSide));
    });
    repaint.start(100);
    (void)CoreShareWhileRunning(300);
    theirs.push_back(CoreShareWhileRunning(kAnimationMs));
    state.SetIterationTime(mine.back() * kAnimationMs / 1000.0);  // the project's processor seconds
  }
  state.counters["project_core_percent"] = bench::Median(mine) * 100;
  state.counters["anchor_core_percent"] = bench::Median(theirs) * 100;
  state.counters["ratio"] = bench::Median(theirs) > 0 ? bench::Median(mine) / bench::Median(theirs) : 0;
}
BENCHMARK(BM_AnimatedFacesBesideRectangleRepaints)
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void BM_GroupMemberListBesideListView(benchmark::State& state) {
  const int count = int(state.range(0));
  testing_ui::UiCore core{kSelf};
  auto& group = testing_ui::State().groups[kGroup];
  QStringList names;
  for (int i = 0; i < count; ++i) {
    const DWORD uin = kFirstMember + DWORD(i);
    group.members.push_back(uin);
    testing_ui::State().contacts[uin].name = NameOf(uin);
    names << NameOf(uin);
  }
  group.owner = kFirstMember;
  group.admins = {kFirstMember + 1, kFirstMember + 2};
  std::vector<double> mine, theirs;
  for ([[maybe_unused]] auto _ : state) {
    CWnd host;
    (void)host.CreateEx(0, u""_s, u"chat"_s, WS_POPUP | WS_VISIBLE, RECT{0, 0, 260, 620}, nullptr, 0);
    CSideMemberList page;
    const double own = bench::Seconds([&] {
      (void)page.CreatePage(&host, kGroup, kChatSessionGroup);
      page.MoveWindow(0, 0, 200, 600);
      benchmark::DoNotOptimize(page.RoomTree()->Widget()->grab());
    });
    if (!page.RoomTree() || page.RoomTree()->Members().size() != std::size_t(count))
      return state.SkipWithError("the member list does not hold the group's members");
    mine.push_back(own);
    state.SetIterationTime(own);
    page.DestroyWindow();
    host.DestroyWindow();
    // The anchor is painted once, as the member list is.
    theirs.push_back(bench::PlainSortedListSeconds(names, bench::ListPaint::kOnce));
  }
  bench::Report(state, mine, theirs, count);
}
BENCHMARK(BM_GroupMemberListBesideListView)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
