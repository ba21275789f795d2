#include "editor/ProgressDialog.h"

#include <algorithm>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace vex {
namespace {

// Close, maximise and minimise buttons and the title's padding, generously.
constexpr int kTitleBarButtonsRoom = 160;

} // namespace

CProgressDialog::CProgressDialog(CEditableImage& image, QWidget* parent) : QDialog(parent), poller_(image)
{
    setWindowTitle(QStringLiteral("Processing image"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Processing image"), this));
    bar_ = new QProgressBar(this);
    bar_->setRange(0, 100);
    layout->addWidget(bar_);
    // Cancel asks the workers to stop, as Escape does.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    cancel_ = buttons->button(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::rejected, this, &CProgressDialog::reject);
    layout->addWidget(buttons);
    // A window manager cuts a title wider than the window: the window leaves
    // room for the whole title beside the title bar's own buttons.
    const QFontMetrics title(QApplication::font("QMdiSubWindowTitleBar"));
    setMinimumWidth(std::max(title.horizontalAdvance(windowTitle()), fontMetrics().horizontalAdvance(windowTitle())) +
                    kTitleBarButtonsRoom);
    connect(&timer_, &QTimer::timeout, this, &CProgressDialog::OnTick);
    timer_.start(kProgressIntervalMs);
}

CProgressDialog::~CProgressDialog()
{
    timer_.stop();
    poller_.JoinAll();
}

void CProgressDialog::Post(WorkerAnnouncement announcement) { poller_.Post(std::move(announcement)); }

void CProgressDialog::JoinAll()
{
    poller_.JoinAll();
    OnTick();
}

int CProgressDialog::Percent() const { return bar_->value(); }

void CProgressDialog::reject()
{
    // The window stays until the workers have really stopped.
    poller_.Escape();
}

void CProgressDialog::OnTick()
{
    const CProgressPoller::TickResult r = poller_.Tick();
    bar_->setValue(r.percent);
    if (r.empty) {
        timer_.stop();
        done(QDialog::Accepted);
    }
}

} // namespace vex
