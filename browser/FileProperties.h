#pragma once
// A file's properties as the file list's menu shows them: name, folder,
// size, type, picture dimensions and the time it was last modified.

#include <QDialog>
#include <QString>

namespace vex {

struct FileFacts {
    QString name;
    QString folder;
    QString size;       // "1,234 bytes" or "2.5 MB (2,621,440 bytes)"
    QString type;       // the desktop's description of its kind
    QString dimensions; // "32 × 32", empty when unknown
    QString modified;
};

FileFacts FactsOfFile(const QString& path);

// A small dialog listing the facts, closed with Close.
class CFilePropertiesDialog : public QDialog {
    Q_OBJECT
public:
    CFilePropertiesDialog(const QString& path, QWidget* parent = nullptr);
    const FileFacts& Facts() const { return facts_; }

private:
    FileFacts facts_;
};

} // namespace vex
