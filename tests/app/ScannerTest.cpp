// The scanner commands of the main frame over SANE's `test` backend, set up
// in a folder of its own: a scan reaches the editor's Paste dialog as a
// picture of the size and pattern the backend documents, Select Source
// lists the devices and their document sources, a feeder gives pages until
// it is empty or the cap is reached, a cancelled scan leaves nothing, and
// without the library the commands stay harmless.

#include <dlfcn.h>

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include "AppTestSupport.h"
#include "window/ChildFrame.h"
#include "editor/IconView.h"
#include "editor/PasteDialog.h"
#include "resources/Commands.h"
#include "shell/MainFrame.h"
#include "shell/TwainSession.h"

// SANE and its test backend keep some allocations until the process ends
// (the backend's reader thread owns a buffer): the library's, not ours. They
// are kept mapped so the leak checker can name them, and let through by name.
extern "C" const char* __lsan_default_suppressions() { return "leak:libsane\n"; }

namespace vex {
namespace {

void KeepSaneMapped()
{
    static const bool kept = [] {
        void* sane = dlopen("libsane.so.1", RTLD_NOW | RTLD_NODELETE);
        Dl_info info{};
        if (!sane || !dladdr(dlsym(sane, "sane_init"), &info) || !info.dli_fname) return false;
        // The backends lie in the "sane" folder beside the library.
        const QString folder = QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
        return dlopen(QFile::encodeName(folder + "/sane/libsane-test.so.1").constData(), RTLD_NOW | RTLD_NODELETE) !=
               nullptr;
    }();
    (void)kept;
}

using Options = std::vector<std::pair<std::string, std::string>>;

// The picture most cases scan: a grey grid of 10 mm squares at 127 dots per
// inch (50 pixels a square) over 30 x 25 mm, the top-left square white.
const Options kGrid = {{"mode", "Gray"}, {"depth", "8"}, {"resolution", "127"}, {"test-picture", "\"Grid\""},
                       {"br_x", "30.0"}, {"br_y", "25.0"}};
constexpr uint32_t kGridWidth = 150, kGridHeight = 125, kSquare = 50;

// A scan of about a second: a larger grid whose data the backend sends in
// pieces with a fifth of a second between them.
const Options kSlowScan = {{"mode", "Gray"}, {"depth", "8"}, {"resolution", "127"}, {"test-picture", "\"Grid\""},
                           {"br_x", "200.0"}, {"br_y", "100.0"}, {"read-delay", "true"},
                           {"read-delay-duration", "200000"}};

bool GridDark(uint32_t x, uint32_t y) { return (x / kSquare + y / kSquare) % 2 == 1; }

class ScannerTest : public test::SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        if (!SaneLibrary::Load()) GTEST_SKIP() << "libsane1 is not installed; the scanner tests need it";
        KeepSaneMapped();
        ASSERT_TRUE(config_.isValid());
        hadConfig_ = qEnvironmentVariableIsSet("SANE_CONFIG_DIR");
        oldConfig_ = qgetenv("SANE_CONFIG_DIR");
        qputenv("SANE_CONFIG_DIR", QFile::encodeName(config_.path()));
        Write("dll.conf", "test\n");
        Configure(kGrid);
    }
    void TearDown() override
    {
        if (hadConfig_) {
            qputenv("SANE_CONFIG_DIR", oldConfig_);
        } else {
            qunsetenv("SANE_CONFIG_DIR");
        }
        SettingsFixture::TearDown();
    }

    void Write(const QString& name, const std::string& text)
    {
        QFile file(config_.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.data(), qint64(text.size()));
    }
    // The backend's starting options (it reads them when the library starts).
    void Configure(const Options& options)
    {
        std::string text = "number_of_devices 2\n";
        for (const auto& [name, value] : options) text += name + " " + value + "\n";
        Write("test.conf", text);
    }

    // A main frame with one empty window whose Paste dialog is answered
    // "Paste to a new image" and keeps what it was offered.
    struct Rig {
        CMainFrame frame;
        CChildFrame* child = nullptr;
        std::vector<Raster> offered;
        int dialogs = 0;
        Rig()
        {
            child = frame.NewWindow(false);
            child->GetEditor()->SetPasteChooser([this](CPasteDialog& dialog) {
                ++dialogs;
                offered = dialog.Frames();
                return dialog.Choose(kPasteToNewImage, std::nullopt);
            });
            // The scan settings are taken as the device offers them.
            Session().SetSettingsChooser([](CScanSettingsDialog&) { return true; });
        }
        CTwainSession& Session() { return MainFrameScanner(frame); }
        CIconView* Editor() { return child->GetEditor(); }
        bool Enabled(int id)
        {
            CommandState state;
            return frame.OnUpdateCommand(id, state) && state.enabled;
        }
        // Acquire from the menu, and wait for its batch to end.
        bool AcquireAndWait(int ms = 30000)
        {
            QSignalSpy finished(&Session(), &CTwainSession::AcquireFinished);
            if (!frame.OnCommand(kCmdAcquire) || !Session().IsBusy()) return false;
            return finished.wait(ms);
        }
        // Select Source answered by `choose`.
        bool Select(const std::function<bool(CSelectSourceDialog&)>& choose)
        {
            Session().SetSourceChooser(choose);
            frame.OnCommand(kCmdSelectSource);
            return Session().IsSourceKnown();
        }
    };

    QTemporaryDir config_;
    bool hadConfig_ = false;
    QByteArray oldConfig_;
};

TEST_F(ScannerTest, AScanReachesTheEditorThroughThePasteDialog)
{
    Rig rig;
    EXPECT_TRUE(rig.Enabled(kCmdAcquire));
    EXPECT_TRUE(rig.Enabled(kCmdSelectSource));
    // Loaded with the frame, started on first use.
    EXPECT_TRUE(rig.Session().IsLoaded());
    EXPECT_FALSE(rig.Session().IsManagerOpen());
    ASSERT_TRUE(rig.AcquireAndWait());
    EXPECT_EQ(rig.dialogs, 1);
    ASSERT_EQ(rig.offered.size(), 1u);
    EXPECT_EQ(rig.Session().LastBatch().status, SANE_STATUS_GOOD);
    EXPECT_TRUE(rig.Session().LastStatus().isEmpty()) << rig.Session().LastStatus().toStdString();
    // The source closes after its batch; the manager stays open.
    EXPECT_FALSE(rig.Session().IsSourceOpen());
    EXPECT_TRUE(rig.Session().IsManagerOpen());

    ASSERT_EQ(rig.Editor()->FrameCount(), 1u);
    const Raster& frame = *rig.Editor()->GetImage().GetFrame(0);
    ASSERT_EQ(frame.GetWidth(), kGridWidth);
    ASSERT_EQ(frame.GetHeight(), kGridHeight);
    EXPECT_EQ(frame.GetBpp(), 8);
    EXPECT_EQ(frame.GetXDPI(), 127);
    for (uint32_t y = 0; y < kGridHeight; y += 7) {
        for (uint32_t x = 0; x < kGridWidth; x += 7) {
            const uint8_t want = GridDark(x, y) ? 0 : 255;
            const RgbQuad have = frame.GetPixelColor(x, kGridHeight - 1 - y);
            ASSERT_EQ(have.red, want) << "at (" << x << ", " << y << ") from the top: have " << int(have.red)
                                      << " want " << int(want);
        }
    }
}

// Before scanning, the device's resolution, mode and area are offered as
// its options stand; the choice is what the scan gives, and is offered again
// the next time. Cancelling the settings scans nothing.
TEST_F(ScannerTest, ScanSettingsShowTheDeviceAndTheChoiceIsScanned)
{
    Rig rig;
    int shown = 0;
    rig.Session().SetSettingsChooser([&shown](CScanSettingsDialog& dialog) {
        ++shown;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Scan Settings"));
        EXPECT_NE(dialog.ResolutionBox(), nullptr) << "the test device allows a range of resolutions";
        if (dialog.ResolutionBox()) {
            EXPECT_EQ(dialog.ResolutionBox()->value(), 127);
            EXPECT_EQ(dialog.ResolutionBox()->maximum(), 1200);
        }
        EXPECT_NE(dialog.ModeBox(), nullptr);
        if (dialog.ModeBox()) {
            EXPECT_EQ(dialog.ModeBox()->currentText(), QStringLiteral("Gray"));
            EXPECT_GE(dialog.ModeBox()->findText(QStringLiteral("Color")), 0);
        }
        const double want[4] = {0, 0, 30, 25};
        for (int corner = 0; corner < 4; ++corner) {
            EXPECT_NE(dialog.AreaBox(corner), nullptr) << corner;
            if (!dialog.AreaBox(corner)) return false;
            EXPECT_DOUBLE_EQ(dialog.AreaBox(corner)->value(), want[corner]) << corner;
            EXPECT_EQ(dialog.AreaBox(corner)->suffix(), QStringLiteral(" mm")) << corner;
        }
        if (!dialog.ResolutionBox() || !dialog.ModeBox()) return false;
        // Colour at 254 dpi over 20 x 10 mm: 200 x 100 pixels.
        dialog.ResolutionBox()->setValue(254);
        dialog.ModeBox()->setCurrentText(QStringLiteral("Color"));
        dialog.AreaBox(2)->setValue(20);
        dialog.AreaBox(3)->setValue(10);
        return true;
    });
    ASSERT_TRUE(rig.AcquireAndWait());
    EXPECT_EQ(shown, 1);
    ASSERT_EQ(rig.offered.size(), 1u);
    EXPECT_EQ(rig.offered[0].GetWidth(), 200u);
    EXPECT_EQ(rig.offered[0].GetHeight(), 100u);
    EXPECT_EQ(rig.offered[0].GetBpp(), 24);
    EXPECT_EQ(rig.offered[0].GetXDPI(), 254);

    // The next time the window starts from that choice.
    rig.Session().SetSettingsChooser([](CScanSettingsDialog& dialog) {
        EXPECT_EQ(dialog.ResolutionBox()->value(), 254);
        EXPECT_EQ(dialog.ModeBox()->currentText(), QStringLiteral("Color"));
        EXPECT_DOUBLE_EQ(dialog.AreaBox(2)->value(), 20);
        return false;
    });
    EXPECT_TRUE(rig.frame.OnCommand(kCmdAcquire));
    EXPECT_FALSE(rig.Session().IsBusy()) << "cancelled settings start no scan";
    EXPECT_EQ(rig.Session().ProgressWindow(), nullptr);
    EXPECT_FALSE(rig.Session().IsSourceOpen());
    EXPECT_TRUE(rig.Enabled(kCmdAcquire));
    EXPECT_EQ(rig.dialogs, 1) << "no second Paste dialog";
}

TEST_F(ScannerTest, EveryModeAndDepthGivesItsKindOfPicture)
{
    struct Case {
        const char* mode;
        const char* depth;
        const char* picture;
        uint16_t bpp;
        RgbQuad colour;
    };
    const Case cases[] = {
        {"Gray", "1", "\"Solid black\"", 1, {0, 0, 0, 0}},
        {"Gray", "1", "\"Solid white\"", 1, {255, 255, 255, 0}},
        {"Gray", "16", "\"Solid white\"", 8, {255, 255, 255, 0}},
        {"Color", "8", "\"Solid black\"", 24, {0, 0, 0, 0}},
        {"Color", "16", "\"Solid white\"", 24, {255, 255, 255, 0}},
    };
    for (const Case& c : cases) {
        Options options = kGrid;
        options.insert(options.end(), {{"mode", c.mode}, {"depth", c.depth}, {"test-picture", c.picture}});
        Configure(options);
        Rig rig;
        ASSERT_TRUE(rig.AcquireAndWait()) << c.mode << " " << c.depth;
        ASSERT_EQ(rig.offered.size(), 1u) << c.mode << " " << c.depth << " " << c.picture << ": " << rig.Session().LastStatus().toStdString();
        const Raster& got = rig.offered[0];
        EXPECT_EQ(got.GetBpp(), c.bpp) << c.mode << " " << c.depth;
        EXPECT_EQ(got.GetWidth(), kGridWidth);
        for (const auto& [x, y] : {std::pair{0, 0}, {149, 0}, {75, 60}, {149, 124}}) {
            EXPECT_EQ(got.GetPixelColor(x, y), c.colour)
                << c.mode << " " << c.depth << " " << c.picture << " at (" << x << ", " << y << ")";
        }
    }
}

// The backend's colour pattern, against what its own command-line scanner
// makes of the same options.
TEST_F(ScannerTest, TheColourPatternMatchesTheCommandLineScanner)
{
    const QString scanimage = QStandardPaths::findExecutable(QStringLiteral("scanimage"));
    if (scanimage.isEmpty()) GTEST_SKIP() << "scanimage (sane-utils) is not installed";
    Options options = kGrid;
    options.insert(options.end(), {{"mode", "Color"}, {"test-picture", "\"Color pattern\""}});
    Configure(options);
    QProcess peer;
    peer.start(scanimage, {QStringLiteral("-d"), QStringLiteral("test:0"), QStringLiteral("--format=pnm")});
    ASSERT_TRUE(peer.waitForFinished(30000));
    const QByteArray pnm = peer.readAllStandardOutput();
    // "P6\n# comment\nW H\n255\n" then the pixels.
    const QList<QByteArray> head = pnm.left(200).split('\n');
    ASSERT_GE(head.size(), 4);
    ASSERT_EQ(head[0], "P6");
    ASSERT_EQ(head[2], QByteArray::number(kGridWidth) + " " + QByteArray::number(kGridHeight));
    const qsizetype start = head[0].size() + head[1].size() + head[2].size() + head[3].size() + 4;
    ASSERT_EQ(pnm.size() - start, qsizetype(kGridWidth * kGridHeight * 3));

    Rig rig;
    ASSERT_TRUE(rig.AcquireAndWait());
    ASSERT_EQ(rig.offered.size(), 1u);
    const Raster& got = rig.offered[0];
    ASSERT_EQ(got.GetBpp(), 24);
    int colours = 0;
    for (uint32_t y = 0; y < kGridHeight; ++y) {
        for (uint32_t x = 0; x < kGridWidth; ++x) {
            const auto* p = reinterpret_cast<const uint8_t*>(pnm.constData() + start + (y * kGridWidth + x) * 3);
            const RgbQuad have = got.GetPixelColor(x, kGridHeight - 1 - y);
            ASSERT_EQ(have, (RgbQuad{p[2], p[1], p[0], 0}))
                << "at (" << x << ", " << y << "): have " << int(have.red) << "," << int(have.green) << ","
                << int(have.blue) << " want " << int(p[0]) << "," << int(p[1]) << "," << int(p[2]);
            if (have.red != have.green || have.green != have.blue) ++colours;
        }
    }
    EXPECT_GT(colours, 0) << "the pattern has colours";
}

TEST_F(ScannerTest, SelectSourceListsDevicesAndTheirDocumentSources)
{
    Rig rig;
    QStringList devices;
    std::vector<std::string> sources;
    ASSERT_TRUE(rig.Select([&](CSelectSourceDialog& dialog) {
        for (int i = 0; i < dialog.DeviceList()->count(); ++i) devices << dialog.DeviceList()->item(i)->text();
        if (!dialog.Choose(1)) return false;
        for (int i = 0; i < dialog.SourceBox()->count(); ++i) sources.push_back(dialog.SourceBox()->itemText(i).toStdString());
        return dialog.Choose(1, "Flatbed");
    }));
    EXPECT_EQ(devices, (QStringList{QStringLiteral("Noname frontend-tester (test:0)"),
                                    QStringLiteral("Noname frontend-tester (test:1)")}));
    EXPECT_EQ(sources, (std::vector<std::string>{"Flatbed", "Automatic Document Feeder"}));
    EXPECT_EQ(rig.Session().SourceName(), "test:1");
    EXPECT_EQ(rig.Session().DocumentSource(), "Flatbed");
    EXPECT_TRUE(rig.Session().IsSourceOpen());

    // Choosing again closes the open source first; a cancelled choice
    // leaves none open and none known.
    bool openWhileChoosing = true;
    EXPECT_FALSE(rig.Select([&](CSelectSourceDialog& dialog) {
        EXPECT_EQ(dialog.ChosenDevice(), "test:1") << "the dialog starts on the last choice";
        openWhileChoosing = rig.Session().IsSourceOpen();
        return false;
    }));
    EXPECT_TRUE(openWhileChoosing) << "the dialog opened the device it shows";
    EXPECT_FALSE(rig.Session().IsSourceOpen());
    EXPECT_FALSE(rig.Session().IsSourceKnown());

    // Without a chosen source the first device scans.
    ASSERT_TRUE(rig.AcquireAndWait());
    EXPECT_EQ(rig.offered.size(), 1u);
}

TEST_F(ScannerTest, AFeederGivesItsPagesUntilEmptyOrTheCap)
{
    Rig rig;
    ASSERT_TRUE(rig.Select([](CSelectSourceDialog& d) { return d.Choose(0, "Automatic Document Feeder"); }));
    // The backend's feeder holds ten pages.
    ASSERT_TRUE(rig.AcquireAndWait());
    EXPECT_EQ(rig.dialogs, 1) << "one Paste dialog for the batch";
    EXPECT_EQ(rig.offered.size(), 10u);
    EXPECT_EQ(rig.Session().LastBatch().status, SANE_STATUS_NO_DOCS);
    EXPECT_FALSE(rig.Session().LastBatch().capped);
    EXPECT_EQ(rig.Editor()->FrameCount(), 10u);

    // A feeder that holds more than the cap stops at the cap.
    Rig capped;
    ASSERT_TRUE(capped.Select([](CSelectSourceDialog& d) { return d.Choose(1, "Automatic Document Feeder"); }));
    capped.Session().SetBatchCap(3);
    ASSERT_TRUE(capped.AcquireAndWait());
    EXPECT_EQ(capped.offered.size(), 3u);
    EXPECT_TRUE(capped.Session().LastBatch().capped);
    EXPECT_TRUE(capped.Enabled(kCmdAcquire)) << "the session is ready for the next batch";
}

TEST_F(ScannerTest, CancellingAScanLeavesNothingAndTheSessionUsable)
{
    Configure(kSlowScan);
    Rig rig;
    CTwainSession& session = rig.Session();
    QSignalSpy finished(&session, &CTwainSession::AcquireFinished);
    ASSERT_TRUE(rig.frame.OnCommand(kCmdAcquire));
    ASSERT_TRUE(session.IsBusy());
    EXPECT_FALSE(rig.Enabled(kCmdAcquire)) << "no second batch while one runs";
    EXPECT_FALSE(session.Acquire(&rig.frame));
    QPointer<QProgressDialog> progress = session.ProgressWindow();
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(progress->isVisible());
    // Cancelled through the window once the scan is under way.
    ASSERT_TRUE(QTest::qWaitFor([&] { return progress && progress->value() > 0; }, 20000));
    ASSERT_LT(progress->value(), 100);
    auto* cancel = progress->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
    cancel->click();
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_TRUE(session.LastBatch().cancelled);
    EXPECT_EQ(session.LastBatchCount(), 0u);
    EXPECT_EQ(rig.dialogs, 0) << "no Paste dialog";
    EXPECT_EQ(rig.Editor()->FrameCount(), 0u);
    EXPECT_EQ(session.ProgressWindow(), nullptr);
    EXPECT_FALSE(session.IsSourceEnabled());

    ASSERT_TRUE(rig.Enabled(kCmdAcquire));
    ASSERT_TRUE(rig.AcquireAndWait());
    EXPECT_EQ(rig.offered.size(), 1u);
    EXPECT_EQ(rig.Editor()->FrameCount(), 1u);
}

TEST_F(ScannerTest, AScanWithoutAWindowOpensOne)
{
    CMainFrame frame;
    ASSERT_TRUE(frame.Children().isEmpty());
    CTwainSession& session = MainFrameScanner(frame);
    session.SetSettingsChooser([](CScanSettingsDialog&) { return true; });
    QSignalSpy finished(&session, &CTwainSession::AcquireFinished);
    // The window's Paste dialog is answered when it shows.
    int answered = 0;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<CPasteDialog*>(QApplication::activeModalWidget())) {
            EXPECT_EQ(dialog->AllowedOptions(), PasteBit(kPasteToNewImage));
            ++answered;
            dialog->accept();
        }
    });
    answer.start(20);
    ASSERT_TRUE(frame.OnCommand(kCmdAcquire));
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_EQ(answered, 1);
    ASSERT_EQ(frame.Children().size(), 1);
    EXPECT_EQ(frame.Children().front()->GetEditor()->FrameCount(), 1u);
}

TEST_F(ScannerTest, ClosingTheFrameDuringAScanStopsIt)
{
    Configure(kSlowScan);
    auto rig = std::make_unique<Rig>();
    ASSERT_TRUE(rig->frame.OnCommand(kCmdAcquire));
    QPointer<QProgressDialog> progress = rig->Session().ProgressWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return progress && progress->value() > 0; }, 20000));
    ASSERT_TRUE(rig->Session().IsSourceEnabled());
    rig.reset();
    // The library was closed cleanly: a new frame scans at once.
    Configure(kGrid);
    Rig next;
    ASSERT_TRUE(next.AcquireAndWait());
    EXPECT_EQ(next.offered.size(), 1u);
}

// No scanner library on this machine: the test names one that is not there.
class NoScannerLibraryTest : public test::SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        saved_ = SaneLibraryName();
        SetSaneLibraryName("libsane-not-installed.so.9");
    }
    void TearDown() override
    {
        SetSaneLibraryName(saved_);
        SettingsFixture::TearDown();
    }
    std::string saved_;
};

TEST_F(NoScannerLibraryTest, TheCommandsStayDisabledAndDoNothing)
{
    CMainFrame frame;
    frame.NewWindow(false);
    for (int id : {kCmdSelectSource, kCmdAcquire}) {
        CommandState state{true, false};
        ASSERT_TRUE(frame.OnUpdateCommand(id, state)) << id;
        EXPECT_FALSE(state.enabled) << "have id " << id << " enabled without the library, want disabled";
        EXPECT_TRUE(frame.OnCommand(id)) << "the main frame keeps the command " << id;
    }
    CTwainSession& session = MainFrameScanner(frame);
    EXPECT_FALSE(session.IsLoaded());
    EXPECT_FALSE(session.Start());
    EXPECT_FALSE(session.SelectSource(&frame));
    EXPECT_FALSE(session.Acquire(&frame));
    EXPECT_FALSE(session.OpenSource());
    EXPECT_TRUE(session.ListDevices().empty());
    session.CloseSource();
    session.CancelAcquire();
    EXPECT_EQ(session.ProgressWindow(), nullptr);
    EXPECT_EQ(frame.Children().front()->GetEditor()->FrameCount(), 0u);
}

} // namespace
} // namespace vex
