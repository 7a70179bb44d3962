// A test fixture that points the private runtime folder and the registry store of this
// process, and of the programs it starts (the platform host among them), at a temporary
// folder; at the end it checks that the host ended by itself and restores the environment.
#pragma once

#include <gtest/gtest.h>

#include <utility>

#include <QByteArray>
#include <QTemporaryDir>

namespace testing_host {

class HostEnvironment : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The platform host holds its instance lock.
  static bool hostRunning();

 private:
  QTemporaryDir m_dir;
  std::pair<QByteArray, QByteArray> m_saved;
};

}  // namespace testing_host
