#include "browser/ImageListBox.h"

namespace vex {

CImageListBox::CImageListBox(QWidget* parent) : QListWidget(parent)
{
    setViewMode(QListView::ListMode);
    setIconSize(QSize(kThumbnailSide, kThumbnailSide));
    setSpacing(2);
    // Each caption line stays whole; a narrow strip cuts lines at the right
    // instead of breaking them into one-word columns.
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFocusPolicy(Qt::StrongFocus);
}

} // namespace vex
