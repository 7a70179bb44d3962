// The teacher's music button: the chosen files go to the MP3 player as its play list and are
// broadcast; a second click, a new mode or the bar's end stops the broadcast.
#include "teach_bar_fixture.h"
#include "testing/ui/fake_dialogs.h"

namespace teachbar_testing {
namespace {

class MusicTest : public TeachBarFixture {
 protected:
  testing_ui::FakeDialogs dialogs;
};

TEST_F(MusicTest, ChosenFilesAreBroadcastInOrderAndASecondClickStops) {
  teach();
  const QImage idle = button(kMusicButton)->GetStrip(0).GetImage();
  ASSERT_FALSE(idle.isNull()) << "the music button has no picture";
  dialogs.openAnswer = {u"/music/一.mp3"_s, u"/music/two.mp3"_s};
  click(kMusicButton);
  ASSERT_EQ(dialogs.requests.size(), 1u);
  EXPECT_EQ(dialogs.requests[0].filter, u"MP3 文件(*.mp3)|*.mp3||"_s);
  EXPECT_TRUE(dialogs.requests[0].multiple);
  EXPECT_EQ(music->files, (QStringList{u"/music/一.mp3"_s, u"/music/two.mp3"_s}));
  EXPECT_EQ(music->playLocal, 0);
  EXPECT_EQ(music->keepPlayed, 0);
  EXPECT_TRUE(music->broadcasting);
  EXPECT_TRUE(tool().IsMusicPlaying());
  // The button shows that music plays, and which.
  EXPECT_EQ(tip(kMusicButton), u"停止音乐: 一.mp3, two.mp3"_s);
  EXPECT_NE(button(kMusicButton)->GetStrip(0).GetImage(), idle);
  EXPECT_EQ(button(kMusicButton)->GetStrip(0).GetImage().size(), idle.size());

  click(kMusicButton);
  EXPECT_EQ(dialogs.requests.size(), 1u);  // stopping asks for nothing
  EXPECT_FALSE(music->broadcasting);
  EXPECT_FALSE(tool().IsMusicPlaying());
  EXPECT_EQ(tip(kMusicButton), u"播放音乐"_s);
  EXPECT_EQ(button(kMusicButton)->GetStrip(0).GetImage(), idle);
}

TEST_F(MusicTest, NothingStartsWithoutAChoiceAPlayerOrAStart) {
  struct Case {
    const char* name;
    QStringList answer;
    bool hasPlayer;
    bool startWorks;
    int dialogsAsked;
    int prepared;
  };
  const Case cases[] = {
      {"dialog cancelled", {}, true, true, 1, 0},
      {"no player", {u"/music/a.mp3"_s}, false, true, 0, 0},
      {"player refuses to start", {u"/music/a.mp3"_s}, true, false, 1, 1},
  };
  teach();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs.requests.clear();
    dialogs.openAnswer = c.answer;
    hasMusic = c.hasPlayer;
    music->startWorks = c.startWorks;
    music->prepared = 0;
    click(kMusicButton);
    EXPECT_EQ(int(dialogs.requests.size()), c.dialogsAsked);
    EXPECT_EQ(music->prepared, c.prepared);
    EXPECT_FALSE(music->broadcasting);
    EXPECT_FALSE(tool().IsMusicPlaying());
    EXPECT_EQ(tip(kMusicButton), u"播放音乐"_s);
  }
}

TEST_F(MusicTest, TheBroadcastEndsWithTheTeachersBar) {
  teach();
  teach();  // a rebuild without a broadcast of its own stops nothing
  EXPECT_EQ(music->fileStops, 0);
  dialogs.openAnswer = {u"/music/a.mp3"_s};
  click(kMusicButton);
  ASSERT_TRUE(music->broadcasting);
  bar.ShowListenerMode(false);
  EXPECT_FALSE(music->broadcasting);
  EXPECT_EQ(music->fileStops, 1);

  teach();
  click(kMusicButton);
  ASSERT_TRUE(music->broadcasting);
  bar.DestroyWindow();
  EXPECT_FALSE(music->broadcasting);
  EXPECT_EQ(music->fileStops, 2);
}

}  // namespace
}  // namespace teachbar_testing
