/*
 * Drives the component and then looks at the process-wide player behind it, comparing the
 * component's flags with what the player really does. Since that player outlives each fixture,
 * list, settings and running state would otherwise carry over from one test to the next.
 */
#include <gtest/gtest.h>

#include "component/tonejack_mgr.h"
#include "player/player.h"
#include "shared/base_data.h"
#include "tunebox/tunebox.h"

namespace {

// The component over the process-wide player, which is stopped and emptied around each test.
class TonejackMgr : public testing::Test {
 protected:
  TonejackMgr() { reset(); }
  ~TonejackMgr() override { reset(); }
  static void reset() {
    (void)PlayStop_mp3();
    (void)PlayListClean(nullptr);
    (void)PlayConfig(0, 1);
  }
  static tunebox::Player& player() { return tunebox::ProcessPlayer(); }

  ComPtr<CTonejackMgr> mgr = CTonejackMgr::Make();
};

TEST_F(TonejackMgr, AddMp3FileAddsEachItemsPathAndAppliesTheSettings) {
  ComPtr<IBaseArray> files;
  ASSERT_TRUE(BaseData::CreateArray(files.Put()));
  // The first path has a character outside ASCII, so the comparison below also covers the
  // conversion from UTF-16 to UTF-8.
  for (const char16_t* path : {u"/music/一.mp3", u"/music/two.mp3"}) {
    ComPtr<IBaseData> item;
    ASSERT_EQ(files->CreateData(item.Put()), S_OK);
    (void)item->SetStr(u"MP3_FilePath", path);
    (void)item->SetStr(u"MP3_FileName", u"ignored");
  }
  EXPECT_EQ(mgr->AddMp3File(files.get(), 0, 0), 0);
  EXPECT_EQ(player().List().Paths(), (std::vector<std::string>{"/music/一.mp3", "/music/two.mp3"}));

  // Without an array only the settings change, and the two paths stay listed.
  EXPECT_EQ(mgr->AddMp3File(nullptr, 0, 1), 0);
  EXPECT_EQ(player().List().size(), 2u);
}

TEST_F(TonejackMgr, EitherStopStopsThePlayerButOnlyItsOwnFlagClears) {
  EXPECT_TRUE(mgr->IsFilePlayStopped());
  EXPECT_TRUE(mgr->IsStopped());
  // Called without files just to install the sink and to set the play options before the start.
  EXPECT_EQ(mgr->AddMp3File(nullptr, 0, 1), 0);
  EXPECT_EQ(mgr->StartFilePlay(nullptr), 0);
  EXPECT_FALSE(mgr->IsFilePlayStopped());
  EXPECT_TRUE(player().FileThreadRunning());

  EXPECT_EQ(mgr->Stop(), 0);
  EXPECT_FALSE(player().FileThreadRunning());
  // The file thread is gone, yet the file flag still reads as playing, because Stop clears only
  // the stream flag.
  EXPECT_FALSE(mgr->IsFilePlayStopped());
  EXPECT_TRUE(mgr->IsStopped());

  EXPECT_EQ(mgr->Start(0), 0);
  EXPECT_FALSE(mgr->IsStopped());
  EXPECT_EQ(mgr->StopFilePlay(), 0);
  EXPECT_TRUE(mgr->IsFilePlayStopped());
}

TEST_F(TonejackMgr, DataReachesThePlayersQueue) {
  const BYTE block[4] = {0xFF, 0xFB, 0x90, 0x40};
  EXPECT_EQ(mgr->AddMp3Data(block, sizeof block), 0);
  // The queue counts blocks, not bytes: four bytes in one call are one entry, and no start is
  // needed to queue them.
  EXPECT_EQ(player().DataWaiting(), 1u);
}

}  // namespace
