/*
 * Builds the About dialog: the program icon beside a version line, four web links each preceded by
 * a painted bullet, and a centred OK button. Grey rules are painted over the laid-out widgets. The
 * constructor keeps every link in links_, and the update link and OK button in updateLink_ and
 * ok_. paintEvent reads those members and the widgets' final geometry, so the bullets and rules
 * follow wherever the layout places them.
 */
#include "shell/AboutBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/Settings.h"
#include "shell/Artwork.h"
#include "shell/HelpWindow.h"
#include "shell/StaticLink.h"

namespace vex {
namespace {

constexpr int kVersionMajor = 1;
constexpr int kVersionMinor = 1;
constexpr int kVersionPatch = 0;
constexpr int kBuild = 6;

constexpr int kBulletGap = 5;
constexpr int kLineInset = 30;
constexpr int kLineAbove = 10;

} // namespace

// With the constants above, a 64-bit build gives "Vexmira v1.1.0 [Build 0x6] : 64 bit-edition"; on
// a 32-bit build sizeof(void*) is 4, giving 32.
QString AboutVersionLine()
{
    // The edition is the width of the build's addresses.
    return QString::asprintf("Vexmira v%d.%d.%d [Build 0x%X] : %d bit-edition", kVersionMajor, kVersionMinor,
                             kVersionPatch, kBuild, int(sizeof(void*) * 8));
}

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About Vexmira"));
    auto* layout = new QVBoxLayout(this);
    // Side margins of 40 keep the content 10 pixels inside the rules, which paintEvent draws from
    // x = 30.
    layout->setContentsMargins(kLineInset + 10, 16, kLineInset + 10, 12);
    layout->setSpacing(8);

    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(ProgramIcon().pixmap(32, 32));
    top->addWidget(icon);
    top->addWidget(new QLabel(AboutVersionLine(), this), 1);
    layout->addLayout(top);
    layout->addSpacing(kLineAbove * 2);

    struct LinkEntry {
        const char* text;
        WebPage page;
    };
    const LinkEntry entries[] = {
        {"Visit Vexmira Homepage", WebPage::HomeLower},
        {"Read our FAQ online page", WebPage::Faq},
        {"Check if there is a newer version available.", WebPage::Update},
        {"Visit our online Community", WebPage::Community},
    };
    for (const LinkEntry& entry : entries) {
        auto* link = new CStaticLink(QString::fromUtf8(entry.text), QString::fromStdString(GetWebPage(entry.page)), this);
        // A link that opens the manual closes the box, which would otherwise
        // keep the help window from taking input.
        link->SetOpener([this, page = entry.page](const QString& target) {
            // Any other address opens with the box as parent, and the box stays open.
            if (!IsPlaceholderAddress(target)) return OpenWebPage(page, target, this);
            // Otherwise the page opens over the box's parent, and the box closes only if something
            // was shown; the result goes back to the link.
            const bool shown = OpenWebPage(page, target, parentWidget());
            if (shown) accept();
            return shown;
        });
        // Room for the bullet painted before each link.
        link->setContentsMargins(0, 0, 0, 0);
        if (entry.page == WebPage::Update) {
            updateLink_ = link;
            // These 20 pixels, like the 20 before the OK button, leave room for the rule that
            // paintEvent draws 10 pixels above that widget's top, in the middle of the gap.
            layout->addSpacing(kLineAbove * 2);
        }
        auto* row = new QHBoxLayout;
        // A spacer exactly bullet width plus kBulletGap wide, which is the span paintEvent fills
        // by drawing the bullet that far left of the link.
        row->addSpacing(BulletPicture().width() + kBulletGap);
        row->addWidget(link);
        row->addStretch(1);
        layout->addLayout(row);
        links_ << link;
    }
    layout->addSpacing(kLineAbove * 2);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addStretch(1);
    layout->addLayout(buttons);
}

void CAboutDlg::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter p(this);
    const QPixmap bullet = BulletPicture();
    for (CStaticLink* link : links_) {
        const QRect r = link->geometry();
        // For a link at left 60 with vertical centre 100 and a 16-pixel bullet, the bullet is
        // drawn at x 60 - 5 - 16 = 39 and y 100 - 8 = 92.
        p.drawPixmap(r.left() - kBulletGap - bullet.width(), r.center().y() - bullet.height() / 2, bullet);
    }
    p.setPen(QPen(QColor(0x80, 0x80, 0x80), 4));
    // Two rules, each 4 pixels thick and spanning the width less 30 on each side: one above the OK
    // button and one above the update link.
    for (QWidget* below : {static_cast<QWidget*>(ok_), static_cast<QWidget*>(updateLink_)}) {
        const int y = below->geometry().top() - kLineAbove;
        p.drawLine(kLineInset, y, width() - kLineInset, y);
    }
}

} // namespace vex
