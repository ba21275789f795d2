/*
 * Runs a cursor-theme conversion on a worker thread started by the constructor and shows its
 * progress. The worker reports through atomics that a timer polls on the interface thread in
 * OnTick, which also closes the window once finished_ is set. Cancel and the destructor only raise
 * cancel_, which the conversion's progress callback returns to it; the destructor then joins the
 * thread.
 */
#include "shell/ThemeProgressWindow.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "editing/ProgressPoller.h"

namespace vex {

CThemeProgressWindow::CThemeProgressWindow(ThemeOptions options, ThemeConverter convert, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Converting cursor theme"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    label_ = new QLabel(QStringLiteral("Converting cursor theme"), this);
    layout->addWidget(label_);
    bar_ = new QProgressBar(this);
    bar_->setRange(0, 100);
    bar_->setValue(0);
    layout->addWidget(bar_);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    connect(cancel, &QPushButton::clicked, this, &CThemeProgressWindow::reject);
    layout->addWidget(cancel, 0, Qt::AlignRight);
    resize(360, sizeHint().height());

    // The worker owns its copy of the options; the report is read only after
    // finished_ is seen set, which orders it after the worker's writes.
    if (!convert) convert = ConvertCursorTheme;
    worker_ = std::thread([this, options = std::move(options), convert = std::move(convert)] {
        ThemeReport report = convert(options, [this](int done, int total) {
            // total_ is stored before done_, so OnTick, reading total_ first, never pairs a count
            // with an older total.
            total_.store(total);
            done_.store(done);
            // Returning false asks the conversion to stop.
            return !cancel_.load();
        });
        report_ = std::move(report);
        finished_.store(true);
    });
    connect(&timer_, &QTimer::timeout, this, &CThemeProgressWindow::OnTick);
    timer_.start(kProgressIntervalMs);
}

CThemeProgressWindow::~CThemeProgressWindow()
{
    timer_.stop();
    cancel_.store(true);
    // Joined here, before the members the worker uses are destroyed.
    Wait();
}

void CThemeProgressWindow::Wait()
{
    if (worker_.joinable()) worker_.join();
}

int CThemeProgressWindow::Percent() const { return bar_->value(); }

void CThemeProgressWindow::reject()
{
    cancel_.store(true);
    // The window stays open; OnTick closes it once the worker has ended.
    label_->setText(QStringLiteral("Stopping\u2026"));
}

void CThemeProgressWindow::OnTick()
{
    const int total = total_.load();
    // For example, 3 of 8 done gives 300 / 8 = 37 percent; a total of zero leaves the bar
    // unchanged.
    if (total > 0) bar_->setValue(std::min(100, done_.load() * 100 / total));
    if (!finished_.load()) return;
    timer_.stop();
    Wait();
    bar_->setValue(100);
    // Accepted only when the report says the conversion succeeded.
    done(report_.ok ? QDialog::Accepted : QDialog::Rejected);
}

} // namespace vex
