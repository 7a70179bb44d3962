// A miniblog manager started on the scripted fake service, and what its callers hear through
// `Outcomes` (a call-back object that gathers the result codes in `codes`).
#pragma once

#include <gtest/gtest.h>

#include "interfaces/miniblog.h"
#include "miniblog_core.h"
#include "testing/event_loop.h"

namespace miniblog_test {

template <typename Outcomes>
class MiniBlogMgrFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_core.ready());
    ASSERT_TRUE(m_blog);
  }
  // Whether `count` outcomes arrive.
  bool heard(size_t count) {
    return testing_support::runUntil([&] { return m_outcomes->codes.size() >= count; });
  }

  MiniBlogCore m_core{u"MiniBlog"_s, CLSID_CMiniBlogMgr, uuidof<IMiniBlogMgr>()};
  testing_login::FakeScriptedService& m_fake = m_core.fake();
  ComPtr<IMiniBlogMgr> m_blog = m_core.core().service<IMiniBlogMgr>();
  ComPtr<Outcomes> m_outcomes = Outcomes::Make();
};

}  // namespace miniblog_test
