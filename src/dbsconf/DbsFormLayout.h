// The geometry of the database editor's window, without widgets: where it
// opens beside the configuration editor, how a resize places the tree, the
// grid and the "ShowAll" box, how the automatic layout sizes the tree, the
// grid's columns and the window to their texts, and where the extension
// range dialog stands. All lengths are twips (1440 to the inch); the window
// converts them to its pixels.
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <optional>

namespace qor {

class DbsFormLayout
{
public:
    // The window opens this far to the right of and below the editor.
    static constexpr int EditorOffset = 400;
    // A resize only moves the controls above this inner width.
    static constexpr int MinInnerWidth = 650;

    static QPoint FormPos(const QPoint &editorPos) { return editorPos + QPoint(EditorOffset, EditorOffset); }

    // The tree at the left edge over the whole inner height, the grid right
    // of it over the rest, the check box over the grid's caption corner;
    // none while minimized or too narrow.
    struct Placement
    {
        QRect tree;
        QRect grid;
        QPoint checkBox;
    };
    static std::optional<Placement> Resize(const QRect &inner, int treeWidth, bool minimized);

    // A tree node as the layout measures it: its text's width and how many
    // ancestors it has (the separators of its full path).
    struct Node
    {
        int textWidth = 0;
        int depth = 0;
    };
    struct Column
    {
        int valueWidth = 0;   // the current row's value
        int captionWidth = 0; // the header
    };
    struct FitInput
    {
        QList<Node> selected; // the selected node, then its following siblings
        QList<Node> children; // the selected node's children, in order
        QList<Node> parent;   // its parent, then the parent's following siblings
        int indentation = 0;
        QPoint innerOrigin;
        int gridTop = 0;
        bool hasResult = false;
        int firstColumnLeft = 0; // left offset of the leftmost visible column
        QList<Column> columns;   // the visible columns, in order
        int maxColumnWidth = 0;
        int screenWidth = 0;
        bool minimized = false;
        bool maximized = false;
    };
    struct Fit
    {
        int treeWidth = 0;
        int gridLeft = 0;
        QPoint checkBox;
        QList<int> columnWidths; // the first columns, in order; the rest keep theirs
        std::optional<int> windowWidth;
    };
    // The automatic layout; none while minimized.
    static std::optional<Fit> FitLayout(const FitInput &in);

    // The extension range dialog: its left edge under the grid's, its
    // bottom on the grid's bottom (grid in window coordinates).
    static QPoint RangeDialogPos(const QPoint &windowPos, const QRect &grid, int dialogHeight);
};

} // namespace qor
