/*
 * Exercises the kernel's sound manager from stored setting to played samples. A fixture loads the
 * storage library, gives the manager a registry kept in a fresh temporary database, and swaps the
 * process-wide sound device for one that records its streams. Tests set or read settings by event
 * name, call Play, then compare the recorded streams with the WAV files those events point at.
 * Play takes the event name, then flags for looping, stopping and media playback. The recording
 * device has to be in place before a manager plays, and the manager has to go before the earlier
 * device returns.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "interfaces/storage_registry.h"
#include "port/module.h"
#include "port/sound_recorder.h"
#include "port/sound_wav.h"
#include "sounds/sound_mgr.h"
#include "storage/file_view.h"
#include "testing/core/linked_module.h"
#include "testing/event_loop.h"

using namespace Qt::StringLiterals;

namespace {

constexpr CLSID kStorageRegistry = "{F957EA40-0CE4-4E1A-8C47-D3FD61EA4408}"_guid;

// The temporary frees its string at the end of the full expression, so `b(x).get()` is good only
// as an argument of that one call.
BStr b(const QString& text) { return BStr(text); }

// A sound manager over a registry of its own (in a temporary folder), playing into a recording
// sound device.
class SoundMgrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The registry finds its database files through the file-system root view.
    if (!StorageBase::FileView::IsFileViewExist(u"OSRoot:"_s))
      (void)StorageBase::FileView::CreateFileView(FILESYSTEM_WINDOWS, QString(), u"OSRoot:"_s, 0, 0);
    m_storage = port::Module::Load(port::ProgramFolder() + u"/libStorage.so"_s);
    ASSERT_TRUE(m_storage);
    ASSERT_EQ(m_storage->CreateInstance(kStorageRegistry, uuidof<IIMRegistry>(), m_registry.PutVoid()), S_OK);
    // A database file in the test's own folder means that no setting exists yet, which the
    // first-use test depends on.
    ASSERT_EQ(m_registry->SetAllUserPath(b(m_dir.filePath(u"global.db"_s)).get()), S_OK);
    m_previousDevice = port::SetDefaultSoundDevice(m_device);
    m_sounds = makeManager();
  }
  // Also runs after an ASSERT in SetUp has failed, when no manager was made yet; hence the null
  // check.
  void TearDown() override {
    // A stop needs no event name. It ends a sound that a test left looping.
    if (m_sounds) (void)m_sounds->Play(nullptr, 0, 1, 0);
    m_sounds = nullptr;  // closes its media device
    port::SetDefaultSoundDevice(m_previousDevice);
  }

  // The source holds its own reference to the registry and offers no other service. Managers made
  // here within one test share one set of stored settings.
  ComPtr<kernel::CSoundMgr> makeManager() {
    auto manager = kernel::CSoundMgr::Make();
    manager->SetServiceSource([registry = m_registry](REFIID riid, void** service) -> HRESULT {
      if (riid != uuidof<IIMRegistry>()) return E_NOINTERFACE;
      return registry->QueryInterface(riid, service);
    });
    return manager;
  }
  QString fileOf(const QString& event) {
    BStr file;
    EXPECT_EQ(m_sounds->GetSoundFile(b(event).get(), file.Put()), S_OK);
    return file.ToQString();
  }
  // The file is closed on return, so its bytes are written out before a caller plays it.
  QString writeFile(const QString& name, const QByteArray& bytes) {
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
    return path;
  }
  // Waits until the stream with this index was played to its end and closed.
  bool playedToTheEnd(std::size_t index) {
    // The index counts streams in the order they were opened during this test. The size is checked
    // first because the stream may not exist yet. Both flags are needed: a sound cut off by a stop
    // is closed but not drained.
    return testing_support::runUntil([&] {
      const auto streams = m_device->Streams();
      return streams.size() > index && streams[index].closed && streams[index].drained;
    });
  }
  static port::PcmClip clipOf(const QString& path) {
    port::PcmClip clip;
    EXPECT_EQ(port::ReadWavFile(path, clip), port::WavError::None) << path.toStdString();
    return clip;
  }

  QTemporaryDir m_dir;
  std::unique_ptr<port::Module> m_storage;
  // Declared after the module that created it, so it is released first.
  ComPtr<IIMRegistry> m_registry;
  std::shared_ptr<port::RecordingSoundDevice> m_device = std::make_shared<port::RecordingSoundDevice>();
  std::shared_ptr<port::SoundDevice> m_previousDevice;
  ComPtr<kernel::CSoundMgr> m_sounds;
};

TEST_F(SoundMgrTest, FirstUseWritesTheDefaultsPointingAtTheInstalledSounds) {
  // Starts at a value that is neither 0 nor 1, so the check proves that the call wrote it.
  BOOL enabled = -1;
  ASSERT_EQ(m_sounds->GetEnableSound(&enabled), S_OK);
  EXPECT_EQ(enabled, 1);

  // The parent of the program folder: /opt/app/bin would give /opt/app/.
  const QString installation = QFileInfo(port::ProgramFolder()).absolutePath() + u'/';
  EXPECT_EQ(kernel::InstallationFolder(), installation);
  EXPECT_EQ(fileOf(u"Online"_s), installation + u"Skin/Sound/online.wav"_s);
  EXPECT_EQ(fileOf(u"MsgCome"_s), installation + u"Skin/Sound/msg.wav"_s);
  for (const QString& event : {u"Online"_s, u"MsgCome"_s}) EXPECT_GT(clipOf(fileOf(event)).FrameCount(), 0u);

  // The values live in the all-user domain, key "Sound".
  ComPtr<IIMRegistryKey> domain, key;
  // Reads past the manager, which shows that the default was stored and not merely returned.
  ASSERT_EQ(m_registry->OpenDomain(b(u"Homedeck_Setting"_s).get(), domain.Put()), S_OK);
  ASSERT_EQ(domain->OpenKey(b(u"Sound"_s).get(), key.Put()), S_OK);
  BOOL stored = 0;
  EXPECT_EQ(key->GetBool(b(u"EnableSound"_s).get(), &stored), S_OK);
  EXPECT_EQ(stored, 1);
}

TEST_F(SoundMgrTest, SettingsAreSharedAndMissingValuesLeaveTheOutputAlone) {
  ASSERT_EQ(m_sounds->SetEnableSound(0), S_OK);
  ASSERT_EQ(m_sounds->SetSoundFile(b(u"GroupMsg"_s).get(), b(u"/sounds/group.wav"_s).get()), S_OK);
  const auto other = makeManager();
  BOOL enabled = -1;
  EXPECT_EQ(other->GetEnableSound(&enabled), S_OK);
  EXPECT_EQ(enabled, 0);
  BStr file;
  EXPECT_EQ(other->GetSoundFile(b(u"GroupMsg"_s).get(), file.Put()), S_OK);
  EXPECT_EQ(file.ToQString(), u"/sounds/group.wav"_s);

  const BStr before(u"before"_s);
  for (const char16_t* event : {u"Nothing", u"EnableSound" /* not a text */}) {
    // Borrows the string that `before` owns. The check compares pointers, so even an equal copy
    // put in its place would fail.
    BSTR out = before.get();
    EXPECT_EQ(other->GetSoundFile(BStr(event).get(), &out), S_OK);
    EXPECT_EQ(out, before.get());
  }
  EXPECT_EQ(other->GetEnableSound(nullptr), E_POINTER);
  EXPECT_EQ(other->GetSoundFile(b(u"Online"_s).get(), nullptr), E_POINTER);
}

TEST_F(SoundMgrTest, EachEventPlaysItsOwnFileOnce) {
  const QString custom = writeFile(u"custom.wav"_s, [&] {
    QFile installed(fileOf(u"Online"_s));
    return installed.open(QIODevice::ReadOnly) ? installed.readAll() : QByteArray();
  }());
  ASSERT_EQ(m_sounds->SetSoundFile(b(u"Custom"_s).get(), b(custom).get()), S_OK);
  const QString events[] = {u"Online"_s, u"MsgCome"_s, u"Custom"_s};
  // `i` numbers both the event and its stream, which holds because each Play opens exactly one.
  // Waiting for the end keeps the next Play from cutting this sound short.
  for (std::size_t i = 0; i < std::size(events); ++i) {
    ASSERT_EQ(m_sounds->Play(b(events[i]).get(), 0, 0, 0), S_OK) << events[i].toStdString();
    ASSERT_TRUE(playedToTheEnd(i)) << events[i].toStdString();
    const port::PcmClip clip = clipOf(fileOf(events[i]));
    const auto stream = m_device->Streams()[i];
    EXPECT_EQ(stream.format, clip.format);
    EXPECT_EQ(stream.samples, clip.samples);
    EXPECT_EQ(stream.gain, 1.0f);
  }
}

TEST_F(SoundMgrTest, LoopingPlaysUntilTheNextPlayAndStopOnlyStops) {
  // One pass writes this many samples, so twice as many proves a repeat: a clip of 1000 samples
  // has to reach 2000.
  const std::size_t msgSamples = clipOf(fileOf(u"MsgCome"_s)).samples.size();
  ASSERT_EQ(m_sounds->Play(b(u"MsgCome"_s).get(), 1, 0, 0), S_OK);
  ASSERT_TRUE(testing_support::runUntil([&] {
    const auto streams = m_device->Streams();
    return !streams.empty() && streams[0].samplesWritten >= 2 * msgSamples;
  }));
  // Stopping answers S_OK also for an event without a file, and plays nothing new.
  EXPECT_EQ(m_sounds->Play(b(u"NoSuchEvent"_s).get(), 0, 1, 0), S_OK);
  auto streams = m_device->Streams();
  ASSERT_EQ(streams.size(), 1u);
  EXPECT_TRUE(streams[0].closed);
  // Closed without being drained means cut off in mid-loop.
  EXPECT_FALSE(streams[0].drained);

  // An event without a file stops the current sound first, then fails.
  ASSERT_EQ(m_sounds->Play(b(u"MsgCome"_s).get(), 1, 0, 0), S_OK);
  EXPECT_EQ(m_sounds->Play(b(u"NoSuchEvent"_s).get(), 0, 0, 0), E_FAIL);
  EXPECT_EQ(m_sounds->Play(nullptr, 0, 0, 0), E_FAIL);
  // A stored but empty path counts as no file, just like an unknown event or a null name.
  ASSERT_EQ(m_sounds->SetSoundFile(b(u"Silent"_s).get(), b(QString()).get()), S_OK);
  EXPECT_EQ(m_sounds->Play(b(u"Silent"_s).get(), 0, 0, 0), E_FAIL);
  streams = m_device->Streams();
  // Only the two looping plays opened streams; the three failed ones added none.
  ASSERT_EQ(streams.size(), 2u);
  EXPECT_TRUE(streams[1].closed);
}

TEST_F(SoundMgrTest, MediaPlaybackIgnoresStopAndEndsWithTheNextPlay) {
  // Loop and stop are both set here, and media playback heeds neither.
  ASSERT_EQ(m_sounds->Play(b(u"Online"_s).get(), 1, 1, 1), S_OK);
  ASSERT_TRUE(playedToTheEnd(0));  // once, although loop was set
  EXPECT_EQ(m_device->Streams()[0].samples, clipOf(fileOf(u"Online"_s)).samples);

  ASSERT_EQ(m_sounds->Play(b(u"MsgCome"_s).get(), 0, 0, 1), S_OK);
  // The wait allows for the stream opening after Play has returned.
  ASSERT_TRUE(testing_support::runUntil([&] { return m_device->StreamCount() == 2; }));
  EXPECT_EQ(m_sounds->Play(b(u"Online"_s).get(), 0, 1, 0), S_OK);  // closes the media device
  EXPECT_TRUE(m_device->Streams()[1].closed);
}

TEST_F(SoundMgrTest, FilesThatAreMissingOrNotSoundsPlayNothing) {
  // The cut file passes its length because the literal contains zero bytes; without it the array
  // would end at the first one, after 5 bytes. The last entry is a folder, which exists but is no
  // file.
  const QString files[] = {
      m_dir.filePath(u"missing.wav"_s),
      writeFile(u"text.wav"_s, "this is not a sound"),
      writeFile(u"cut.wav"_s, QByteArray("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0", 24)),
      m_dir.path(),
  };
  for (const QString& file : files) {
    // Each round overwrites the same event. Unlike an event with no path, which gives E_FAIL, a
    // path that cannot be played still gives S_OK.
    ASSERT_EQ(m_sounds->SetSoundFile(b(u"Broken"_s).get(), b(file).get()), S_OK);
    for (const BOOL useMci : {0, 1}) {
      // Playing failures are not reported.
      EXPECT_EQ(m_sounds->Play(b(u"Broken"_s).get(), 0, 0, useMci), S_OK) << file.toStdString();
    }
  }
  // Covers all eight plays: four paths, each with and without media playback.
  EXPECT_EQ(m_device->StreamCount(), 0u);
}

TEST_F(SoundMgrTest, WithoutARegistryGettersKeepTheirOutputsAndPlayFails) {
  const auto lonely = kernel::CSoundMgr::Make();
  lonely->SetServiceSource([](REFIID, void** service) -> HRESULT {
    *service = nullptr;
    return E_NOINTERFACE;
  });
  // 7 is no value a stored flag would give, so finding it again shows the output was not touched.
  BOOL enabled = 7;
  EXPECT_EQ(lonely->GetEnableSound(&enabled), S_OK);
  EXPECT_EQ(enabled, 7);
  EXPECT_EQ(lonely->SetEnableSound(0), S_OK);
  EXPECT_EQ(lonely->SetSoundFile(b(u"Online"_s).get(), b(u"x.wav"_s).get()), S_OK);
  BSTR file = nullptr;
  EXPECT_EQ(lonely->GetSoundFile(b(u"Online"_s).get(), &file), S_OK);
  EXPECT_EQ(file, nullptr);
  // Playing needs the path from the registry and fails without it; stopping needs no path and
  // succeeds.
  EXPECT_EQ(lonely->Play(b(u"Online"_s).get(), 0, 0, 0), E_FAIL);
  EXPECT_EQ(lonely->Play(b(u"Online"_s).get(), 0, 1, 0), S_OK);
}

// Goes through the class factory instead of the fixture's manager. The served object gets no
// service source here, yet starting and stopping it must still succeed.
TEST_F(SoundMgrTest, KernelServesTheClass) {
  ComPtr<IClassFactory> factory;
  ASSERT_EQ(testing_core::kLinkedModule(CLSID_CSoundMgr, uuidof<IClassFactory>(), factory.PutVoid()), S_OK);
  ComPtr<ISoundMgr> served;
  ASSERT_EQ(factory->CreateInstance(nullptr, uuidof<ISoundMgr>(), served.PutVoid()), S_OK);
  ComPtr<IIMObject> object;
  ASSERT_EQ(served.As(object), S_OK);
  EXPECT_EQ(object->OnStart(), S_OK);
  EXPECT_EQ(object->OnStop(), S_OK);
  ComPtr<IProvideClassInfo> classInfo;
  ASSERT_EQ(served.As(classInfo), S_OK);
  EXPECT_EQ(classInfo->GetClassInfo(nullptr), E_NOTIMPL);
}

}  // namespace
