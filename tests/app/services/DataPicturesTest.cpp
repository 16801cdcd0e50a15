// Pictures and documents written into a page as data: addresses are held
// to the same budgets as those it fetches: one past them is taken out.
#include <gtest/gtest.h>

#include <QColor>

#include "HostileImages.h"
#include "services/DataPictures.h"

namespace {

// Each row gives a text, the text expected back and the number of addresses refused. A refused
// address becomes an empty data:, which leaves the quotes and brackets around it whole.
TEST(DataPictures, TakesOutTheAddressesPastTheBudgets)
{
    using namespace HostileImages;
    // The header claims 400 million pixels in a file of under 200 bytes, so the length of the
    // address says nothing about its cost.
    const QByteArray big = "data:image/png;base64," + pngClaiming(20000, 20000).toBase64();
    const QByteArray small = "data:image/png;base64," + png(30, 20, Qt::red).toBase64();
    // A scheme in capitals has to be found as well.
    const QByteArray bigJpeg = "DATA:image/jpeg;base64," + jpegClaiming(20000, 20000).toBase64();
    const QByteArray percent = "data:image/gif," + gifClaiming(20000, 20000).toPercentEncoding();
    // This is just 5,000 bytes of markup; the 1,000 elements left open inside each other are what
    // goes past the budget.
    const QByteArray deep = "data:text/html," + QByteArray("<div>").repeated(1000);
    // Twenty bytes hold the signature (8), the chunk's length and type (4 + 4) and the width (4),
    // so the height is missing. A size that cannot be read is refused too.
    const QByteArray broken = "data:image/png;base64," + pngClaiming(16, 16).left(20).toBase64();
    const struct {
        const char* name;
        QByteArray text;
        QByteArray expected;
        int refused;
    } rows[] = {
        { "a picture past the budget", "<img src=\"" + big + "\">", "<img src=\"data:,\">", 1 },
        { "in a style sheet, twice", "a { background: url(" + big + ") } b { background: url('" + bigJpeg + "') }",
          "a { background: url(data:,) } b { background: url('data:,') }", 2 },
        { "percent-encoded", "<img src='" + percent + "'>", "<img src='data:,'>", 1 },
        { "a document too deep for a frame", "<iframe src=\"" + deep + "\"></iframe>",
          "<iframe src=\"data:,\"></iframe>", 1 },
        { "a picture whose header is cut", "<img src=\"" + broken + "\">", "<img src=\"data:,\">", 1 },
        { "a picture within the budget", "<img src=\"" + small + "\">", "<img src=\"" + small + "\">", 0 },
        { "text and fonts", "<a href=\"data:,Bob\">x</a> metadata: none",
          "<a href=\"data:,Bob\">x</a> metadata: none", 0 },
        { "no comma", "data:image/png;base64", "data:image/png;base64", 0 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QStringList refused;
        EXPECT_EQ(DataPictures::withinBudget(row.text, PageLimits(), &refused), row.expected);
        // The list gets an entry for each address taken out, so the style sheet row gives two.
        EXPECT_EQ(refused.size(), row.refused) << refused.join('\n').toStdString();
    }
}

} // namespace
