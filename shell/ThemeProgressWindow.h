#pragma once
// The window shown while a cursor theme converts: a bar of the roles done and
// Cancel. The conversion runs on a thread of its own, started with the
// window; the window closes by itself once the conversion has ended. Cancel
// only asks the conversion to stop: the window stays until it has.

#include <atomic>
#include <functional>
#include <thread>

#include <QDialog>
#include <QTimer>

#include "theme/ThemeConvert.h"

class QLabel;
class QProgressBar;

namespace vex {

// What converts: ConvertCursorTheme, or a test's wrapper round it.
using ThemeConverter = std::function<ThemeReport(const ThemeOptions&, const ThemeProgress&)>;

class CThemeProgressWindow : public QDialog {
    Q_OBJECT
public:
    CThemeProgressWindow(ThemeOptions options, ThemeConverter convert, QWidget* parent);
    // Asks a running conversion to stop and waits for it.
    ~CThemeProgressWindow() override;

    // Blocks until the conversion has ended (the window's own loop never
    // ran, as in tests that answer it without one).
    void Wait();
    bool IsFinished() const { return finished_.load(); }
    // Valid once finished.
    const ThemeReport& Report() const { return report_; }
    int Percent() const;

public slots:
    void reject() override;

private:
    void OnTick();

    ThemeReport report_;
    std::atomic<int> done_{0};
    std::atomic<int> total_{0};
    std::atomic<bool> cancel_{false};
    std::atomic<bool> finished_{false};
    std::thread worker_;
    QTimer timer_;
    QLabel* label_ = nullptr;
    QProgressBar* bar_ = nullptr;
};

} // namespace vex
