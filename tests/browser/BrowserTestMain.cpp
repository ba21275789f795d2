// The browser's widgets need an application object; the settings store is a
// temporary file and the data folder (where the trash is) a temporary
// folder, so no test reads or changes the user's settings or trash.
#include <filesystem>

#include <QApplication>
#include <QDir>

#include <gtest/gtest.h>

#include "platform/Settings.h"

int main(int argc, char** argv)
{
    // Listing the tests (ctest discovery) also needs a platform, display or not.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const auto dir = std::filesystem::temp_directory_path() / "vexmira-tests";
    std::filesystem::create_directories(dir);
    vex::SetSettingsFile(QString::fromStdString((dir / "browser-settings.ini").string()));
    // Deleted files go to a trash of the tests' own, never the user's.
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString((dir / "data").string()));
    return RUN_ALL_TESTS();
}

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
// Qt is not built with ThreadSanitizer: its thread pool (used by its own
// image painting and conversions, as for tiles drawn at twice the pixels)
// hands memory between threads through synchronisation the tool cannot see.
// Allocations made by Qt itself are left out; our own code stays fully
// checked.
extern "C" const char* __tsan_default_suppressions()
{
    return "called_from_lib:libQt6Core.so.6\n"
           "called_from_lib:libQt6Gui.so.6\n";
}
#endif
#endif
