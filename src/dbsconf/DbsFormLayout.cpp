// The database editor window's geometry.
#include "dbsconf/DbsFormLayout.h"

#include <algorithm>

namespace qor {

namespace {

// The widest of the nodes, the first one winning a tie.
DbsFormLayout::Node widest(const QList<DbsFormLayout::Node> &nodes)
{
    // An empty list gives a node of width and depth 0 instead of an invalid access.
    DbsFormLayout::Node w = nodes.value(0);
    for (qsizetype i = 1; i < nodes.size(); ++i)
        if (nodes[i].textWidth > w.textWidth)
            w = nodes[i];
    return w;
}

} // namespace

std::optional<DbsFormLayout::Placement> DbsFormLayout::Resize(const QRect &inner, int treeWidth, bool minimized)
{
    if (minimized || inner.width() <= MinInnerWidth)
        return std::nullopt;
    Placement p;
    p.tree = QRect(inner.left(), inner.top(), treeWidth, inner.height());
    // A tree wider than the window leaves a grid of width 0, not a negative one.
    const int gridWidth = treeWidth > inner.width() ? 0 : inner.width() - treeWidth;
    p.grid = QRect(inner.left() + treeWidth, inner.top(), gridWidth, inner.height());
    p.checkBox = p.grid.topLeft() + QPoint(50, 10);
    return p;
}

std::optional<DbsFormLayout::Fit> DbsFormLayout::FitLayout(const FitInput &in)
{
    if (in.minimized)
        return std::nullopt;
    Node w = widest(in.selected);
    if (!in.children.isEmpty()) {
        const Node c = widest(in.children);
        // Children stand one indentation further right: 900 wide at 300 beats a selected 1000. The
        // winner's depth is used below as well.
        if (in.indentation + c.textWidth > w.textWidth)
            w = c;
    } else if (!in.parent.isEmpty()) {
        const Node p = widest(in.parent);
        if (in.indentation + w.textWidth < p.textWidth)
            w = p;
    }
    Fit fit;
    // A 1000 wide text at depth 2 with indentation 300 gives 1000 + 2 * 470 + 500 = 2440.
    const int allowance = w.depth * (in.indentation + 170);
    fit.treeWidth = w.textWidth + allowance + 500;
    fit.gridLeft = fit.treeWidth + in.innerOrigin.x();
    fit.checkBox = QPoint(fit.gridLeft + 50, in.gridTop + 10);
    int h = fit.treeWidth + 150;
    if (in.hasResult) {
        h += in.firstColumnLeft;
        for (const Column &c : in.columns) {
            // A value of 1000 under a caption of 1200 gives 1300; a caption of 1400 wins with
            // 1550. Both are capped.
            const int width = c.valueWidth + 300 >= c.captionWidth ? std::min(c.valueWidth + 300, in.maxColumnWidth)
                                                                   : std::min(c.captionWidth + 150, in.maxColumnWidth);
            fit.columnWidths.append(width);
            h += width;
            if (h > in.screenWidth) {
                if (in.columns.size() > 1) {
                    // The column that no longer fits keeps its new width but does not widen the
                    // window; later columns are not sized.
                    h -= width;
                    break;
                }
                h = in.screenWidth - 300;
            }
        }
    }
    // A maximized window keeps its width, so none is returned.
    if (!in.maximized)
        fit.windowWidth = h + 150;
    return fit;
}

QPoint DbsFormLayout::RangeDialogPos(const QPoint &windowPos, const QRect &grid, int dialogHeight)
{
    return QPoint(grid.left() + windowPos.x(), grid.top() + windowPos.y() + grid.height() - dialogHeight);
}

} // namespace qor
