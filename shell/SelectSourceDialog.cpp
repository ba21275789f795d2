/*
 * Shows the devices it was given, one list row each in the form DeviceText builds, and below them
 * a combo of the current device's document sources. Each change of row runs DeviceChanged, which
 * asks sourcesOf_ for that device's sources, refills the combo and shows it only when there is
 * more than one to pick. Choose drives the same path from code, and ChosenDevice and ChosenSource
 * read the result back after the dialog ends.
 */
#include "shell/SelectSourceDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace vex {

CSelectSourceDialog::CSelectSourceDialog(std::vector<SaneDeviceInfo> devices,
                                         std::function<SourceChoices(const std::string&)> sourcesOf,
                                         const std::string& initial, QWidget* parent)
    : QDialog(parent), devices_(std::move(devices)), sourcesOf_(std::move(sourcesOf))
{
    setWindowTitle(QStringLiteral("Select Source"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(devices_.empty() ? QStringLiteral("No scanner was found.") : QStringLiteral("Sources:"),
                                 this));
    list_ = new QListWidget(this);
    // A name matching none of the devices leaves the first row; with duplicate names the last
    // match wins.
    int start = 0;
    for (size_t i = 0; i < devices_.size(); ++i) {
        list_->addItem(DeviceText(devices_[i]));
        if (devices_[i].name == initial) start = int(i);
    }
    layout->addWidget(list_);
    sourceLabel_ = new QLabel(QStringLiteral("Document source:"), this);
    sources_ = new QComboBox(this);
    layout->addWidget(sourceLabel_);
    layout->addWidget(sources_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    layout->addWidget(buttons);
    // Connected before setCurrentRow so that choosing the start row already fills the combo for
    // it.
    connect(list_, &QListWidget::currentRowChanged, this, &CSelectSourceDialog::DeviceChanged);
    if (!devices_.empty()) list_->setCurrentRow(start);
    // Run once more regardless, so an empty device list also gets OK disabled and the source combo
    // hidden; with devices this may ask sourcesOf_ a second time.
    DeviceChanged();
    resize(420, 300);
}

QString CSelectSourceDialog::DeviceText(const SaneDeviceInfo& device)
{
    // simplified trims and collapses the spaces, so an empty vendor and model "X" give "X (name)",
    // not " X (name)".
    const QString product = QStringLiteral("%1 %2")
                                .arg(QString::fromStdString(device.vendor), QString::fromStdString(device.model))
                                .simplified();
    return QStringLiteral("%1 (%2)").arg(product, QString::fromStdString(device.name));
}

void CSelectSourceDialog::DeviceChanged()
{
    sources_->clear();
    const int row = list_->currentRow();
    ok_->setEnabled(row >= 0);
    SourceChoices choices;
    // Without a callback, or with no row, the choices stay empty and the combo is hidden.
    if (row >= 0 && sourcesOf_) choices = sourcesOf_(devices_[size_t(row)].name);
    for (const std::string& source : choices.sources) sources_->addItem(QString::fromStdString(source));
    const int current = sources_->findText(QString::fromStdString(choices.current));
    // When the device's current source is not among its choices, the combo keeps its first entry.
    if (current >= 0) sources_->setCurrentIndex(current);
    // One source or none is no choice.
    const bool choice = sources_->count() > 1;
    sourceLabel_->setVisible(choice);
    sources_->setVisible(choice);
}

bool CSelectSourceDialog::Choose(int row, const std::string& source)
{
    if (row < 0 || size_t(row) >= devices_.size()) return false;
    // The row change refills the combo through DeviceChanged before the source is looked up below,
    // so the name is matched against this device's sources.
    list_->setCurrentRow(row);
    if (source.empty()) return true;
    const int index = sources_->findText(QString::fromStdString(source));
    if (index < 0) return false;
    sources_->setCurrentIndex(index);
    return true;
}

std::string CSelectSourceDialog::ChosenDevice() const
{
    const int row = list_->currentRow();
    return row >= 0 && size_t(row) < devices_.size() ? devices_[size_t(row)].name : std::string();
}

std::string CSelectSourceDialog::ChosenSource() const
{
    // Matches the hidden combo: a device with one source or none reports no choice.
    return sources_->count() > 1 ? sources_->currentText().toStdString() : std::string();
}

} // namespace vex
