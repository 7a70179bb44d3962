// Stand-ins for the main window's outside services: the shared settings fake (top-most and
// auto-hide switches), and MainServices over a state the test keeps.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "interfaces/homedeck_setting.h"
#include "testing/stubs/fake_homedeck_setting.h"
#include "window/main_services.h"

namespace window_test {

using FakeSetting = testing_stubs::FakeHomedeckSetting;

// What the fake services answer and what the window asked of them.
struct ServiceState {
  ComPtr<FakeSetting> settings = FakeSetting::Make();
  int sendByEnterDefaults = 0;
  std::map<QString, QString> texts;
  DWORD self = 10000;
  QString name = QStringLiteral("老王");
  WORD status = 1;
  // Starts as an empty path, while longNick starts with no value at all, so HeadFile and
  // LongNickName answer differently until a test sets them.
  std::optional<QString> head = QString();
  std::optional<QString> longNick;
  std::vector<QString> uploads;
  // Grows in step with uploads, so entry i finishes the upload of text i. Nothing here runs an
  // entry: a test calls it with the result it wants to deliver.
  std::vector<std::function<void(LONG)>> uploadResults;
  int cancels = 0;
  HWND registered = nullptr;
  std::optional<quint64> workingSet;
  int trims = 0;
  bool embedded = false;
  int quits = 0;
  std::vector<QString> perfLines;
};

// Keeps no data of its own: its calls read or change the shared ServiceState, so a test holding
// the same pointer can alter answers later and still read the counts after the window has
// destroyed its services.
class FakeMainServices final : public homedeck::MainServices {
 public:
  explicit FakeMainServices(std::shared_ptr<ServiceState> state) : m_state(std::move(state)) {}

  void RegisterMainWindow(HWND window) override { m_state->registered = window; }
  std::optional<quint64> WorkingSetBytes() override { return m_state->workingSet; }
  void TrimWorkingSet() override { ++m_state->trims; }
  bool Embedded() override { return m_state->embedded; }
  void PostQuit() override { ++m_state->quits; }
  void LogPerf(const QString& line) override { m_state->perfLines.push_back(line); }
  ComPtr<IHomedeckSetting> Settings() override {
    if (!m_state->settings) return {};
    return ComPtr<IHomedeckSetting>(m_state->settings.get());
  }
  void DefaultOwnSendByEnter() override { ++m_state->sendByEnterDefaults; }
  // An unknown key gives an empty string; find, unlike the map's operator[], adds no entry for it.
  QString Text(const QString& key) override {
    const auto found = m_state->texts.find(key);
    return found == m_state->texts.end() ? QString() : found->second;
  }
  DWORD SelfUin() override { return m_state->self; }
  // The uin is ignored here and in the next three calls, so every contact gets the same answers.
  QString ContactName(DWORD) override { return m_state->name; }
  WORD ContactStatus(DWORD) override { return m_state->status; }
  std::optional<QString> HeadFile(DWORD) override { return m_state->head; }
  std::optional<QString> LongNickName(DWORD) override { return m_state->longNick; }
  void UploadLongNickName(const QString& text, std::function<void(LONG)> done) override {
    m_state->uploads.push_back(text);
    m_state->uploadResults.push_back(std::move(done));
  }
  // The stored callbacks stay in place, so a test can still run one after the cancel.
  void CancelUploads() override { ++m_state->cancels; }

 private:
  std::shared_ptr<ServiceState> m_state;
};

}  // namespace window_test
