#include "AppTestSupport.h"

#include <memory>

#include <QApplication>
#include <QTemporaryDir>

namespace vex::test {
namespace {

// Lives until the end of the test program; destroyed before static
// destructors run, while Qt can still tear down cleanly.
class QtEnvironment : public ::testing::Environment {
public:
    void TearDown() override { app_.reset(); }
    void Create()
    {
        if (app_ || QApplication::instance()) return;
        // Recovery copies the widget tests make go to a folder of this test
        // program's own, never to the home folder of whoever runs them.
        state_ = std::make_unique<QTemporaryDir>();
        if (state_->isValid()) qputenv("XDG_STATE_HOME", state_->path().toLocal8Bit());
        static int argc = 1;
        static char name[] = "vexmira_app_tests";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
    }

private:
    std::unique_ptr<QTemporaryDir> state_;
    std::unique_ptr<QApplication> app_;
};

QtEnvironment* gEnvironment = static_cast<QtEnvironment*>(::testing::AddGlobalTestEnvironment(new QtEnvironment));

} // namespace

void EnsureApplication() { gEnvironment->Create(); }

} // namespace vex::test

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
// Qt is not built with ThreadSanitizer: its thread pool (used while the
// progress window paints) hands memory between threads through
// synchronisation the tool cannot see. Allocations made by Qt itself are left
// out; our own code stays fully checked.
extern "C" const char* __tsan_default_suppressions()
{
    return "called_from_lib:libQt6Core.so.6\n"
           "called_from_lib:libQt6Gui.so.6\n";
}
#endif
#endif
