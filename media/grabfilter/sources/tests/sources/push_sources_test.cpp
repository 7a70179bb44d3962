/*
 * Checks the PCM and BMP push sources: what a push queues, which media type is offered, and what
 * arrives downstream. Bytes enter through PushData or PushFrame and wait in the source's pin; once
 * Run has been given a CollectingSink they come out as samples, which the sink copies under a lock
 * while the test thread waits for a count of them. The backlog test leaves its sources unstarted,
 * so nothing drains the queue. One test goes through the module's class factory instead of Make.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "port/module.h"
#include "sources/bmp_source.h"
#include "sources/pcm_source.h"

ZV_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object);

namespace grabfilter {
namespace {

// An instance of `clsid` as the module's entry point makes it, or null.
template <typename I>
ComPtr<I> MadeByTheModule(REFCLSID clsid) {
  ComPtr<IClassFactory> factory;
  ComPtr<I> made;
  // EXPECT rather than ASSERT: gtest's ASSERT macros return without a value, so they compile only
  // in functions returning void. The null check below does the early exit instead.
  EXPECT_EQ(DllGetClassObject(clsid, uuidof<IClassFactory>(), factory.PutVoid()), S_OK);
  if (factory) {
    EXPECT_EQ(factory->CreateInstance(nullptr, uuidof<I>(), made.PutVoid()), S_OK);
  }
  return made;
}

// A source's downstream as the tests watch it: every sample delivered, copied, in order.
class CollectingSink final : public ISampleSink {
 public:
  struct Delivered {
    std::vector<BYTE> bytes;
    bool timed;
    LONGLONG start, end;
  };

  HRESULT Deliver(const SourceSample& sample) override {
    {
      const std::lock_guard guard(m_lock);
      // The bytes are copied here, so what the test reads later does not depend on the source's
      // buffer, which is filled again for later samples.
      m_samples.push_back({{sample.data, sample.data + sample.length}, sample.timed, sample.start, sample.end});
    }
    // Notified after the guard's scope has closed, so a woken waiter does not run straight into a
    // lock still held here.
    m_changed.notify_all();
    return S_OK;
  }
  void EndOfStream(HRESULT) override {}

  // The first `count` samples, once delivered (a generous limit guards against a hang).
  std::vector<Delivered> WaitFor(std::size_t count) {
    std::unique_lock lock(m_lock);
    // The predicate covers samples that came before the wait began. After a timeout the list is
    // returned as it stands and may be too short, so callers assert its size before they index it.
    m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_samples.size() >= count; });
    return m_samples;
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<Delivered> m_samples;
};

std::vector<BYTE> Bytes(std::size_t length, BYTE value) { return std::vector<BYTE>(length, value); }

// Hides the two source types behind IUnknown so that one test body can drive both.
struct QueueCase {
  const char* name;
  std::function<ComPtr<IUnknown>()> make;
  std::function<void(IUnknown*, const BYTE*, LONG)> push;
  std::function<std::size_t(IUnknown*)> waiting;
};

// `make` hands out the IUnknown of the IPushSource base, and `waiting` undoes that with two static
// casts. A pointer taken from another interface of the object must not be passed there. A failed
// ASSERT in `push` leaves only the lambda, not the test.
const QueueCase kQueueCases[] = {
    {"pcm", [] { return ComPtr<IUnknown>(static_cast<IPushSource*>(CPCMSource::Make().get())); },
     [](IUnknown* source, const BYTE* bytes, LONG length) {
       ComPtr<IPCMToAvi> push;
       ASSERT_EQ(source->QueryInterface(push.Put()), S_OK);
       EXPECT_EQ(push->PushData(bytes, length), S_OK);
     },
     [](IUnknown* source) { return static_cast<CPCMSource*>(static_cast<IPushSource*>(source))->Pin().Waiting(); }},
    {"bmp", [] { return ComPtr<IUnknown>(static_cast<IPushSource*>(CBMPSource::Make().get())); },
     [](IUnknown* source, const BYTE* bytes, LONG length) {
       ComPtr<IBMPToAvi> push;
       ASSERT_EQ(source->QueryInterface(push.Put()), S_OK);
       EXPECT_EQ(push->PushFrame(bytes, length), S_OK);
     },
     [](IUnknown* source) { return static_cast<CBMPSource*>(static_cast<IPushSource*>(source))->Pin().Waiting(); }},
};

TEST(PushSources, EmptyPushesChangeNothingAndABacklogAboveTheLimitIsDroppedWhole) {
  for (const QueueCase& c : kQueueCases) {
    SCOPED_TRACE(c.name);
    const ComPtr<IUnknown> source = c.make();
    const BYTE byte = 1;
    // Null data, a zero length and a negative length are each ignored, so the count is still 0
    // afterwards.
    c.push(source.get(), nullptr, 10);
    c.push(source.get(), &byte, 0);
    c.push(source.get(), &byte, -1);
    EXPECT_EQ(c.waiting(source.get()), 0u);
    // Twenty-one blocks may wait together. The next push finds those 21, drops them and queues
    // only itself, which leaves 1.
    for (int i = 0; i < 21; ++i) c.push(source.get(), &byte, 1);
    EXPECT_EQ(c.waiting(source.get()), 21u);
    c.push(source.get(), &byte, 1);
    EXPECT_EQ(c.waiting(source.get()), 1u);
  }
}

TEST(PushSources, EachOffersOneMediaTypeAtPositionZero) {
  const ComPtr<CPCMSource> pcm = CPCMSource::Make();
  const ComPtr<CBMPSource> bmp = CBMPSource::Make();
  SourceMediaType type;
  for (IPushSource* source : {static_cast<IPushSource*>(pcm.get()), static_cast<IPushSource*>(bmp.get())}) {
    // A position past the single type answers S_FALSE, the end of the enumeration, while a
    // negative one is an argument error.
    EXPECT_EQ(source->GetMediaType(1, &type), S_FALSE);
    EXPECT_EQ(source->GetMediaType(-1, &type), E_INVALIDARG);
  }

  ASSERT_EQ(pcm->GetMediaType(0, &type), S_OK);
  EXPECT_FALSE(type.video);
  EXPECT_EQ(type.sampleRate, 8000);
  EXPECT_EQ(type.channels, 2);
  EXPECT_EQ(type.bitsPerSample, 16);
  // 2 channels of 16 bits make 4 bytes a frame, and 8000 frames a second make 32000 bytes. The
  // sample size is the same number, so one sample holds up to a second of sound.
  EXPECT_EQ(type.blockAlign, 4);
  EXPECT_EQ(type.avgBytesPerSecond, 32000);
  EXPECT_EQ(type.sampleSize, 32000);

  // The stored format is only kept: the pictures stay the template's.
  EXPECT_EQ(bmp->SetFormat(320, 240, 16, 25.0F), S_OK);
  LONG width = 0, height = 0, depth = 0;
  float rate = 0;
  EXPECT_EQ(bmp->GetFormat(&width, &height, &depth, &rate), S_OK);
  EXPECT_EQ(std::tuple(width, height, depth, rate), std::tuple(320, 240, 16, 25.0F));
  ASSERT_EQ(bmp->GetMediaType(0, &type), S_OK);
  EXPECT_TRUE(type.video);
  // The template's 504 x 376 pixels at 3 bytes each give the 568512 bytes expected as sample size;
  // 320 x 240 at 16 bits would give 153600.
  EXPECT_EQ(std::tuple(type.width, type.height, type.bitCount), std::tuple(504, 376, 24));
  // Media times count units of 100 ns, so 2000000 is 200 ms.
  EXPECT_EQ(type.frameDuration, 2000000);
  EXPECT_EQ(type.sampleSize, 568512);
}

TEST(PushSources, PicturesAreStampedTwoHundredMillisecondsApartAndFitTheSample) {
  const ComPtr<CBMPSource> bmp = CBMPSource::Make();
  CollectingSink sink;
  ASSERT_EQ(bmp->Run(&sink), S_OK);
  // A second Run while the source is running changes nothing and says so with S_FALSE.
  EXPECT_EQ(bmp->Run(&sink), S_FALSE);
  // One picture fits the sample exactly, one is 31488 bytes too long and one is far too short. The
  // five pushes stay below the backlog limit, so none is dropped even if delivery is slow.
  const std::vector<BYTE> full = Bytes(568512, 7), longer = Bytes(600000, 9), shorter = Bytes(100, 3);
  for (int i = 0; i < 3; ++i) bmp->PushFrame(full.data(), LONG(full.size()));
  bmp->PushFrame(shorter.data(), LONG(shorter.size()));
  bmp->PushFrame(longer.data(), LONG(longer.size()));
  const auto samples = sink.WaitFor(5);
  EXPECT_EQ(bmp->Stop(), S_OK);

  ASSERT_EQ(samples.size(), 5u);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    EXPECT_TRUE(samples[i].timed);
    // Stamps follow the sample's index and not the time of the push: sample 3 starts at 6000000.
    EXPECT_EQ(samples[i].start, LONGLONG(i) * 2000000);
    EXPECT_EQ(samples[i].end, samples[i].start + 2000000);
    EXPECT_EQ(samples[i].bytes.size(), 568512u);
  }
  EXPECT_EQ(samples[4].start, 8000000);
  EXPECT_EQ(samples[4].end, 10000000);
  // A short picture fills only its own length; the rest of the sample is as it was.
  EXPECT_EQ(samples[3].bytes[99], 3);
  // Byte 100 still holds the 7 of the full picture before it, because the short one overwrote only
  // bytes 0 to 99. This check needs a full picture to be pushed first.
  EXPECT_EQ(samples[3].bytes[100], 7);
  EXPECT_EQ(samples[4].bytes.back(), 9);
}

TEST(PushSources, SoundBlocksFillOneSampleEachAndAboveItsSizeLoseTheirRest) {
  const ComPtr<CPCMSource> pcm = CPCMSource::Make();
  CollectingSink sink;
  ASSERT_EQ(pcm->Run(&sink), S_OK);
  // The large block is 8000 bytes above the 32000 of a sample, and those 8000 are lost.
  const std::vector<BYTE> small = Bytes(1280, 1), large = Bytes(40000, 2);
  pcm->PushData(small.data(), LONG(small.size()));
  pcm->PushData(large.data(), LONG(large.size()));
  // Waiting before SetFormat makes sure that the source is really running when the new format is
  // offered.
  const auto samples = sink.WaitFor(2);
  // Not while it runs normally: only while a stop is pending.
  EXPECT_EQ(pcm->SetFormat(44100, 1, 8), S_OK);
  EXPECT_EQ(pcm->Stop(), S_OK);

  ASSERT_EQ(samples.size(), 2u);
  EXPECT_FALSE(samples[0].timed);
  // Unlike a picture, a short sound block gives a sample of its own length, here 1280 bytes, and
  // carries no time stamps.
  EXPECT_EQ(samples[0].bytes, small);
  EXPECT_EQ(samples[1].bytes, Bytes(32000, 2));
  LONG rate = 0, channels = 0, bits = 0;
  EXPECT_EQ(pcm->GetFormat(&rate, &channels, &bits), S_OK);
  // SetFormat answered S_OK, yet the old format is still in place: success there does not mean
  // that the values were taken.
  EXPECT_EQ(std::tuple(rate, channels, bits), std::tuple(8000, 2, 16));
}

TEST(PushSources, TheModuleMakesBothFiltersByClassIdentifier) {
  for (const CLSID& clsid : {CLSID_CPCMSource, CLSID_CBMPSource}) {
    const ComPtr<IPushSource> source = MadeByTheModule<IPushSource>(clsid);
    ASSERT_TRUE(source);
    SourceMediaType type;
    EXPECT_EQ(source->GetMediaType(0, &type), S_OK);
    // The video flag shows that each identifier led to its own filter and that the two are not
    // swapped.
    EXPECT_EQ(type.video, clsid == CLSID_CBMPSource);
  }
  // The factory must also answer for the interface through which data is pushed, not just for
  // IPushSource.
  EXPECT_TRUE(MadeByTheModule<IPCMToAvi>(CLSID_CPCMSource));
  EXPECT_TRUE(MadeByTheModule<IBMPToAvi>(CLSID_CBMPSource));
}

}  // namespace
}  // namespace grabfilter
