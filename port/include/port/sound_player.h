// Playing sound files in the background through the default sound device:
// - ClipPlayer plays one decoded clip at a time on a thread of its own, once or looping;
// - the process's sound-file player (playSoundFile/stopSoundFile) plays one file at a time,
//   each call replacing what it played before;
// - media devices are numbered players, one per opened file, that play beside it until closed.
// Files are decoded when they are opened or played; only WAVE files are understood.
#pragma once

#include <atomic>
#include <memory>
#include <thread>

#include <QString>

#include "port/sound_wav.h"
#include "port/types.h"
#include "port/visibility.h"

namespace port {

// Play and Stop are called from one thread (the owner's); the playing happens on another.
class ClipPlayer {
 public:
  ClipPlayer() = default;
  ~ClipPlayer();
  ClipPlayer(const ClipPlayer&) = delete;
  ClipPlayer& operator=(const ClipPlayer&) = delete;

  // Stops what plays, then plays the clip on the current default device; with `loop`, again
  // and again until stopped. An empty clip plays nothing.
  void Play(std::shared_ptr<const PcmClip> clip, bool loop);
  // Stops at once (what is buffered is dropped) and waits for the player's thread.
  void Stop();

 private:
  void Run(std::shared_ptr<SoundDevice> device, std::shared_ptr<const PcmClip> clip, bool loop);

  std::thread m_thread;
  std::atomic<bool> m_stopping{false};
};

// Stops the sound file playing and plays this one; false (with the reason in `error`) when the
// file cannot be decoded, in which case nothing plays.
[[nodiscard]] ZV_API bool PlaySoundFile(const QString& path, bool loop, QString* error = nullptr);
ZV_API void StopSoundFile();

// A new media device for the file, not yet playing; 0 when the file cannot be decoded.
[[nodiscard]] ZV_API DWORD OpenMediaFile(const QString& path, QString* error = nullptr);
// Plays the device's file from the start without waiting for the end; false for an unknown device.
ZV_API bool PlayMedia(DWORD device);
// Stops and forgets the device; unknown numbers (0 among them) are ignored.
ZV_API void CloseMedia(DWORD device);

}  // namespace port
