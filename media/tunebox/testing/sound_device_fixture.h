// A recording sound device as the default one for a test, and waits on what reaches it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "port/sound.h"
#include "port/sound_recorder.h"

namespace tunebox {

class RecordingDeviceTest : public testing::Test {
 protected:
  RecordingDeviceTest() : m_previous(port::SetDefaultSoundDevice(device)) {}
  ~RecordingDeviceTest() override { port::SetDefaultSoundDevice(m_previous); }

  // Runs the device's clock in 50 ms steps until `done` holds; false after a generous limit.
  bool playUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 4000; ++i) {
      if (done()) return true;
      device->Advance(50);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
  }
  // Waits, without moving the device's clock, until `done` holds; false after a generous limit.
  static bool waitUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 4000; ++i) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
  }
  std::size_t written(std::size_t stream = 0) const {
    const std::vector<port::RecordedStream> streams = device->Streams();
    return stream < streams.size() ? streams[stream].samplesWritten : 0;
  }

  const std::shared_ptr<port::RecordingSoundDevice> device = std::make_shared<port::RecordingSoundDevice>();

 private:
  std::shared_ptr<port::SoundDevice> m_previous;
};

}  // namespace tunebox
