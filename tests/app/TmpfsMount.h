#pragma once
// A tmpfs mounted over a folder for one test, which can then be made
// read-only: the one way to refuse writes also to a test running as root.
// `Error()` says why not where mounting is not allowed.

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include <sys/mount.h>

#include <QFile>
#include <QString>

namespace vex::test {

class TmpfsMount {
public:
    TmpfsMount(const QString& folder, const char* options) : folder_(QFile::encodeName(folder).toStdString())
    {
        std::filesystem::create_directories(folder_);
        if (::mount("vexmira-test", folder_.c_str(), "tmpfs", 0, options) == 0) mounted_ = true;
        else error_ = "cannot mount a tmpfs here (" + std::string(std::strerror(errno)) + ")";
    }
    ~TmpfsMount()
    {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;
    bool ReadOnly()
    {
        return ::mount("vexmira-test", folder_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    bool Mounted() const { return mounted_; }
    const std::string& Error() const { return error_; }

private:
    std::string folder_;
    bool mounted_ = false;
    std::string error_;
};

} // namespace vex::test
