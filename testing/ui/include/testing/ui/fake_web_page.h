// A web page that loads nothing: it records the addresses it is asked to show, and the test
// plays the page's side (link clicks, completions, load failures, new-window requests).
#pragma once

#include <memory>
#include <vector>

#include <QUrl>

#include "lookkit/web_page.h"

namespace testing_ui {

class FakeWebPage final : public lookkit::WebPage {
 public:
  explicit FakeWebPage(QWidget* parent);
  ~FakeWebPage() override;

  QWidget* Widget() override { return m_widget; }
  void Navigate(const QUrl& url) override;
  void SetHtml(const QString& html, const QUrl& base = {}) override;
  QUrl Url() const override { return m_url; }
  QString ToHtml() const override { return m_html; }
  QString SelectedText() const override { return {}; }
  void RunEdit(Edit command) override { edits.push_back(command); }
  void SetScrollBarsVisible(bool visible) override { scrollBars = visible; }

  // The page's own navigation (a link or a redirect): asks beforeNavigate, then loads.
  void follow(const QUrl& url);
  // The user's clicks on the page: on an anchor's address, or off the anchors (empty).
  void click(const QUrl& anchor) {
    if (linkActivated) linkActivated(anchor);
  }
  void doubleClick(const QUrl& anchor) {
    if (anchorDoubleClicked) anchorDoubleClicked(anchor);
  }
  void rightClick(const QUrl& anchor = {}) {
    if (anchorContextMenu) anchorContextMenu(anchor);
  }
  void complete() {
    if (documentComplete) documentComplete(m_url);
  }
  void fail(long status) {
    if (navigateError) navigateError(m_url, status);
  }

  std::vector<QUrl> navigations;
  std::vector<Edit> edits;
  bool scrollBars = true;

 private:
  QWidget* m_widget;
  QUrl m_url;
  QString m_html;
};

// Makes web views use fake pages; the last page made is `lastPage()`. Restores the previous
// factory when destroyed.
class FakeWebPages {
 public:
  FakeWebPages();
  ~FakeWebPages();
  FakeWebPage* lastPage() const { return m_last; }

 private:
  lookkit::WebPageFactory m_previous;
  FakeWebPage* m_last = nullptr;
};

}  // namespace testing_ui
