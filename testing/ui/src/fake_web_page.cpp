/*
 * Stands in for the web view: a page keeps its last address and HTML without loading anything, and
 * a factory hook supplies such pages until FakeWebPages is destroyed.
 */
#include "testing/ui/fake_web_page.h"

#include <QWidget>

namespace testing_ui {

FakeWebPage::FakeWebPage(QWidget* parent) : m_widget(new QWidget(parent)) {}

FakeWebPage::~FakeWebPage() = default;  // the widget goes with its parent

void FakeWebPage::Navigate(const QUrl& url) {
  navigations.push_back(url);
  m_url = url;
}

void FakeWebPage::SetHtml(const QString& html, const QUrl& base) {
  m_html = html;
  m_url = base;
}

void FakeWebPage::follow(const QUrl& url) {
  // A handler that returns false vetoes the link, leaving address and history unchanged.
  if (beforeNavigate && !beforeNavigate(url)) return;
  Navigate(url);
}

FakeWebPages::FakeWebPages() {
  m_previous = lookkit::SetWebPageFactory([this](QWidget* parent) {
    auto page = std::make_unique<FakeWebPage>(parent);
    // Not an owner: m_last is valid only while the factory's caller keeps the page.
    m_last = page.get();
    return std::unique_ptr<lookkit::WebPage>(std::move(page));
  });
}

FakeWebPages::~FakeWebPages() { (void)lookkit::SetWebPageFactory(m_previous); }

}  // namespace testing_ui
