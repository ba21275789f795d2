#pragma once
// The modal "Processing image" window shown while worker operations run on
// frames of the editor's image. A timer polls the workers; the window closes
// by itself once none is left. Escape and Cancel only ask the workers to stop.

#include <QDialog>
#include <QTimer>

#include "editing/ProgressPoller.h"

class QProgressBar;
class QPushButton;

namespace vex {

class CProgressDialog : public QDialog {
    Q_OBJECT
public:
    CProgressDialog(CEditableImage& image, QWidget* parent);
    ~CProgressDialog() override;

    // Hands a started worker to the poller.
    void Post(WorkerAnnouncement announcement);
    // Stops and joins every worker (the image is about to be replaced).
    void JoinAll();
    int Percent() const;
    // Whether every worker of this run ended with its result moved in.
    bool AllSucceeded() const { return poller_.AllSucceeded(); }
    QPushButton* CancelButton() const { return cancel_; }

public slots:
    void reject() override;

private:
    void OnTick();

    CProgressPoller poller_;
    QTimer timer_;
    QProgressBar* bar_;
    QPushButton* cancel_ = nullptr;
};

} // namespace vex
