// Acquire: one batch read on the scanner thread while a progress window
// shows how far the current image has come; the images go to the receiver
// when the batch ends.

#include <memory>
#include <optional>

#include <QProgressDialog>

#include "shell/TwainSession.h"

namespace vex {

bool CTwainSession::Acquire(QWidget* parent)
{
    // A batch that is still running is left alone.
    if (!Start() || IsBusy() || IsSourceEnabled()) return false;
    ++busy_;
    // The device is opened to read what it offers; a device that cannot be
    // opened goes on to the batch, which tells why.
    bool opened = false;
    ScanOffer offer;
    Call([this, &opened, &offer, device = sourceName_, source = documentSource_] {
        opened = OpenOnWorker(device, source);
        if (opened) offer = ReadScanOffer(SaneDevice(library_->Api(), handle_));
    });
    std::optional<ScanChoice> choice;
    if (opened) {
        CScanSettingsDialog dialog(offer, parent);
        dialog.Prefill(lastChoice_);
        const bool chosen = settingsChooser_ ? settingsChooser_(dialog) : dialog.exec() == QDialog::Accepted;
        if (!chosen) {
            Call([this] { CloseOnWorker(); });
            --busy_;
            return false;
        }
        choice = dialog.Choice();
        lastChoice_ = *choice;
    }
    control_.cancel.store(false);
    control_.progress.store(0);
    lastStatus_.clear();
    progress_ = new QProgressDialog(QStringLiteral("Acquiring image..."), QStringLiteral("Cancel"), 0, 100, parent);
    progress_->setWindowTitle(QStringLiteral("Acquire"));
    progress_->setWindowModality(Qt::ApplicationModal);
    progress_->setMinimumDuration(0);
    progress_->setAutoClose(false);
    progress_->setAutoReset(false);
    connect(progress_, &QProgressDialog::canceled, this, &CTwainSession::CancelAcquire);
    progress_->show();
    poll_.start(kPollMs);

    worker_->Post([this, device = sourceName_, source = documentSource_, cap = cap_, choice] {
        auto batch = std::make_shared<ScanBatch>();
        workerStatus_ = SANE_STATUS_GOOD;
        workerError_.clear();
        if (OpenOnWorker(device, source)) {
            SaneDevice open(library_->Api(), handle_);
            // A value the device refuses leaves its own; the scan goes on.
            if (choice) ApplyScanChoice(open, *choice);
            const bool feeder = IsFeederSource(open.TextOption("source").value_or(std::string()));
            sourceEnabled_.store(true);
            *batch = RunScanBatch(open, feeder, cap, control_);
            if (const int dpi = open.Resolution()) {
                for (Raster& image : batch->images) {
                    image.SetXDPI(dpi);
                    image.SetYDPI(dpi);
                }
            }
            sourceEnabled_.store(false);
            const SANE_Status ended = batch->status;
            if (batch->error.empty() && ended != SANE_STATUS_GOOD && ended != SANE_STATUS_NO_DOCS &&
                ended != SANE_STATUS_CANCELLED)
                batch->error = SaneStatusText(library_->Api(), ended);
            // The source closes after its batch; the next Acquire opens it.
            CloseOnWorker();
        } else {
            batch->status = workerStatus_ == SANE_STATUS_GOOD ? SANE_STATUS_INVAL : workerStatus_;
            batch->error = workerError_.empty() ? SaneStatusText(library_->Api(), batch->status) : workerError_;
        }
        QMetaObject::invokeMethod(this, [this, batch] { FinishAcquire(std::move(*batch)); }, Qt::QueuedConnection);
    });
    return true;
}

void CTwainSession::CancelAcquire()
{
    control_.cancel.store(true);
    if (progress_) progress_->setLabelText(QStringLiteral("Cancelling..."));
}

void CTwainSession::FinishAcquire(ScanBatch batch)
{
    poll_.stop();
    if (progress_) {
        progress_->hide();
        progress_->deleteLater();
        progress_ = nullptr;
    }
    if (busy_ > 0) --busy_;
    std::vector<Raster> images = std::move(batch.images);
    batch.images.clear();
    lastCount_ = images.size();
    if (batch.cancelled) {
        lastStatus_.clear();
    } else if (!batch.error.empty()) {
        lastStatus_ = QString::fromStdString(batch.error);
    } else if (batch.status == SANE_STATUS_NO_DOCS && images.empty()) {
        lastStatus_ = QStringLiteral("There is no document in the feeder.");
    }
    lastBatch_ = std::move(batch);
    if (!images.empty() && receiver_) receiver_(std::move(images));
    emit AcquireFinished();
}

} // namespace vex
