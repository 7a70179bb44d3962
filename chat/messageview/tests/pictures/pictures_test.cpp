// Pictures from outside within their budgets of decoded bytes, and animations that cost
// nothing off screen and only their own rectangle on it.
#include <malloc.h>

#include <algorithm>
#include <cstddef>

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QPaintEvent>
#include <QScrollBar>

#include "../richedit/view_fixture.h"
#include "objects/picture_frames.h"
#include "objects/rich_pic_obj.h"
#include "objects/rich_sys_face.h"
#include "testing/manual_clock.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's count of the bytes its allocator holds for the program.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace messageview_test {
namespace {

using pictures::kPictureBudgetBytes;
using pictures::kViewBudgetBytes;

// Heap bytes in use, as the sanitizer's allocator or the C library counts them.
qint64 HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return qint64(__sanitizer_get_current_allocated_bytes());
#else
  return qint64(mallinfo2().uordblks);
#endif
}

// What the heap may grow by besides the pictures: fonts, layouts, Qt's caches.
constexpr qint64 kSlack = 16LL << 20;

CRichPicObj* PictureAt(CLinkRichEdit& view, LONG position) {
  return dynamic_cast<CRichPicObj*>(ComPtr<IRichOleObject>(view.ObjectAt(position)).As<IRichPicObj>().get());
}

TEST_F(ViewTest, AnAnimatedPictureHoldsOneFrameAtATimeHoweverManyItHas) {
  // 2,339 bytes: a 2000 × 2000 screen and 100 frames of one pixel. Every frame decodes on the
  // whole screen, so all of them together would take 1.6 GB.
  const QByteArray crafted = Gif(std::vector<int>(100, 0), {2000, 2000});
  ASSERT_EQ(crafted.size(), 2339);
  const QString path = WriteFile(u"crafted.gif"_s, crafted);
  testing_support::ScopedManualClock clock;
  const qint64 before = HeapInUse();
  qint64 most = 0;
  ASSERT_EQ(RichEditInsertPicture(view, path), 1);
  ShowAndPaint(view);
  CRichPicObj* picture = PictureAt(view, 0);
  ASSERT_TRUE(picture);
  // Each frame shows for 100 ms, one after the other, through all of them and round again.
  for (int step = 1; step <= 100; ++step) {
    clock->advance(100);
    most = std::max(most, HeapInUse() - before);
    ASSERT_EQ(picture->CurrentFrame(), step % 100) << step;
  }
  EXPECT_LE(most, kPictureBudgetBytes);

  // Off screen it stops and lets its frames go; shown again, it decodes from its first frame.
  parent.ShowWindow(SW_HIDE);
  clock->advance(100);
  EXPECT_EQ(clock->runningCount(), 0u);
  EXPECT_LE(HeapInUse() - before, kSlack);
  ShowAndPaint(view);
  clock->advance(100);
  EXPECT_EQ(picture->CurrentFrame(), 1);
}

TEST_F(ViewTest, PicturesBeyondTheirBudgetAreRefusedBeforeTheyAreDecoded) {
  struct Case {
    const char* name;
    std::vector<int> frames;
    QSize screen;
    int inserted;
  };
  const Case cases[] = {
      {"a still picture of 144 MB", {0}, {6000, 6000}, 0},
      {"two frames of 46 MB: with the decoder's canvas beyond 128 MB", {0, 0}, {3400, 3400}, 0},
      {"a screen of 0 × 0 with a frame far out", {0}, {0, 0}, 0},
      {"100 frames of 16 MB", std::vector<int>(100, 0), {2000, 2000}, 1},
      {"a still picture of 100 MB", {0}, {5000, 5000}, 1},
  };
  for (const Case& c : cases) {
    QByteArray gif = Gif(c.frames, c.screen);
    if (c.screen.isEmpty()) gif.replace(QByteArray("\x2C\x00\x00\x00\x00", 5), QByteArray("\x2C\xFF\xFE\xFF\xFE", 5));
    const QString path = WriteFile(u"picture.gif"_s, gif);
    view.SetWindowText({});
    const qint64 before = HeapInUse();
    EXPECT_EQ(RichEditInsertPicture(view, path), c.inserted) << c.name;
    EXPECT_EQ(view.ObjectPositions().size(), std::size_t(c.inserted)) << c.name;
    EXPECT_LE(HeapInUse() - before, kPictureBudgetBytes) << c.name;
  }
}

TEST_F(ViewTest, ShownPicturesHoldTheViewsBudgetAndPicturesOffScreenLetTheirBytesGo) {
  // 100 MB decoded each: six of them pass the view's 512 MB.
  const QString big = WriteFile(u"big.gif"_s, Gif({0}, {5000, 5000}));
  const qint64 before = HeapInUse();
  // Five fitted into 96 pixels are all on screen at once and hold 500 MB: a sixth does not fit.
  for (int i = 0; i < 5; ++i) ASSERT_EQ(RichEditInsertPictureFit(view, big), 1) << i;
  ShowAndPaint(view);
  EXPECT_EQ(RichEditInsertPictureFit(view, big), 0);
  EXPECT_EQ(view.ObjectPositions().size(), 5u);
  // Off screen they let their bytes go, and the sixth fits.
  parent.ShowWindow(SW_HIDE);
  EXPECT_EQ(RichEditInsertPictureFit(view, big), 1);
  EXPECT_EQ(view.ObjectPositions().size(), 6u);
  EXPECT_LE(HeapInUse() - before, kViewBudgetBytes + kSlack);
}

// The places a widget was painted at.
class PaintRecorder final : public QObject {
 public:
  std::vector<QRect> painted;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted.push_back(static_cast<QPaintEvent*>(event)->rect());
    return false;
  }
};

TEST_F(ViewTest, FacesAnimateOnlyOnScreenAndRepaintOnlyThemselves) {
  testing_support::ScopedManualClock clock;
  ASSERT_EQ(RichEditInsertSysFace(view, 1), S_OK);  // 24 × 24, frames of 200, 0 and 50 ms
  for (int i = 0; i < 40; ++i) RichEditAppendParagraph(view, u"line %1\r"_s.arg(i), 0);
  QScrollBar* bar = view.GetTextEdit()->verticalScrollBar();
  bar->setValue(0);
  ShowAndPaint(view);
  auto* face = dynamic_cast<CRichSysFace*>(ComPtr<IRichOleObject>(view.ObjectAt(0)).As<IRichSysFace>().get());
  ASSERT_TRUE(face);

  PaintRecorder paints;
  view.GetTextEdit()->viewport()->installEventFilter(&paints);
  int layouts = 0;
  QObject::connect(view.GetTextEdit()->document()->documentLayout(), &QAbstractTextDocumentLayout::update,
                   [&layouts] { ++layouts; });
  const auto run = [&](UINT ms) {
    clock->advance(ms);
    QCoreApplication::processEvents();
  };
  run(300);
  EXPECT_EQ(face->CurrentFrame(), 2);
  EXPECT_EQ(layouts, 0);
  ASSERT_FALSE(paints.painted.empty());
  for (const QRect& rect : paints.painted)
    EXPECT_LE(rect.width() * rect.height(), 30 * 40) << rect.width() << "x" << rect.height();

  // Scrolled away, the face stops; back on screen, it goes on.
  bar->setValue(bar->maximum());
  Paint(view);
  run(300);
  EXPECT_EQ(clock->runningCount(), 0u);
  const LONG still = face->CurrentFrame();
  run(1000);
  EXPECT_EQ(face->CurrentFrame(), still);
  bar->setValue(0);
  Paint(view);
  run(100);
  EXPECT_NE(face->CurrentFrame(), still);

  // Deleted, it stops for good.
  view.SetSel(0, 1);
  view.ReplaceSel({});
  Paint(view);
  run(300);
  EXPECT_EQ(clock->runningCount(), 0u);
}

}  // namespace
}  // namespace messageview_test
