/*
 * Wraps Qt's MD5 hash in a private state object: data goes in through any number of Add calls, and
 * Finish copies the digest out and resets the hash, so one object can serve several digests in
 * turn.
 */
#include "shared/md5.h"

#include <cstring>

#include <QCryptographicHash>

struct Md5Digest::State {
  QCryptographicHash hash{QCryptographicHash::Md5};
};

Md5Digest::Md5Digest() : m_state(std::make_unique<State>()) {}
Md5Digest::~Md5Digest() = default;

void Md5Digest::Start() { m_state->hash.reset(); }

void Md5Digest::Add(const void* data, std::size_t length) {
  if (!data || length == 0) return;
  m_state->hash.addData(QByteArrayView(static_cast<const char*>(data), qsizetype(length)));
}

void Md5Digest::Finish(BYTE out[kSize]) {
  const QByteArray result = m_state->hash.result();
  std::memcpy(out, result.constData(), kSize);
  m_state->hash.reset();
}

void Md5Digest::Digest(const void* data, std::size_t length, BYTE out[kSize]) {
  Md5Digest digest;
  digest.Add(data, length);
  digest.Finish(out);
}
