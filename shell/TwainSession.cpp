// The session's life and its source: loading and unloading the library,
// initialising it on first use, listing devices, choosing and opening the
// source. The batch itself is in TwainSession_Acquire.cpp.

#include "shell/TwainSession.h"

#include <chrono>
#include <future>

#include <QCoreApplication>
#include <QProgressDialog>

namespace vex {
namespace {

// A device list longer than this is not believed.
constexpr size_t kMaxDevices = 256;

std::string Text(const char* s) { return s ? std::string(s) : std::string(); }

} // namespace

CTwainSession::CTwainSession(QObject* parent) : QObject(parent)
{
    connect(&poll_, &QTimer::timeout, this, [this] {
        if (progress_) progress_->setValue(control_.progress.load());
    });
}

CTwainSession::~CTwainSession() { Stop(); }

bool CTwainSession::Start()
{
    if (library_) return true;
    // One try per session: a missing library is not looked for again on
    // every refresh of the commands.
    if (startTried_) return false;
    startTried_ = true;
    library_ = SaneLibrary::Load();
    if (!library_) return false;
    worker_ = std::make_unique<SaneWorker>();
    return true;
}

void CTwainSession::Stop()
{
    startTried_ = false;
    if (!library_) return;
    control_.cancel.store(true);
    poll_.stop();
    delete progress_.data();
    worker_->Post([this] {
        CloseOnWorker();
        if (managerOpen_.load()) library_->Api().exit();
        managerOpen_.store(false);
    });
    // Runs what is queued (a batch that is stopping, then the close) first.
    worker_.reset();
    library_.reset();
    busy_ = 0;
}

void CTwainSession::Call(std::function<void()> job)
{
    if (!worker_) return;
    ++busy_;
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    worker_->Post([&job, &done] {
        job();
        done.set_value();
    });
    // The windows keep painting; what the user does waits.
    while (finished.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    --busy_;
}

bool CTwainSession::InitOnWorker()
{
    if (managerOpen_.load()) return true;
    SANE_Int version = 0;
    const SANE_Status status = library_->Api().init(&version, nullptr);
    if (status != SANE_STATUS_GOOD) {
        workerStatus_ = status;
        return false;
    }
    managerOpen_.store(true);
    return true;
}

std::vector<SaneDeviceInfo> CTwainSession::ListOnWorker()
{
    std::vector<SaneDeviceInfo> devices;
    if (!InitOnWorker()) return devices;
    const SANE_Device** list = nullptr;
    const SANE_Status status = library_->Api().getDevices(&list, SANE_FALSE);
    if (status != SANE_STATUS_GOOD) {
        workerStatus_ = status;
        return devices;
    }
    // Copied now: the library's list is gone at the next listing.
    for (size_t i = 0; list && list[i] && i < kMaxDevices; ++i) {
        if (!list[i]->name || !*list[i]->name) continue;
        devices.push_back({Text(list[i]->name), Text(list[i]->vendor), Text(list[i]->model), Text(list[i]->type)});
    }
    return devices;
}

bool CTwainSession::OpenOnWorker(const std::string& device, const std::string& documentSource)
{
    if (!InitOnWorker()) return false;
    std::string name = device;
    // Without a chosen source the first device found serves.
    if (name.empty()) {
        if (sourceOpen_.load()) return true;
        const std::vector<SaneDeviceInfo> devices = ListOnWorker();
        if (devices.empty()) {
            workerError_ = "No scanner was found.";
            return false;
        }
        name = devices.front().name;
    }
    if (!sourceOpen_.load() || openName_ != name) {
        CloseOnWorker();
        SANE_Handle handle = nullptr;
        const SANE_Status status = library_->Api().open(name.c_str(), &handle);
        if (status != SANE_STATUS_GOOD || !handle) {
            workerStatus_ = status == SANE_STATUS_GOOD ? SANE_STATUS_INVAL : status;
            return false;
        }
        handle_ = handle;
        openName_ = name;
        sourceOpen_.store(true);
    }
    // A device that will not take the chosen source scans from its own.
    if (!documentSource.empty()) SaneDevice(library_->Api(), handle_).SetTextOption("source", documentSource);
    return true;
}

void CTwainSession::CloseOnWorker()
{
    if (handle_) library_->Api().close(handle_);
    handle_ = nullptr;
    openName_.clear();
    sourceOpen_.store(false);
}

std::vector<SaneDeviceInfo> CTwainSession::ListDevices()
{
    std::vector<SaneDeviceInfo> devices;
    if (Start()) Call([&] { devices = ListOnWorker(); });
    return devices;
}

SourceChoices CTwainSession::SourcesOf(const std::string& device)
{
    SourceChoices choices;
    if (!Start() || device.empty()) return choices;
    Call([&] {
        if (!OpenOnWorker(device, {})) return;
        const SaneDevice open(library_->Api(), handle_);
        choices.sources = open.TextChoices("source");
        choices.current = open.TextOption("source").value_or(std::string());
    });
    return choices;
}

bool CTwainSession::SelectSource(QWidget* parent)
{
    if (!Start() || IsBusy()) return false;
    // The open source is closed before its identity is forgotten.
    CloseSource();
    const std::string previous = sourceName_;
    sourceName_.clear();
    documentSource_.clear();
    CSelectSourceDialog dialog(ListDevices(), [this](const std::string& device) { return SourcesOf(device); },
                               previous, parent);
    const bool accepted = chooser_ ? chooser_(dialog) : dialog.exec() == QDialog::Accepted;
    if (!accepted || dialog.ChosenDevice().empty()) {
        CloseSource();
        return false;
    }
    sourceName_ = dialog.ChosenDevice();
    documentSource_ = dialog.ChosenSource();
    return OpenSource();
}

bool CTwainSession::OpenSource()
{
    if (!Start() || IsBusy()) return false;
    bool open = false;
    Call([&, device = sourceName_, source = documentSource_] { open = OpenOnWorker(device, source); });
    return open;
}

void CTwainSession::CloseSource()
{
    if (!worker_ || IsBusy()) return;
    Call([this] { CloseOnWorker(); });
}

} // namespace vex
