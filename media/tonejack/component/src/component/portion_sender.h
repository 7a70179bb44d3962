// Sends what the player reads of a play list to the lecture room: a start marker (250), each
// portion in pieces of 15360 bytes (255, piece index, piece count) 100 ms apart, and a stop
// marker (251). The audio client is looked up for every call; without it nothing is sent.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "port/visibility.h"
#include "shared/service_source.h"

namespace tonejack {

class ZV_TEST_API PortionSender {
 public:
  static constexpr std::size_t kPieceBytes = 15360;
  static constexpr int kPieceGapMs = 100;
  enum Kind : int { kStarting = 0, kPortion = 1, kEnded = 2 };

  PortionSender(ServiceSource services, std::function<void(int ms)> sleep);
  void Send(std::span<const std::uint8_t> data, int kind) const;

 private:
  ServiceSource m_services;
  std::function<void(int ms)> m_sleep;
};

// Tunebox's sink: the room through the platform core, pieces paced in real time.
void SendMp3Portion(const unsigned char* data, unsigned int length, int kind);

}  // namespace tonejack
