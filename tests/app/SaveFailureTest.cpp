// A save that fails leaves the file on disk byte for byte, and the editor
// keeps its modified mark, its path and its type: a read-only file, a name
// under a file, a read-only file system, a file system that fills up, and a
// process killed half-way through writing a large TIFF. Saving through a
// symbolic link replaces the file it points to.

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "tests/app/SaveTestSupport.h"
#include "tests/app/TmpfsMount.h"

namespace vex {
namespace {
namespace fs = std::filesystem;

using test::AppTest;
using test::PromptLog;
using test::TmpfsMount;

const QString kErrorWriting = QStringLiteral("Error Writing file");
const QByteArray kOldBytes("the picture that was there before");

// ---- the process that is killed while it writes ----

constexpr const char* kChildTarget = "VEXMIRA_SAVE_CHILD_TARGET";
constexpr uint32_t kBigSide = 6000;

// In the child run of this program: saves a large 8-bit picture as TIFF
// (about 36 MB) to the named target and ends; the parent kills it first.
class SavingChild : public ::testing::Environment {
public:
    void SetUp() override
    {
        const QByteArray target = qgetenv(kChildTarget);
        if (target.isEmpty()) return;
        test::EnsureApplication();
        Raster big;
        if (!big.Create(kBigSide, kBigSide, 8)) std::_Exit(3);
        // Noise, so the writer's run-length coding cannot shrink it.
        uint32_t seed = 1;
        for (uint32_t y = 0; y < kBigSide; ++y) {
            uint8_t* row = big.GetBits(y);
            for (uint32_t x = 0; x < kBigSide; ++x) row[x] = uint8_t((seed = seed * 1103515245u + 12345u) >> 16);
        }
        CIconView view;
        view.SetImage(QString(), &big, 0);
        const int code = view.SaveImageAs(QString::fromLocal8Bit(target), TypeTif, false, false);
        std::_Exit(code == kSaved ? 0 : 4);
    }
};
[[maybe_unused]] const auto* gSavingChild = ::testing::AddGlobalTestEnvironment(new SavingChild);

// ---- a small file system of our own ----

bool WriteOld(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(kOldBytes) == kOldBytes.size();
}

QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

class SaveFailureTest : public AppTest {
protected:
    // Saves `frames` to `target` as `type` and checks a failed save with
    // code `wantCode`: the old bytes, the editor's state, one message.
    void ExpectFailedSave(const QString& target, uint32_t type, std::vector<Raster> frames, bool allFrames,
                          int wantCode, bool oldFile = true)
    {
        CIconView view;
        const QString before = Path("before.bmp");
        test::LoadFrames(view, std::move(frames), TypeBmp, before);
        PromptLog log;
        log.answers[QStringLiteral("Multi-Frame Image")] = allFrames ? QMessageBox::Yes : QMessageBox::No;
        view.SetPrompt(log.Function());
        EXPECT_EQ(view.SaveImageAs(target, type, true, false), wantCode);
        if (oldFile) {
            EXPECT_EQ(test::FileBytes(target), kOldBytes);
        } else {
            EXPECT_FALSE(QFile::exists(target));
        }
        EXPECT_TRUE(view.IsModified());
        EXPECT_EQ(view.GetPathName().value_or(QString()), before);
        EXPECT_EQ(view.GetFileType(), uint32_t{TypeBmp});
        EXPECT_TRUE(view.CanUndo());
        ASSERT_EQ(log.Count(kErrorWriting), 1) << log.Captions().toStdString();
        // The file, then the reason.
        const QString text = log.seen.back().text;
        EXPECT_TRUE(text.startsWith(target + QStringLiteral(" was not saved:\n"))) << text.toStdString();
        EXPECT_GT(text.size(), target.size() + 18) << text.toStdString();
        EXPECT_EQ(log.seen.back().icon, QMessageBox::Critical);
    }
    static std::vector<Raster> Three()
    {
        return {test::PalettePicture(16, 16, 1), test::PalettePicture(16, 16, 2), test::PalettePicture(16, 16, 3)};
    }
};

// Read-only for everybody, root included: the file is never made writable
// to get through.
TEST_F(SaveFailureTest, ReadOnlyFileStaysAndKeepsItsMode)
{
    const QString target = Path("locked.png");
    ASSERT_TRUE(WriteOld(target));
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0444), 0);
    ExpectFailedSave(target, TypePng, {test::MakePicture(16, 16, 1)}, false, kSaveWriteFailed);
    // All frames: the file cannot be created.
    ExpectFailedSave(target, TypeGif, Three(), true, kSaveCannotCreate);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_EQ(Entries(dir_.path()).filter(QStringLiteral("locked")), QStringList{QStringLiteral("locked.png")});
}

// A name under a plain file fails for everybody.
TEST_F(SaveFailureTest, NameUnderAFileIsNotCreated)
{
    ASSERT_TRUE(WriteOld(Path("plain")));
    const QString target = Path("plain") + QStringLiteral("/x.png");
    ExpectFailedSave(target, TypePng, {test::MakePicture(16, 16, 1)}, false, kSaveWriteFailed, false);
    ExpectFailedSave(target, TypeTif, Three(), true, kSaveCannotCreate, false);
    EXPECT_EQ(test::FileBytes(Path("plain")), kOldBytes);
}

TEST_F(SaveFailureTest, ReadOnlyFileSystemLeavesTheFile)
{
    const QString folder = Path("ro");
    TmpfsMount mount(folder, "size=1m");
    if (!mount.Mounted()) GTEST_SKIP() << mount.Error();
    const QString target = folder + QStringLiteral("/picture.png");
    ASSERT_TRUE(WriteOld(target));
    ASSERT_TRUE(mount.ReadOnly()) << "cannot remount the tmpfs read-only";
    ExpectFailedSave(target, TypePng, {test::MakePicture(16, 16, 1)}, false, kSaveWriteFailed);
    ExpectFailedSave(target, TypeIco, Three(), true, kSaveCannotCreate);
    EXPECT_EQ(Entries(folder), QStringList{QStringLiteral("picture.png")});
}

// The disk fills up half-way through: the old file is kept and the
// temporary file goes.
TEST_F(SaveFailureTest, FullFileSystemLeavesTheFile)
{
    const QString folder = Path("full");
    TmpfsMount mount(folder, "size=64k");
    if (!mount.Mounted()) GTEST_SKIP() << mount.Error();
    const QString target = folder + QStringLiteral("/picture.bmp");
    ASSERT_TRUE(WriteOld(target));
    // About 270 kB of bitmap into 64 kB.
    ExpectFailedSave(target, TypeBmp, {test::MakePicture(300, 300, 1)}, false, kSaveWriteFailed);
    // Two 8-bit pages of about 90 kB each, with no runs to pack.
    std::vector<Raster> big{test::PalettePicture(300, 300, 1), test::PalettePicture(300, 300, 2)};
    ExpectFailedSave(target, TypeTif, std::move(big), true, kSaveWriteFailed);
    EXPECT_EQ(Entries(folder), QStringList{QStringLiteral("picture.bmp")});
    // A save that fits still works there.
    CIconView view;
    test::LoadFrames(view, {test::MakePicture(8, 8, 1)}, TypeBmp, QString());
    EXPECT_EQ(view.SaveImageAs(target, TypeBmp, false, false), kSaved);
    EXPECT_NE(test::FileBytes(target), kOldBytes);
}

TEST_F(SaveFailureTest, ProcessKilledWhileWritingLeavesTheOldFile)
{
    const QString folder = Path("killed");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/big.tif");
    ASSERT_TRUE(WriteOld(target));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildTarget), target);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=SaveFailureTest.*")});
    ASSERT_TRUE(child.waitForStarted());
    // Killed as soon as the data has started to reach the disk.
    qint64 seen = 0;
    QElapsedTimer clock;
    clock.start();
    while (child.state() == QProcess::Running && seen == 0 && clock.elapsed() < 120000) {
        for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden))
            if (info.fileName() != QStringLiteral("big.tif")) seen = std::max(seen, info.size());
        if (seen == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_GT(seen, 0) << "the child ended (exit " << child.exitCode() << ") before it was seen writing";
    ::kill(pid_t(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << "the child finished its save before it was killed";
    EXPECT_EQ(test::FileBytes(target), kOldBytes);
    // What is left of the write is a hidden temporary file, never the
    // picture's name.
    for (const QString& name : Entries(folder)) {
        if (name == QStringLiteral("big.tif")) continue;
        EXPECT_TRUE(name.startsWith(QStringLiteral(".big.tif.")) && name.endsWith(QStringLiteral(".tmp")))
            << "have " << name.toStdString();
    }
}

TEST_F(SaveFailureTest, SavingThroughALinkReplacesTheLinkedFile)
{
    ASSERT_TRUE(QDir().mkpath(Path("real")));
    const QString real = Path("real") + QStringLiteral("/picture.png");
    const QString link = Path("link.png");
    ASSERT_TRUE(WriteOld(real));
    ASSERT_TRUE(QFile::link(QStringLiteral("real/picture.png"), link));
    CIconView view;
    const Raster picture = test::MakePicture(20, 10, 5);
    test::LoadFrames(view, {picture}, TypePng, link);
    ASSERT_EQ(view.SaveImageAs(link, TypePng, false, false), kSaved);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), QFileInfo(real).absoluteFilePath());
    const auto back = test::ReadBack(real, TypePng);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(test::CompareRgb(back[0], test::ToRgba(picture), 0), "");
    // The editor goes on under the name it was given.
    EXPECT_EQ(view.GetPathName().value_or(QString()), link);
    EXPECT_EQ(Entries(Path("real")), QStringList{QStringLiteral("picture.png")});
}

} // namespace
} // namespace vex
