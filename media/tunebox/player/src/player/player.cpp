/*
 * Joins the play list, the data queue and two threads into one player. In file mode the file
 * thread hands each portion to Deliver, which queues it if play-local is set and then passes it to
 * the sink. The decode thread empties that same queue, which AddData also fills, into the sound
 * output. Stop lets go of the sink, so it must be set again before a later start can report to it.
 */
#include "player/player.h"

#include "player/file_walk.h"
#include "player/tune_clock.h"
#include "port/thread_event.h"
#include "sound/mp3_decoder.h"
#include "sound/sound_output.h"

namespace tunebox {
namespace {

constexpr int kThreadStopWaitMs = 3000;
constexpr int kStopSettleMs = 20;
enum SinkKind : int { kStarting = 0, kPortion = 1, kEnded = 2 };

}  // namespace

Player::Player(std::shared_ptr<TuneClock> clock)
    : m_clock(std::move(clock)), m_output(std::make_unique<SoundOutput>()) {}

Player::~Player() {
  m_flags.playLocal = false;
  m_list.Clean(std::nullopt);
  Stop();
}

void Player::SetSink(TuneboxSink sink) {
  if (sink) m_sink = sink;
}

void Player::Configure(bool playLocal, bool keepPlayed) {
  m_flags.playLocal = playLocal;
  m_flags.keepPlayed = keepPlayed;
}

bool Player::OutputRunning() const { return m_output->Running(); }

bool Player::Start(int mode) {
  if (m_output->Running()) return false;
  m_data.clear();
  m_mode = mode;
  m_flags.stopped = false;
  // A walk that already runs is kept, and the sink gets no second starting call.
  if (mode == kFileMode && !m_fileThread.Running()) {
    Sink(kStarting);
    (void)m_fileThread.Start([this](port::ThreadEvent& stop) {
      FileWalk(m_list, m_flags, *m_clock, [this](std::span<const std::uint8_t> portion) {
        Deliver(portion);
      }).Run(stop);
    });
  }
  // Setting play-local after this point does not create the decode thread; that takes another
  // start.
  if (!m_decodeThread.Running() && m_flags.playLocal.load())
    (void)m_decodeThread.Start([this](port::ThreadEvent& stop) { DecodeLoop(stop); });
  return true;
}

void Player::Stop() {
  // Set before the threads are stopped: the decoder's Feed ends on this flag, which brings the
  // decode thread out of its run so that it can see its stop event.
  m_flags.stopped = true;
  // A file walk left running by a later start in stream mode is ended too: nothing may call the
  // sink once it is let go.
  if (m_fileThread.Running()) {
    (void)m_fileThread.Stop(kThreadStopWaitMs);
    Sink(kEnded);
  }
  (void)m_decodeThread.Stop(kThreadStopWaitMs);
  m_clock->Sleep(kStopSettleMs);
  m_sink = nullptr;
  m_data.clear();
  m_output->close();
}

void Player::Sink(int kind, std::span<const std::uint8_t> data) {
  // Loads the pointer once, so a sink cleared by another thread cannot turn null between the test
  // and the call.
  if (const TuneboxSink call = m_sink.load()) call(data.data(), unsigned(data.size()), kind);
}

void Player::Deliver(std::span<const std::uint8_t> portion) {
  if (m_flags.playLocal.load()) (void)m_data.Push(portion);
  Sink(kPortion, portion);
}

void Player::DecodeLoop(port::ThreadEvent& stop) {
  Mp3Decoder decoder(m_data, m_flags.stopped, *m_output);
  // A decoder run lasts until the stopped flag is set, so this loop mostly idles in 1 ms waits
  // while play-local is clear.
  while (!stop.Wait(1)) {
    if (m_flags.playLocal.load() && !m_flags.stopped.load()) decoder.Run();
  }
}

Player& ProcessPlayer() {
  static Player player(SystemTuneClock());
  return player;
}

}  // namespace tunebox
