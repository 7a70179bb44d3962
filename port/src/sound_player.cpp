/*
 * Plays decoded wave clips in the background, with one thread per playing ClipPlayer.
 * PlaySoundFile and StopSoundFile share a single player, while OpenMediaFile gives each opened
 * file a numbered device of its own for PlayMedia and CloseMedia. Play first stops the earlier
 * clip; Stop raises a flag that the thread checks between chunks, and then joins it. ClipPlayer
 * takes no lock around its thread, so the functions here hold one while they call it.
 */
#include "port/sound_player.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <span>

namespace port {

namespace {

// Frames handed to the device per write: the player looks at its stop flag this often.
constexpr std::size_t kChunkFrames = 1024;

}  // namespace

ClipPlayer::~ClipPlayer() { Stop(); }

void ClipPlayer::Play(std::shared_ptr<const PcmClip> clip, bool loop) {
  Stop();
  // An empty clip must not reach Run, where a loop over it would spin without writing.
  if (!clip || clip->FrameCount() == 0) return;
  // The default device is fetched here, so a later change of it does not touch a clip already
  // playing.
  m_thread = std::thread(&ClipPlayer::Run, this, DefaultSoundDevice(), std::move(clip), loop);
}

void ClipPlayer::Stop() {
  // A thread that ended by itself is still joinable and must be joined, since assigning over it
  // would terminate the process.
  if (!m_thread.joinable()) return;
  m_stopping = true;
  m_thread.join();
  // Lowered only after the join: sooner, the old thread could miss it; left up, the next clip
  // would end at once.
  m_stopping = false;
}

void ClipPlayer::Run(std::shared_ptr<SoundDevice> device, std::shared_ptr<const PcmClip> clip, bool loop) {
  if (!device) return;
  const std::unique_ptr<SoundStream> stream = device->open(clip->format);
  if (!stream) return;
  const std::span<const std::int16_t> samples(clip->samples);
  // Chunks hold whole frames, as Write requires: 2 channels give 2048 samples, and a clip of 5000
  // goes out as 2048, 2048 and 904.
  const std::size_t chunk = kChunkFrames * std::size_t(clip->format.channels);
  do {
    for (std::size_t at = 0; at < samples.size(); at += chunk) {
      if (m_stopping) return;
      if (!stream->Write(samples.subspan(at, std::min(chunk, samples.size() - at)))) return;
    }
  } while (loop && !m_stopping);
  // A clip that ends by itself plays out what is buffered; a stopped one skips that wait.
  if (!m_stopping) stream->Drain();
}

namespace {

struct SoundFilePlayer {
  std::mutex lock;
  ClipPlayer player;
};

SoundFilePlayer& FilePlayerSlot() {
  static SoundFilePlayer instance;
  return instance;
}

std::shared_ptr<const PcmClip> DecodeFile(const QString& path, QString* error) {
  auto clip = std::make_shared<PcmClip>();
  if (const WavError result = ReadWavFile(path, *clip); result != WavError::None) {
    if (error) *error = QString::fromLatin1(WavErrorText(result));
    return nullptr;
  }
  return clip;
}

}  // namespace

bool PlaySoundFile(const QString& path, bool loop, QString* error) {
  SoundFilePlayer& slot = FilePlayerSlot();
  const std::lock_guard guard(slot.lock);
  // Stopped before the decoding, so an unreadable file still silences the earlier sound.
  slot.player.Stop();
  const auto clip = DecodeFile(path, error);
  if (!clip) return false;
  slot.player.Play(clip, loop);
  return true;
}

void StopSoundFile() {
  SoundFilePlayer& slot = FilePlayerSlot();
  const std::lock_guard guard(slot.lock);
  slot.player.Stop();
}

namespace media {

struct Device {
  std::mutex lock;  // one play or close at a time
  std::shared_ptr<const PcmClip> clip;
  ClipPlayer player;
};

struct Table {
  std::mutex lock;
  DWORD lastNumber = 0;
  std::map<DWORD, std::shared_ptr<Device>> devices;
};

Table& OpenDevices() {
  static Table instance;
  return instance;
}

std::shared_ptr<Device> Find(DWORD number) {
  Table& devices = OpenDevices();
  const std::lock_guard guard(devices.lock);
  const auto it = devices.devices.find(number);
  // The shared pointer keeps the device alive for its user even if CloseMedia takes it out of the
  // table meanwhile.
  return it == devices.devices.end() ? nullptr : it->second;
}

}  // namespace media

DWORD OpenMediaFile(const QString& path, QString* error) {
  // Decoded before the table is locked, so a slow file does not hold up other devices.
  auto clip = DecodeFile(path, error);
  if (!clip) return 0;
  auto device = std::make_shared<media::Device>();
  device->clip = std::move(clip);
  media::Table& devices = media::OpenDevices();
  const std::lock_guard guard(devices.lock);
  do {
    ++devices.lastNumber;  // numbers are not reused while the counter lasts; 0 is never one
  } while (devices.lastNumber == 0 || devices.devices.contains(devices.lastNumber));
  devices.devices.emplace(devices.lastNumber, std::move(device));
  return devices.lastNumber;
}

bool PlayMedia(DWORD number) {
  const auto device = media::Find(number);
  if (!device) return false;
  const std::lock_guard guard(device->lock);
  // Playing again restarts the clip from its beginning.
  device->player.Play(device->clip, false);
  return true;
}

void CloseMedia(DWORD number) {
  std::shared_ptr<media::Device> device;
  {
    media::Table& devices = media::OpenDevices();
    const std::lock_guard guard(devices.lock);
    const auto it = devices.devices.find(number);
    if (it == devices.devices.end()) return;
    device = std::move(it->second);
    devices.devices.erase(it);
  }
  // Outside the table's lock: stopping waits for the player's thread.
  const std::lock_guard guard(device->lock);
  device->player.Stop();
}

}  // namespace port
