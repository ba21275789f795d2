#pragma once
// The file list's Delete at work: a worker thread takes the confirmed files
// one by one, to the trash or (where the question said so) for good, and
// reports each file that went and the first one that would not, where the
// deleting stops. A stop request is seen between two files: the file being
// moved at that moment finishes, the others stay.

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include <QString>

namespace vex {

struct DeleteEntry {
    QString name; // in the shown folder
    QString path;
    // The question said this file cannot go to the trash and goes for good.
    bool permanent = false;
    // The file the person was asked about: present when asked, and which
    // one it was. A file made anew under the name since is another file.
    bool present = false;
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t stamp = 0; // birth time in nanoseconds
};

// The entry of the file `name` at `path` as it is now.
DeleteEntry DescribeForDelete(const QString& name, const QString& path);

// Deletes the entry's file; empty when it went, else the message that says
// why it did not.
QString DeleteEntryFile(const DeleteEntry& entry);

class CDeleteJob {
public:
    // What deletes one file (DeleteEntryFile unless replaced): empty when it
    // went, else the message. cancel tells that the job is being stopped.
    using Remover = std::function<QString(const DeleteEntry& entry, const std::atomic<bool>& cancel)>;
    // Called on the worker thread, in this order; none after Cancel.
    struct Callbacks {
        std::function<void(const QString& name)> deleted;
        std::function<void(const QString& name, const QString& problem)> stopped;
        std::function<void()> finished; // every file went
    };

    CDeleteJob() = default;
    CDeleteJob(const CDeleteJob&) = delete;
    CDeleteJob& operator=(const CDeleteJob&) = delete;
    ~CDeleteJob() { Cancel(); }

    void Start(std::vector<DeleteEntry> entries, Remover remover, Callbacks callbacks);
    // Stops the worker at its next file and waits for it.
    void Cancel();
    // Waits for a worker that has reported its end.
    void Join();

private:
    std::thread worker_;
    std::atomic<bool> cancel_{false};
};

} // namespace vex
