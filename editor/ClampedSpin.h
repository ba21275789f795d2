#pragma once
// A number field with up and down arrows whose typed value is limited to its
// range when typing ends: "300" in a 0..255 field reads as 255, text that is
// not a number as 0 (then limited as well).

#include <algorithm>

#include <QSpinBox>

namespace vex {

class CClampedSpin : public QSpinBox {
public:
    CClampedSpin(int minimum, int maximum, QWidget* parent) : QSpinBox(parent)
    {
        setRange(minimum, maximum);
        setAccelerated(true);
    }

protected:
    // The typed text without the prefix and suffix the field shows.
    QString Number(const QString& text) const
    {
        QString t = text.trimmed();
        if (!prefix().isEmpty() && t.startsWith(prefix())) t.remove(0, prefix().size());
        if (!suffix().isEmpty() && t.endsWith(suffix())) t.chop(suffix().size());
        return t.trimmed();
    }

    QValidator::State validate(QString& text, int&) const override
    {
        bool ok = false;
        const qlonglong v = Number(text).toLongLong(&ok);
        return ok && v >= minimum() && v <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
    }
    void fixup(QString& text) const override { text = textFromValue(valueFromText(text)); }
    int valueFromText(const QString& text) const override
    {
        bool ok = false;
        qlonglong v = Number(text).toLongLong(&ok);
        if (!ok) v = 0;
        return int(std::clamp<qlonglong>(v, minimum(), maximum()));
    }
};

} // namespace vex
