#pragma once
// "Select Source": the scanners the library found, and for the chosen one
// its document sources (flatbed, feeder) when it has several.

#include <functional>
#include <string>
#include <vector>

#include <QDialog>

#include "platform/SaneDevice.h"

class QComboBox;
class QLabel;
class QListWidget;

namespace vex {

// The document sources a device offers and the one it has now.
struct SourceChoices {
    std::vector<std::string> sources;
    std::string current;
};

class CSelectSourceDialog : public QDialog {
    Q_OBJECT
public:
    // `sourcesOf` is asked for a device's document sources when the device
    // is chosen; the dialog starts on `initial` or on the first device.
    CSelectSourceDialog(std::vector<SaneDeviceInfo> devices, std::function<SourceChoices(const std::string&)> sourcesOf,
                        const std::string& initial, QWidget* parent = nullptr);

    QListWidget* DeviceList() const { return list_; }
    QComboBox* SourceBox() const { return sources_; }

    // Chooses as the user would: the device at `row` and, when not empty,
    // the document source of that name. False, changing nothing else, when
    // either is not offered.
    bool Choose(int row, const std::string& source = {});
    // The chosen device's name ("" with none) and document source ("" when
    // the device offers no choice).
    std::string ChosenDevice() const;
    std::string ChosenSource() const;

    // How a device shows in the list: "vendor model (name)".
    static QString DeviceText(const SaneDeviceInfo& device);

private:
    void DeviceChanged();

    std::vector<SaneDeviceInfo> devices_;
    std::function<SourceChoices(const std::string&)> sourcesOf_;
    QListWidget* list_ = nullptr;
    QLabel* sourceLabel_ = nullptr;
    QComboBox* sources_ = nullptr;
    QWidget* ok_ = nullptr;
};

} // namespace vex
