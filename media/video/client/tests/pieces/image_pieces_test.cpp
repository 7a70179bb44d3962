// The sender's cutting and sequences, the newest-11 rule of its queues, and the assembly of
// received pieces.
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include <QByteArray>

#include "client/image_assembler.h"
#include "client/image_sender.h"
#include "client/newest_images.h"
#include "testing/event_loop.h"

namespace fauxcam {
namespace {

using testing_support::runUntil;

struct Piece {
  DWORD seq;
  QByteArray bytes;
};

// An image whose every byte tells where it lies, so that pieces show what they hold.
QByteArray Image(qsizetype size, char tag) {
  // Only bytes 0, 97, 194 and so on are overwritten, with 0, 1, 2 and so on; the others keep the
  // tag. 5120 is no multiple of 97, so the marks lie elsewhere in a second piece than in a first.
  // A 16-byte image has just byte 0 marked and is told apart by its tag.
  QByteArray image(size, tag);
  for (qsizetype i = 0; i < size; i += 97) image[i] = char(i / 97);
  return image;
}

// Runs a sender over the images pushed before it starts and keeps the pieces it sends.
class SentPieces {
 public:
  // Queues all images before the sender starts, so none is taken out while others are still being
  // added, and which ones get dropped does not depend on timing.
  explicit SentPieces(const std::vector<QByteArray>& images) {
    for (const QByteArray& image : images)
      EXPECT_TRUE(m_sender.Push(reinterpret_cast<const BYTE*>(image.constData()), DWORD(image.size())));
    m_sender.Start([this](DWORD seq, const QByteArray& piece) {
      // Runs on the sender's thread while Await polls the same vector, hence the lock.
      const std::lock_guard lock(m_lock);
      m_pieces.push_back({seq, piece});
      return true;
    });
  }
  // The pieces once `count` have been sent.
  std::vector<Piece> Await(size_t count) {
    EXPECT_TRUE(runUntil([&] {
      const std::lock_guard lock(m_lock);
      return m_pieces.size() >= count;
    }));
    // Stops the sender before the copy, which is made without the lock. More than `count` pieces
    // may have come by then, so the tests check the size too.
    m_sender.Stop();
    return m_pieces;
  }

 private:
  ImageSender m_sender;
  std::mutex m_lock;
  std::vector<Piece> m_pieces;
};

TEST(ImageSender, CutsEachImageIntoPiecesOfOneSequence) {
  // Sizes around the 5120-byte cut: 5121 leaves a last piece of one byte, and 10240 gives two full
  // pieces with no empty third. That makes 0 + 1 + 2 + 2 = 5 pieces.
  const std::vector<QByteArray> images{Image(0, 'a'), Image(5120, 'b'), Image(5121, 'c'), Image(10240, 'd')};
  const std::vector<Piece> pieces = SentPieces(images).Await(5);
  // The empty image sends nothing but takes sequence 1.
  const std::vector<std::pair<DWORD, QByteArray>> expected{
      {2, images[1]},           {3, images[2].left(5120)}, {3, images[2].mid(5120)}, {4, images[3].left(5120)},
      {4, images[3].mid(5120)},
  };
  ASSERT_EQ(pieces.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(pieces[i].seq, expected[i].first) << i;
    EXPECT_EQ(pieces[i].bytes, expected[i].second) << i;
  }
}

TEST(ImageSender, KeepsTheNewestElevenAndRefusesOversizedImages) {
  std::vector<QByteArray> images;
  for (int i = 0; i < 13; ++i) images.push_back(Image(16, char('A' + i)));
  SentPieces sent(images);
  const std::vector<Piece> pieces = sent.Await(11);
  ASSERT_EQ(pieces.size(), 11u);
  for (size_t i = 0; i < pieces.size(); ++i) {
    EXPECT_EQ(pieces[i].bytes, images[i + 2]) << i;  // the two oldest were dropped
    // Sequences are counted over the images that are sent, not those pushed: 'C', the third image,
    // goes out as 1 and 'M' as 11.
    EXPECT_EQ(pieces[i].seq, DWORD(i + 1)) << i;
  }

  ImageSender sender;
  const QByteArray oversized(ImageSender::kMaxImageBytes + 1, 'x');
  EXPECT_FALSE(sender.Push(reinterpret_cast<const BYTE*>(oversized.constData()), DWORD(oversized.size())));
  // The limit itself is still accepted: the same buffer passes when declared one byte shorter.
  EXPECT_TRUE(sender.Push(reinterpret_cast<const BYTE*>(oversized.constData()), DWORD(oversized.size() - 1)));
}

TEST(ImageSender, AStopBetweenPiecesEndsTheImageThere) {
  ImageSender sender;
  const QByteArray image = Image(ImageSender::kMaxImageBytes, 'z');  // 100 pieces
  ASSERT_TRUE(sender.Push(reinterpret_cast<const BYTE*>(image.constData()), DWORD(image.size())));
  std::mutex lock;
  size_t sent = 0;
  sender.Start([&](DWORD, const QByteArray&) {
    const std::lock_guard held(lock);
    ++sent;
    return true;
  });
  // Waits until the image has begun; otherwise a sender stopped before its first piece would pass
  // with a count of 0.
  ASSERT_TRUE(runUntil([&] {
    const std::lock_guard held(lock);
    return sent >= 1;
  }));
  sender.Stop();
  const std::lock_guard held(lock);
  EXPECT_LT(sent, size_t(100));
}

TEST(NewestImages, AMovedQueueStillKeepsTheNewestEleven) {
  NewestImages from;
  NewestImages to;
  for (int i = 0; i < 8; ++i) to.Append(QByteArray(1, char('a' + i)));
  for (int i = 0; i < 8; ++i) from.Append(QByteArray(1, char('A' + i)));
  from.MoveAllTo(to);
  EXPECT_TRUE(from.Empty());
  ASSERT_EQ(to.Size(), NewestImages::kKept);
  // 'a' to 'h' are followed by 'A' to 'H', 16 in all, so the five oldest, 'a' to 'e', go.
  EXPECT_EQ(to.Front(), QByteArray("f"));
}

TEST(ImageAssembler, AnImageIsCompleteWhenThePieceOfTheNextOneArrives) {
  ImageAssembler assembler;
  EXPECT_FALSE(assembler.Take(5, "ab"));
  EXPECT_FALSE(assembler.Take(5, "cd"));
  // The piece that completes image 5 also opens image 6: "ef" is kept and comes back as the head
  // of "efgh".
  EXPECT_EQ(assembler.Take(6, "ef"), QByteArray("abcd"));
  EXPECT_FALSE(assembler.Take(6, "gh"));  // the second image waits for a third
  EXPECT_EQ(assembler.Take(7, "ij"), QByteArray("efgh"));
}

TEST(ImageAssembler, AfterAResetTheFirstPieceStartsANewImage) {
  ImageAssembler assembler;
  EXPECT_FALSE(assembler.Take(5, "old"));
  // Without the reset, the piece of sequence 9 would complete "old" and return it.
  assembler.Reset();
  EXPECT_FALSE(assembler.Take(9, "new"));
  EXPECT_EQ(assembler.Take(10, "next"), QByteArray("new"));
}

TEST(ImageAssembler, PiecesBeyondTheBufferAreDropped) {
  ImageAssembler assembler;
  const QByteArray piece(65535, 'p');
  const int fitting = int(ImageAssembler::kBufferBytes / piece.size());  // 7 pieces fit
  // Takes eight pieces, one more than fit. The eighth neither returns an image nor spoils the
  // seven already gathered, which come out as 7 * 65535 = 458745 bytes.
  for (int i = 0; i <= fitting; ++i) EXPECT_FALSE(assembler.Take(3, piece));
  const auto image = assembler.Take(4, "x");
  ASSERT_TRUE(image);
  EXPECT_EQ(image->size(), fitting * piece.size());
}

}  // namespace
}  // namespace fauxcam
