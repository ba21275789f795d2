/*
 * Keeps a check date in the website settings section and reminds about updates. RunUpdateReminder
 * invokes its callback once kReminderDays whole days have passed since that date, unless the
 * stored "reminder" flag is set. It then stores today either way. The dialog writes the state of
 * its stop checkbox to that flag however it closes.
 */
#include "shell/UpdateReminder.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimeZone>
#include <QVBoxLayout>

#include "platform/Settings.h"
#include "shell/HelpWindow.h"

namespace vex {
namespace {

void StoreDate(const QDate& date)
{
    SetSettingInt(kSectionWebsite, "check.day", uint32_t(date.day()));
    SetSettingInt(kSectionWebsite, "check.month", uint32_t(date.month()));
    SetSettingInt(kSectionWebsite, "check.year", uint32_t(date.year()));
}

// One stored part of the date; a missing one becomes today's and is written.
int DatePart(const char* name, int today)
{
    int32_t value = today;
    if (!GetSettingInt(kSectionWebsite, name, value)) SetSettingInt(kSectionWebsite, name, uint32_t(today));
    return value;
}

} // namespace

CUpdateDialog::CUpdateDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Check for Updates"));
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    auto* now = new QPushButton(QStringLiteral("Check Update Now..."), this);
    auto* later = new QPushButton(QStringLiteral("I'll checkLater..."), this);
    // Enter picks the postponing button.
    later->setDefault(true);
    buttons->addWidget(now);
    buttons->addWidget(later);
    stop_ = new QCheckBox(QStringLiteral("Stop reminding me"), this);
    layout->addLayout(buttons);
    layout->addWidget(stop_);
    connect(now, &QPushButton::clicked, this, [this] {
        const QString address = QString::fromStdString(GetWebPage(WebPage::Update));
        // The manual's window cannot take input behind this dialog.
        const bool manual = IsPlaceholderAddress(address);
        OpenWebPage(WebPage::Update, address, parentWidget());
        // Only when that check holds does the dialog close itself; otherwise it stays open.
        if (manual) reject();
    });
    connect(later, &QPushButton::clicked, this, &QDialog::reject);
}

void CUpdateDialog::done(int result)
{
    // done runs for every way the dialog ends, so the checkbox is saved on a button, Escape or
    // closing the window.
    SetSettingInt(kSectionWebsite, "reminder", stop_->isChecked() ? 1u : 0u);
    QDialog::done(result);
}

void ShowUpdateDialog(QWidget* parent)
{
    CUpdateDialog dialog(parent);
    dialog.exec();
}

bool RunUpdateReminder(const QDateTime& now, const std::function<void()>& show)
{
    const QDate today = now.date();
    const int day = DatePart("check.day", today.day());
    const int month = DatePart("check.month", today.month());
    const int year = DatePart("check.year", today.year());
    // A damaged date counts as today's, so it is not asked about every start.
    QDate stored(year, month, day);
    if (!stored.isValid()) stored = today;
    // Counting from the stored day's noon in the current time zone: noon of the stored day and now
    // six days and 23 hours later give 601200 / 86400 = 6 whole days. A stored date later than now
    // gives a negative count and no reminder.
    const QDateTime storedNoon(stored, QTime(12, 0), now.timeZone());
    if (storedNoon.secsTo(now) / 86400 < kReminderDays) return false;
    int32_t reminder = 0;
    GetSettingInt(kSectionWebsite, "reminder", reminder);
    // A set flag suppresses only the dialog; the date below is still moved to today, so the next
    // check waits a full period again.
    if (reminder == 0 && show) show();
    StoreDate(today);
    return true;
}

} // namespace vex
