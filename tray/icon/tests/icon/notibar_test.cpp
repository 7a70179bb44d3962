#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include "fake_tray_shell.h"
#include "icon/notibar.h"
#include "port/messages.h"
#include "testing/captured_log.h"
#include "testing/core/test_core.h"
#include "testing/manual_clock.h"

using namespace notibar;
using namespace notibar_testing;
using namespace Qt::StringLiterals;

namespace {

class NoSink final : public ComObject<NoSink, SingleThreadCount, ITrayIconSink> {
 public:
  HRESULT OnTrayNotify(UINT, UINT) override { return S_OK; }

 private:
  ~NoSink() = default;
};

struct IconFixture : ::testing::Test {
  IconFixture() {
    icon->Create(NoSink::Make().get());
    icon->SetDefaultIcon(defaultIcon);
  }

  std::vector<QIcon> frames(int count) const {
    static const Qt::GlobalColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::cyan, Qt::magenta, Qt::yellow};
    std::vector<QIcon> made;
    for (int i = 0; i < count; ++i) made.push_back(ColourIcon(colours[i % 6]));
    return made;
  }
  DWORD add(const std::vector<QIcon>& set, DWORD interval = 150) {
    DWORD id = 0;
    EXPECT_EQ(icon->AddIconSet(set.data(), WORD(set.size()), interval, &id), S_OK);
    return id;
  }
  bool showing(const QIcon& frame) const { return shell.state->frame.cacheKey() == frame.cacheKey(); }

  testing_support::ScopedManualClock clock;
  testing_core::TestCore core{{}};
  ScopedFakeShell shell;
  QIcon defaultIcon = ColourIcon(Qt::black);
  ComPtr<CNotibar> icon = CNotibar::Make();
};

TEST_F(IconFixture, TheDefaultIconShowsAtOnceAndTheTooltipIsCut) {
  EXPECT_TRUE(shell.state->visible);
  EXPECT_TRUE(showing(defaultIcon));
  EXPECT_EQ(icon->SetTooltip(BStr(QString(200, u'x')).get()), S_OK);
  EXPECT_EQ(shell.state->toolTip, QString(127, u'x'));
  EXPECT_EQ(icon->ShowTooltip(1), S_FALSE);
  EXPECT_EQ(icon->ShowTooltip(0), S_OK);
  EXPECT_TRUE(shell.state->toolTip.isEmpty());
  EXPECT_EQ(icon->ShowTooltip(1), S_OK);
  EXPECT_EQ(shell.state->toolTip, QString(127, u'x'));
}

TEST_F(IconFixture, AOneFrameSetNeverBlinks) {
  const auto one = frames(1);
  add(one);
  EXPECT_TRUE(showing(one[0]));
  clock->advance(5000);
  EXPECT_TRUE(showing(one[0]));
}

TEST_F(IconFixture, SixFramesStepEvery150MsAndWrap) {
  const auto six = frames(6);
  add(six);
  EXPECT_TRUE(showing(defaultIcon));  // the first frame comes with the first step
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 6; ++i) {
      clock->advance(150);
      EXPECT_TRUE(showing(six[i])) << "round " << round << " frame " << i;
    }
  }
}

TEST_F(IconFixture, OnlyTheFirstSetShowsWhenAdded) {
  const auto first = frames(1);
  const auto second = std::vector<QIcon>{ColourIcon(Qt::darkRed)};
  add(first);
  const DWORD secondId = add(second);
  EXPECT_TRUE(showing(first[0]));
  EXPECT_EQ(icon->ShowIconSet(secondId), S_OK);
  EXPECT_TRUE(showing(second[0]));
  EXPECT_EQ(icon->ShowIconSet(99), E_FAIL);
  EXPECT_TRUE(showing(defaultIcon));
}

TEST_F(IconFixture, RemovingTheCurrentSetFallsBackToTheDefaultAtTheNextRefresh) {
  const auto six = frames(6);
  const auto other = std::vector<QIcon>{ColourIcon(Qt::darkRed)};
  const DWORD blinking = add(six);
  add(other);
  clock->advance(300);
  ASSERT_TRUE(showing(six[1]));
  EXPECT_EQ(icon->RemoveIconSet(blinking), S_OK);
  clock->advance(150);
  EXPECT_TRUE(showing(six[1]));  // blinking stopped on the last frame
  clock->advance(kRefreshMs);
  EXPECT_TRUE(showing(defaultIcon));
}

TEST_F(IconFixture, RemovingTheLastSetShowsTheDefaultIcon) {
  const DWORD id = add(frames(1));
  EXPECT_EQ(icon->RemoveIconSet(id), S_OK);
  EXPECT_TRUE(showing(defaultIcon));
}

TEST_F(IconFixture, TheRefreshAddsAnIconTheTrayDidNotTake) {
  icon->RemoveIcon();
  shell.state->trayPresent = false;
  ComPtr<CNotibar> late = CNotibar::Make();
  late->Create(NoSink::Make().get());
  late->SetDefaultIcon(defaultIcon);
  const int shows = shell.state->shows;
  shell.state->trayPresent = true;  // the tray comes up after the icon's first add
  clock->advance(kRefreshMs);
  EXPECT_EQ(shell.state->shows, shows + 1);
  clock->advance(kRefreshMs);
  EXPECT_EQ(shell.state->shows, shows + 1);  // shown now: only modified
}

// The start of each line of the log tagged `tag`, up to the window handle.
QStringList linesTagged(testing_log::CapturedLog& log, const QString& tag) {
  QStringList found;
  for (const auto& entry : log.entries())
    if (entry.tag == tag) found << entry.text.left(entry.text.indexOf(u" Hwnd"_s));
  return found;
}

// With no notification area every blink frame and refresh adds the icon again, and keeps doing
// so; the log tells of a failed add once, until an add succeeds.
TEST_F(IconFixture, AFailedAddIsLoggedOnceUntilAnAddSucceeds) {
  icon->RemoveIcon();
  testing_log::CapturedLog log;
  shell.state->trayPresent = false;
  ComPtr<CNotibar> lonely = CNotibar::Make();
  lonely->Create(NoSink::Make().get());
  lonely->SetDefaultIcon(defaultIcon);
  const auto six = frames(6);
  DWORD id = 0;
  ASSERT_EQ(lonely->AddIconSet(six.data(), WORD(six.size()), 150, &id), S_OK);
  const int shows = shell.state->shows;
  clock->advance(10 * kRefreshMs);
  EXPECT_GE(shell.state->shows, shows + 100) << "every frame tries again";

  shell.state->trayPresent = true;  // the next frame's add succeeds
  clock->advance(kRefreshMs);

  // The tray goes again; the icon is made anew and fails.
  shell.state->trayPresent = false;
  ASSERT_EQ(lonely->RecreateIcon(), S_OK);
  clock->advance(10 * kRefreshMs);

  const QString failed = u"托盘创建情况: CNotibar::AddIconDirect (b:0"_s;
  const QString added = u"托盘创建情况: CNotibar::AddIconDirect (b:1"_s;
  EXPECT_EQ(linesTagged(log, u"Tray"_s), (QStringList{failed, added, failed}));
}

TEST_F(IconFixture, RemoveIconHidesAndStopsTheRefresh) {
  add(frames(6));
  EXPECT_EQ(icon->RemoveIcon(), S_OK);
  EXPECT_FALSE(shell.state->visible);
  clock->advance(3 * kRefreshMs);
  EXPECT_FALSE(shell.state->visible);
}

TEST_F(IconFixture, TheReceiverIsAMessageOnlyWindowNamedNotibarwnd) {
  HWND window = nullptr;
  ASSERT_EQ(icon->GetRecverWnd(&window), S_OK);
  EXPECT_EQ(FindMessageWindow(u"notibarwnd"), window);
}

TEST_F(IconFixture, TheIconIsLocatedOnlyWhileAddedAndWithTheHostsRectangle) {
  POINT point{};
  EXPECT_EQ(icon->GetIconPos(&point), E_FAIL);  // the host tells no rectangle
  shell.state->geometry = QRect(100, 200, 16, 16);
  ASSERT_EQ(icon->GetIconPos(&point), S_OK);
  EXPECT_EQ(point.x, 108);
  EXPECT_EQ(point.y, 208);

  // Never added: nothing is looked for.
  ComPtr<CNotibar> unadded = CNotibar::Make();
  EXPECT_EQ(unadded->GetIconPos(&point), E_FAIL);
  // Removed from the tray: not found.
  icon->RemoveIcon();
  EXPECT_EQ(icon->GetIconPos(&point), E_FAIL);
}

TEST_F(IconFixture, PopupDirectionNearEachCorner) {
  const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
  const int w = screen.width(), h = screen.height();
  struct Case {
    QPoint iconTopLeft;
    int direction;
  };
  const Case cases[] = {
      {{w - 30, h - 30}, 0},  // bottom right: above and to the left
      {{10, h - 30}, 1},      // bottom left: above and to the right
      {{10, 10}, 2},          // top left: below and to the right
      {{w - 30, 10}, 3},      // top right: below and to the left
  };
  for (const Case& c : cases) {
    shell.state->geometry = QRect(c.iconTopLeft, QSize(16, 16));
    int direction = -1;
    EXPECT_EQ(icon->GetPopupDirection(214, 91, &direction), S_OK);
    EXPECT_EQ(direction, c.direction) << c.iconTopLeft.x() << "," << c.iconTopLeft.y();
  }
  int direction = -1;
  EXPECT_EQ(icon->GetPopupDirection(w, h, &direction), E_FAIL);
  // Without the icon's rectangle the base is near the bottom-right corner.
  shell.state->geometry = QRect();
  EXPECT_EQ(icon->GetPopupDirection(214, 91, &direction), S_OK);
  EXPECT_EQ(direction, 0);
}

}  // namespace
