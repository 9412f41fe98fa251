// Pictures of the window: received characters in the hex list, and the saved window's colours.

#include "windowharness.h"

#include <QGroupBox>
#include <QListWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace dravix::test {
namespace {

using test::WindowHarness;

const QColor kGrey(128, 128, 128);
const QColor kWhite(255, 255, 255);
const QColor kBlue(0, 0, 255);

struct ReceivedRow
{
    const char* name;
    QString text; // eleven characters, the last a digit
};

void PrintTo(const ReceivedRow& row, std::ostream* os)
{
    *os << row.name;
}

// The rightmost column of the row's text that is drawn darker than the list's white.
[[nodiscard]] int rightmostInk(const QImage& picture, const QRect& row)
{
    for (int x = row.right(); x >= row.left(); --x) {
        for (int y = row.top(); y <= row.bottom(); ++y) {
            if (qRed(picture.pixel(x, y)) < 128)
                return x;
        }
    }
    return -1;
}

class HexListRow : public ::testing::TestWithParam<ReceivedRow>
{
};

TEST_P(HexListRow, showsEveryReceivedCharacterInItsPlace)
{
    const WindowHarness harness;
    QListWidget& list = harness.hexList();
    list.item(0)->setText(QStringLiteral("   00000064"));
    list.item(1)->setText(GetParam().text);
    const QImage picture = list.viewport()->grab().toImage();
    const qreal ratio = picture.devicePixelRatio();
    const auto inPicture = [&](const QRect& r) {
        return QRect((QPointF(r.topLeft()) * ratio).toPoint(), (QSizeF(r.size()) * ratio).toSize());
    };
    const int reference = rightmostInk(picture, inPicture(list.visualItemRect(list.item(0))));
    ASSERT_GT(reference, 0);
    // Nothing elided, nothing of zero width, nothing wrapped: the last digit ends where the
    // last digit of a plain reading ends.
    EXPECT_EQ(rightmostInk(picture, inPicture(list.visualItemRect(list.item(1)))), reference);
    EXPECT_EQ(list.item(1)->text(), GetParam().text) << "the row's own text must stay as received";
}

INSTANTIATE_TEST_SUITE_P(
    Characters, HexListRow,
    ::testing::Values(ReceivedRow{"tab", QStringLiteral("   0000\t064")},
                      ReceivedRow{"lineFeed", QStringLiteral("   000000\n4")},
                      ReceivedRow{"carriageReturn", QStringLiteral("   0000\r064")},
                      ReceivedRow{"nul", QStringLiteral("   ") + QString(7, QChar(0)) + u'4'},
                      ReceivedRow{"escapeAndDelete", QStringLiteral("   \u001B[2J\u007F\u007F04")},
                      ReceivedRow{"c1Controls", QStringLiteral("   \u0080\u0085\u009F00004")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WindowPicture, savedPngShowsTheColourScheme)
{
    WindowHarness harness;
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("window.png"));
    const QImage grabbed = harness.window().grab().toImage();
    ASSERT_TRUE(grabbed.save(path));
    // The picture as saved and read back, as a person would open it.
    QImage picture(path);
    picture.setDevicePixelRatio(grabbed.devicePixelRatio());
    ASSERT_EQ(picture.size(), QSize(612, 471) * picture.devicePixelRatio());

    struct Point
    {
        const char* where;
        QPoint at;
        QColor colour;
    };
    const Point points[] = {
        {"window", {5, 5}, kBlue},
        {"between frames", {300, 125}, kBlue},
        {"Label2", {100, 100}, kGrey},
        // Each frame one flat grey: its caption strip, its inside, and beside its labels.
        {"Frame1 caption strip", {300, 52}, kGrey},
        {"Frame1 inside, beside Label2", {30, 70}, kGrey},
        {"Frame3 caption strip", {300, 138}, kGrey},
        {"Frame3 inside, below CLEAR", {100, 320}, kGrey},
        {"Frame3 inside, between the lists", {412, 250}, kGrey},
        {"Frame2 inside, beside Option2", {45, 445}, kGrey},
        {"Option1 beside its text", {140, 400}, kGrey},
        {"Label4 past its text", {560, 422}, kGrey},
        {"Text1", {440, 88}, kWhite},
        {"List1", {360, 330}, kWhite},
        {"List2", {530, 330}, kWhite},
    };
    for (const Point& point : points)
        EXPECT_EQ(picture.pixelColor(point.at * picture.devicePixelRatio()), point.colour)
            << point.where;
}

// The style keeps each frame it draws: a frame resized after its first paint must show its
// border at the new size, and its inside grey where the old border was.
TEST(WindowPicture, aResizedFrameIsDrawnAtItsNewSize)
{
    WindowHarness harness;
    auto* frame = harness.control<QGroupBox>("Frame2");
    const auto lowestInk = [frame] {
        const QImage picture = frame->grab().toImage();
        const int x = picture.width() / 2;
        for (int y = picture.height() - 1; y >= 0; --y) {
            if (picture.pixelColor(x, y) != kGrey)
                return y;
        }
        return -1;
    };
    const int before = lowestInk();
    ASSERT_GT(before, frame->height() / 2);
    frame->resize(frame->width(), frame->height() + 20);
    const int ratio = qRound(frame->devicePixelRatioF());
    EXPECT_EQ(lowestInk(), before + 20 * ratio);
    EXPECT_EQ(frame->grab().toImage().pixelColor(frame->width() * ratio / 2, before), kGrey);
}

} // namespace
} // namespace dravix::test
