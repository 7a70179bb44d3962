/*
 * Points two environment variables at folders under one temporary directory before a test, and
 * puts them back after it once the host's lock can be taken.
 */
#include "testing/host/host_environment.h"

#include <QFile>

#include "marshald/app_manager.h"
#include "port/local_server.h"
#include "testing/event_loop.h"

using namespace Qt::StringLiterals;

namespace testing_host {

namespace {

// A null value means the variable was not set before, so it is removed; one set to empty text
// comes back as empty.
void Restore(const char* name, const QByteArray& value) {
  if (value.isNull())
    qunsetenv(name);
  else
    qputenv(name, value);
}

}  // namespace

void HostEnvironment::SetUp() {
  ASSERT_TRUE(m_dir.isValid());
  m_saved = {qgetenv("ZV_RUNTIME_DIR"), qgetenv("XDG_CONFIG_HOME")};
  qputenv("ZV_RUNTIME_DIR", QFile::encodeName(m_dir.path() + u"/run"_s));
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path() + u"/config"_s));
}

void HostEnvironment::TearDown() {
  // The host ends by itself once its clients are gone; make sure it did.
  EXPECT_TRUE(testing_support::runUntil([] { return !hostRunning(); }, 15000));
  Restore("ZV_RUNTIME_DIR", m_saved.first);
  Restore("XDG_CONFIG_HOME", m_saved.second);
}

bool HostEnvironment::hostRunning() {
  port::InstanceLock lock;
  // Failing to get the lock counts as running.
  return !lock.TryAcquire(marshald::HostLockPath());
}

}  // namespace testing_host
