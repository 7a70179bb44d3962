// MD5 digest (RFC 1321): incremental and one-shot.
#pragma once

#include <cstddef>
#include <memory>

#include "port/types.h"

class Md5Digest {
 public:
  static constexpr std::size_t kSize = 16;

  Md5Digest();
  ~Md5Digest();
  Md5Digest(const Md5Digest&) = delete;
  Md5Digest& operator=(const Md5Digest&) = delete;

  // Starts a new digest; construction already does this.
  void Start();
  void Add(const void* data, std::size_t length);
  // Writes the 16 digest bytes and starts over.
  void Finish(BYTE out[kSize]);

  static void Digest(const void* data, std::size_t length, BYTE out[kSize]);

 private:
  struct State;
  std::unique_ptr<State> m_state;
};
