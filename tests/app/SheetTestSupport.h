#pragma once
// What the tool sheet tests share: a child window with a General Info Bar
// that shows it, and the pictures the pages are tried on.

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "window/ChildFrame.h"
#include "editor/IconView.h"
#include "editor/pages/AniPage.h"
#include "editor/pages/GifPage.h"
#include "editor/pages/InfoPage.h"
#include "editor/pages/GeneralInfoBar.h"
#include "editor/pages/ToolBarSheet.h"
#include "image/MemoryStream.h"
#include "image/codecs/icon/RasterANI.h"
#include "resources/Commands.h"
#include "tests/app/EditorTestSupport.h"

namespace vex::test {

// A child window on its own with a General Info Bar that shows it.
struct SheetRig {
    CChildFrame child;
    CGeneralInfoBar bar;
    SheetRig()
    {
        bar.SetActiveChild([this] { return CGeneralInfoBar::ActivePane{&child, child.GetEditor()}; });
        child.SetInfoBar(&bar);
    }
    CIconView& Editor() { return *child.GetEditor(); }
    CToolBarInfoPage& Info() { return *bar.Sheet()->InfoPage(); }
    CToolBarAniPage& Ani() { return *bar.Sheet()->AniPage(); }
    CToolBarGifPage& Gif() { return *bar.Sheet()->GifPage(); }
};

class ToolSheetTest : public AppTest {
protected:
    // A one-frame icon of w x h at 24 bits with its hotspot field set.
    QString WriteOneFrameIcon(const char* name, uint32_t w, uint32_t h)
    {
        std::vector<Raster> list{test::MakePicture(w, h, 7)};
        const QString p = Path(name);
        EXPECT_TRUE(test::WriteFrames(p, TypeIco, list));
        return p;
    }
    QString WriteCursor(const char* name, int frames)
    {
        std::vector<Raster> list;
        for (int i = 0; i < frames; ++i) {
            Raster r = test::MakePicture(32, 32, uint8_t(20 * i), 10);
            r.SetHotspot(uint32_t(i), uint32_t(2 * i));
            list.push_back(std::move(r));
        }
        std::vector<Raster*> pointers;
        for (Raster& r : list) pointers.push_back(&r);
        MemoryStream s;
        RasterANI ani;
        EXPECT_TRUE(ani.EncodeFrames(&s, pointers.data(), int(pointers.size())));
        const QString p = Path(name);
        EXPECT_TRUE(test::WriteBytes(p, s, size_t(s.Size())));
        return p;
    }
    QString WriteCommentedGif(const char* name, const char* comment)
    {
        std::vector<Raster> list;
        for (int i = 0; i < 2; ++i) {
            Raster r = test::MakePicture(16, 16, uint8_t(60 * i), 5);
            r.DecreaseBpp(8, false);
            r.SetFrameDelay(5);
            if (i == 0) r.SetComment(comment);
            list.push_back(std::move(r));
        }
        const QString p = Path(name);
        EXPECT_TRUE(test::WriteFrames(p, TypeGif, list));
        return p;
    }
};

} // namespace vex::test
