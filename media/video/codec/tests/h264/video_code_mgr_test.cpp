/*
 * Drives the codec component through its COM methods with one synthetic picture. RoundTrip feeds
 * that picture to an encoder and passes each packet to a decoder until a picture comes out, which
 * is then compared with the source. The other tests check that short input, unopened or closed
 * codecs and undecodable bytes answer S_OK with length 0.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "codec/picture_size.h"
#include "codec/video_code_mgr.h"

using fauxcam::kCodecHeight;
using fauxcam::kCodecWidth;
using fauxcam::kRgbPictureBytes;

namespace {

// Smooth gradients under a few flat blocks: what a screen picture looks like to the encoder.
std::vector<BYTE> TestPicture() {
  std::vector<BYTE> rgb(kRgbPictureBytes);
  for (int y = 0; y < kCodecHeight; ++y) {
    for (int x = 0; x < kCodecWidth; ++x) {
      // Rows are packed without padding: x = 2, y = 1 starts at byte (320 + 2) * 3 = 966.
      BYTE* pixel = &rgb[(static_cast<std::size_t>(y) * kCodecWidth + x) * 3];
      // Divides the picture into 4 by 4 cells of 80x60; the six whose column and row add up to 0,
      // 3 or 6 are flat.
      const bool block = (x / 80 + y / 60) % 3 == 0;
      // The scaling stays within a byte: x = 319 gives 81345 / 320 = 254.
      pixel[0] = block ? 200 : static_cast<BYTE>(x * 255 / kCodecWidth);
      pixel[1] = block ? 40 : static_cast<BYTE>(y * 255 / kCodecHeight);
      pixel[2] = block ? 90 : 128;
    }
  }
  return rgb;
}

// Mean absolute difference per colour byte. `a` must not be empty and `b` must be at least as
// long, since a's size drives both the loop and the division.
double MeanDifference(const std::vector<BYTE>& a, const std::vector<BYTE>& b) {
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) sum += std::abs(int(a[i]) - int(b[i]));
  return sum / static_cast<double>(a.size());
}

// Encodes the picture until the decoder gives a picture back (the encoder holds the first
// pictures back while it looks ahead); the decoded picture, empty when none came.
std::vector<BYTE> RoundTrip(IVideoCodeMgr& encoder, IVideoCodeMgr& decoder, std::vector<BYTE> picture) {
  std::vector<BYTE> decoded(kRgbPictureBytes);
  // The bound ends the test with an empty result if no picture ever comes out, instead of looping
  // forever.
  for (int i = 0; i < 300; ++i) {
    BYTE* encoded = nullptr;
    LONGLONG encodedLength = -1;
    EXPECT_EQ(encoder.EncodePicture(picture.data(), LONGLONG(picture.size()), &encoded, &encodedLength), S_OK);
    if (encodedLength == 0) continue;
    // The input pointer coming back marks "nothing encoded", so a real packet must lie elsewhere.
    EXPECT_NE(encoded, picture.data());
    LONGLONG decodedLength = -1;
    EXPECT_EQ(decoder.DecodePicture(encoded, encodedLength, decoded.data(), &decodedLength), S_OK);
    if (decodedLength == LONGLONG(kRgbPictureBytes)) return decoded;
    EXPECT_EQ(decodedLength, 0) << "no picture before the first one";
  }
  return {};
}

// One object with both halves open, so it can stand on both sides of RoundTrip.
ComPtr<CVideoCodeMgr> OpenCodec() {
  ComPtr<CVideoCodeMgr> codec = CVideoCodeMgr::Make();
  EXPECT_EQ(codec->OpenEncoder(), S_OK);
  EXPECT_EQ(codec->OpenDecoder(), S_OK);
  return codec;
}

}  // namespace

TEST(VideoCodeMgr, PicturesComeBackCloseToTheInput) {
  const ComPtr<CVideoCodeMgr> encoder = CVideoCodeMgr::Make();
  EXPECT_EQ(encoder->OpenEncoder(), S_OK);
  // The decoder opens on its own: no registration step waits for an encoder.
  const ComPtr<CVideoCodeMgr> codec = CVideoCodeMgr::Make();
  EXPECT_EQ(codec->OpenDecoder(), S_OK);
  const std::vector<BYTE> picture = TestPicture();
  const std::vector<BYTE> decoded = RoundTrip(*encoder, *codec, picture);
  // Must stop the test here: an empty result would make MeanDifference divide by zero.
  ASSERT_EQ(decoded.size(), kRgbPictureBytes);
  // H.264 is lossy here, so the pictures are compared by an average of under 6 of 255 levels and
  // not byte for byte.
  EXPECT_LT(MeanDifference(decoded, picture), 6.0);

  // Bytes that complete no picture give the last picture again.
  const BYTE noPicture[] = {0, 0, 0, 1, 0x09, 0xF0};
  // Starts zeroed, so equality with `decoded` shows that the call really wrote the picture.
  std::vector<BYTE> again(kRgbPictureBytes);
  LONGLONG length = 0;
  EXPECT_EQ(codec->DecodePicture(noPicture, sizeof noPicture, again.data(), &length), S_OK);
  EXPECT_EQ(length, LONGLONG(kRgbPictureBytes));
  EXPECT_EQ(again, decoded);
  EXPECT_EQ(codec->CloseAll(), S_OK);
}

TEST(VideoCodeMgr, EncodesNothingFromAShortInputOrAClosedEncoder) {
  struct Case {
    const char* name;
    bool open;
    std::size_t length;
  };
  const Case cases[] = {
      {"a picture short of one byte", true, kRgbPictureBytes - 1},
      {"an empty input", true, 0},
      {"a closed encoder", false, kRgbPictureBytes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ComPtr<CVideoCodeMgr> codec = CVideoCodeMgr::Make();
    if (c.open) {
      EXPECT_EQ(codec->OpenEncoder(), S_OK);
    }
    // The buffer is always a full picture; only the length passed with it varies.
    std::vector<BYTE> input = TestPicture();
    BYTE* output = nullptr;
    // -1 is no valid result, so the 0 expected below must have been written by the call.
    LONGLONG outputLength = -1;
    EXPECT_EQ(codec->EncodePicture(input.data(), LONGLONG(c.length), &output, &outputLength), S_OK);
    EXPECT_EQ(output, input.data());
    EXPECT_EQ(outputLength, 0);
  }
}

TEST(VideoCodeMgr, DecodesNothingWithoutADecoderOrAPicture) {
  const ComPtr<CVideoCodeMgr> codec = OpenCodec();
  // The fill value makes a write before the first picture visible.
  std::vector<BYTE> output(kRgbPictureBytes, 0xAB);
  const BYTE garbage[] = {0, 0, 0, 1, 0x65, 0x88, 0x84, 0x00, 0x33};
  LONGLONG length = -1;
  EXPECT_EQ(codec->DecodePicture(garbage, sizeof garbage, output.data(), &length), S_OK);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(output[0], 0xAB) << "nothing written before the first picture";

  // Gives the decoder a picture to remember, so the check after CloseAll also proves that closing
  // forgets it.
  ASSERT_EQ(RoundTrip(*codec, *codec, TestPicture()).size(), kRgbPictureBytes);
  EXPECT_EQ(codec->CloseAll(), S_OK);
  const std::vector<BYTE> picture = TestPicture();
  length = -1;
  EXPECT_EQ(codec->DecodePicture(picture.data(), LONGLONG(picture.size()), output.data(), &length), S_OK);
  EXPECT_EQ(length, 0) << "closed decoder";
}
