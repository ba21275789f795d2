#pragma once
// The scanner session the main frame owns for its whole life, over the
// SANE library loaded at run time. Its states: library loaded (Start) ->
// manager open (the library initialised, on first use) -> source open (a
// device opened) -> source enabled (a batch being scanned) -> source closed
// again after the batch; the next Acquire opens it again. Every library
// call runs on one scanner thread; this object lives on the user-interface
// thread and hears back through queued calls.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <QString>
#include <QTimer>

#include "image/Raster.h"
#include "platform/SaneDevice.h"
#include "platform/SaneLibrary.h"
#include "platform/SaneScan.h"
#include "platform/SaneWorker.h"
#include "shell/ScanSettingsDialog.h"
#include "shell/SelectSourceDialog.h"

class QWidget;

namespace vex {

class CMainFrame;

class CTwainSession : public QObject {
    Q_OBJECT
public:
    explicit CTwainSession(QObject* parent = nullptr);
    ~CTwainSession() override;

    // Loads the library; true when it is loaded (at once when it already
    // was). Without it the session stays idle and every command does nothing.
    bool Start();
    // Closes the open source, ends the library's session and unloads it.
    void Stop();

    bool IsLoaded() const { return library_ != nullptr; }
    bool IsManagerOpen() const { return managerOpen_.load(); }
    bool IsSourceOpen() const { return sourceOpen_.load(); }
    bool IsSourceEnabled() const { return sourceEnabled_.load(); }
    // A source was chosen with Select Source (else the first device serves).
    bool IsSourceKnown() const { return !sourceName_.empty(); }
    // A batch or a listing is under way: the commands wait.
    bool IsBusy() const { return busy_ > 0; }
    const std::string& SourceName() const { return sourceName_; }
    const std::string& DocumentSource() const { return documentSource_; }

    // The devices the library finds, copied.
    std::vector<SaneDeviceInfo> ListDevices();
    // Opens `device` as the source (closing another one) and tells its
    // document sources.
    SourceChoices SourcesOf(const std::string& device);
    // Command "Select Source...": closes the open source first, then lets
    // the user choose a device and its document source. True when chosen.
    bool SelectSource(QWidget* parent);
    // Opens the chosen source, or the first device listed when none was
    // chosen. Whether a source is open.
    bool OpenSource();
    void CloseSource();

    // Command "Acquire": the scanner's resolution, mode and area offered
    // first, then one batch with that choice on the scanner thread behind a
    // progress window; returns once the batch has started. False, doing
    // nothing, without the library, while a batch runs or when the settings
    // window was cancelled.
    bool Acquire(QWidget* parent);
    // The progress window's Cancel: the batch stops at the next read and
    // keeps nothing.
    void CancelAcquire();

    // Where the images of a batch go (the main frame pastes them).
    void SetImageReceiver(std::function<void(std::vector<Raster>)> receiver) { receiver_ = std::move(receiver); }
    // Tests answer the selection dialog; by default it is shown.
    void SetSourceChooser(std::function<bool(CSelectSourceDialog&)> chooser) { chooser_ = std::move(chooser); }
    // Tests answer the scan settings window; by default it is shown.
    void SetSettingsChooser(std::function<bool(CScanSettingsDialog&)> chooser) { settingsChooser_ = std::move(chooser); }
    // The choice of the last scan, offered again the next time.
    const ScanChoice& LastChoice() const { return lastChoice_; }
    // The most images one batch keeps (kMaxScanBatch by default).
    void SetBatchCap(size_t cap) { cap_ = cap; }

    QProgressDialog* ProgressWindow() const { return progress_; }
    // How the last batch ended, and how many images it gave.
    const ScanBatch& LastBatch() const { return lastBatch_; }
    size_t LastBatchCount() const { return lastCount_; }
    // What the last failure was, in words; empty after success or cancel.
    const QString& LastStatus() const { return lastStatus_; }

signals:
    // A batch ended (images delivered first).
    void AcquireFinished();

private:
    // Runs `job` on the scanner thread and waits for it, keeping the
    // windows painted.
    void Call(std::function<void()> job);
    // Scanner thread only.
    bool InitOnWorker();
    // Opens `device` (the first one found when empty) unless it is open,
    // and asks it for `documentSource` when one is named.
    bool OpenOnWorker(const std::string& device, const std::string& documentSource);
    void CloseOnWorker();
    std::vector<SaneDeviceInfo> ListOnWorker();
    void FinishAcquire(ScanBatch batch);

    std::unique_ptr<SaneLibrary> library_;
    std::unique_ptr<SaneWorker> worker_;
    // Scanner-thread state.
    SANE_Handle handle_ = nullptr;
    std::string openName_;
    // What the last failing call said, read after the job has ended.
    SANE_Status workerStatus_ = SANE_STATUS_GOOD;
    std::string workerError_;
    // Read by the user-interface thread, written by the scanner thread.
    std::atomic<bool> managerOpen_{false};
    std::atomic<bool> sourceOpen_{false};
    std::atomic<bool> sourceEnabled_{false};
    ScanControl control_;
    // User-interface thread state.
    int busy_ = 0;
    bool startTried_ = false;
    std::string sourceName_;
    std::string documentSource_;
    size_t cap_ = kMaxScanBatch;
    std::function<void(std::vector<Raster>)> receiver_;
    std::function<bool(CSelectSourceDialog&)> chooser_;
    std::function<bool(CScanSettingsDialog&)> settingsChooser_;
    ScanChoice lastChoice_;
    QPointer<QProgressDialog> progress_;
    // How often the progress window reads the scanner thread's figure.
    static constexpr int kPollMs = 100;
    QTimer poll_;
    ScanBatch lastBatch_;
    size_t lastCount_ = 0;
    QString lastStatus_;
};

// The main frame's session (made, and its library loaded, on first use),
// and its two commands as command rows use them.
CTwainSession& MainFrameScanner(CMainFrame& frame);
bool ScannerCommandEnabled(CMainFrame& frame, int id);
void RunSelectSource(CMainFrame& frame, int id);
void RunAcquire(CMainFrame& frame, int id);

} // namespace vex
