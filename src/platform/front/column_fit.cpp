/*
 * Converts column widths between design pixels and font pixels by one shared scale, then widens a
 * column until its known texts fit.
 */
#include "platform/front/column_fit.h"

#include <algorithm>
#include <cmath>

namespace platform {

double columnScale(const ColumnMetrics& metrics)
{
    // A font without a usable average width falls back to 1.0, which also keeps toDesignPixels
    // from dividing by zero.
    return metrics.averageCharWidth > 0 ? metrics.averageCharWidth / kDesignAverageCharWidth : 1.0;
}

int toFontPixels(int designWidth, const ColumnMetrics& metrics)
{
    // With an average width of 12.84 the scale is 2, so a design width of 100 gives 200.
    return static_cast<int>(std::lround(designWidth * columnScale(metrics)));
}

int toDesignPixels(int fontPixels, const ColumnMetrics& metrics)
{
    return static_cast<int>(std::lround(fontPixels / columnScale(metrics)));
}

int fittedColumnWidth(const ListColumn& column, const ColumnMetrics& metrics)
{
    int width = toFontPixels(column.width, metrics);
    if (!column.sizedByUser) {
        if (metrics.headerTextWidth)
            width = std::max(width, metrics.headerTextWidth(column.caption) + metrics.headerMargins);
        if (metrics.cellTextWidth)
            for (const std::string& text : column.fitTexts)
                width = std::max(width, metrics.cellTextWidth(text) + metrics.cellMargins);
    }
    // The minimum is applied last and so binds user-set widths too; a negative one counts as zero.
    return std::max(width, toFontPixels(std::max(column.minWidth, 0), metrics));
}

} // namespace platform
