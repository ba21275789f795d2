#include "browser/TileCaption.h"

#include <QStyle>

namespace vex {
namespace {

bool IsSeparator(QChar c)
{
    return c == '_' || c == '-' || c == '.' || c == ' ';
}

} // namespace

QString TileCaption(const QString& name, const QFontMetrics& metrics, int width)
{
    if (width <= 0 || metrics.horizontalAdvance(name) <= width) return name;
    // The longest start that fits: the advance grows with the length.
    int low = 1, high = name.size() - 1;
    while (low < high) {
        const int mid = (low + high + 1) / 2;
        if (metrics.horizontalAdvance(name.left(mid)) <= width) low = mid;
        else high = mid - 1;
    }
    int cut = low;
    // A break after a separator reads better, when it leaves the first line
    // at least half full.
    for (int i = low; i > low / 2; --i)
        if (IsSeparator(name[i - 1])) {
            cut = i;
            break;
        }
    // Never inside a surrogate pair.
    if (cut < name.size() && name[cut].isLowSurrogate() && cut > 1) --cut;
    const QString second = metrics.elidedText(name.mid(cut), Qt::ElideMiddle, width);
    return name.left(cut) + '\n' + second;
}

void CTileDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (option->text.isEmpty()) return;
    // The style keeps a margin on each side of the text.
    const QStyle* style = option->widget ? option->widget->style() : nullptr;
    const int margin = style ? style->pixelMetric(QStyle::PM_FocusFrameHMargin, option, option->widget) + 1 : 3;
    option->text = TileCaption(option->text, option->fontMetrics, option->rect.width() - 2 * margin - 2);
}

} // namespace vex
