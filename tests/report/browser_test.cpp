// The HTML report in a real browser: Debian's chromium prints it to PDF headless, poppler's
// pdftoppm turns the pages into pictures, and the charts must hold ink inside the page.

#include "htmlreport.h"
#include "recordjson.h"
#include "simprocess.h"

#include <QImage>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <fstream>

namespace dravix::test {
namespace {

constexpr int kDpi = 100;
constexpr double kMillimetresPerInch = 25.4;

// Where a colour family lies on a page: how many pixels, and the box around them.
struct Ink
{
    int pixels = 0;
    QRect box;
};

[[nodiscard]] Ink inkOf(const QImage& page, bool (*family)(QRgb))
{
    Ink ink;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (family(page.pixel(x, y))) {
                ++ink.pixels;
                ink.box = ink.box.united(QRect(x, y, 1, 1));
            }
    return ink;
}

// The values' blue and the limits' red, as the anti-aliased edges of thin lines still show.
[[nodiscard]] bool isValueBlue(QRgb c)
{
    return qBlue(c) > qRed(c) + 60 && qBlue(c) > qGreen(c) + 40;
}

[[nodiscard]] bool isLimitRed(QRgb c)
{
    return qRed(c) > 150 && qGreen(c) < 110 && qBlue(c) < 110;
}

TEST(ReportInBrowser, printsOnA4WithTheChartsInkedInsideThePage)
{
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (chromium.isEmpty())
        GTEST_SKIP() << "chromium is not installed (scripts/deps.sh installs it): the HTML "
                        "report is not checked in a browser";
    TempDir dir;
    // Twelve runs of one plan, the distance wandering inside its limits.
    for (int i = 0; i < 12; ++i) {
        RecordParts parts;
        parts.dut = QStringLiteral("SN-%1").arg(100 + i);
        parts.started = QDateTime(QDate(2026, 12, 13), QTime(8, i), QTimeZone::utc());
        parts.cases = {
            caseJson(QStringLiteral("out"), 1, 0.1,
                     moveMeasurements(10.0 + 0.01 * ((i * 7) % 5 - 2), 1.0 + i % 3, 0.6))};
        std::ofstream(dir.path() / ("run" + std::to_string(i) + ".json"), std::ios::binary)
            << recordBytes(parts).toStdString();
    }
    const fs::path html = dir.path() / "report.html";
    SimProcess report(DRAVIX_REPORT_PATH, {dir.path().string(), "--html", html.string()});
    ASSERT_EQ(report.waitExit(), 0) << report.stderrText();

    const fs::path pdf = dir.path() / "report.pdf";
    SimProcess browser(chromium.toStdString(),
                       {"--headless", "--no-sandbox", "--disable-gpu", "--no-pdf-header-footer",
                        "--user-data-dir=" + (dir.path() / "profile").string(),
                        "--print-to-pdf=" + pdf.string(), "file://" + html.string()});
    ASSERT_EQ(browser.waitExit(std::chrono::seconds(90)), 0) << browser.stderrText();
    ASSERT_TRUE(fs::exists(pdf)) << browser.stderrText();

    SimProcess pictures("/usr/bin/pdftoppm", {"-r", std::to_string(kDpi), "-png", pdf.string(),
                                              (dir.path() / "page").string()});
    ASSERT_EQ(pictures.waitExit(std::chrono::seconds(60)), 0) << pictures.stderrText();
    std::vector<fs::path> pages;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        if (entry.path().filename().string().rfind("page", 0) == 0)
            pages.push_back(entry.path());
    ASSERT_FALSE(pages.empty());

    int charts = 0;
    for (const fs::path& path : pages) {
        const QImage page(QString::fromStdString(path.string()));
        ASSERT_FALSE(page.isNull()) << path;
        // A4 at this resolution: 210 x 297 mm.
        EXPECT_NEAR(page.width(), 210 / kMillimetresPerInch * kDpi, 3) << path;
        EXPECT_NEAR(page.height(), 297 / kMillimetresPerInch * kDpi, 3) << path;
        const Ink values = inkOf(page, isValueBlue);
        if (values.pixels < 300)
            continue;
        ++charts;
        // Inside the 12 mm side margins, and spread over most of the page's width: the chart
        // was scaled to the paper, not cut or shrunk to a stamp.
        const double margin = 12 / kMillimetresPerInch * kDpi;
        EXPECT_GE(values.box.left(), margin - 2) << path;
        EXPECT_LE(values.box.right(), page.width() - margin + 2) << path;
        EXPECT_GT(values.box.width(), (page.width() - 2 * margin) * 0.6) << path;
        // The limits' lines run beside the values.
        const Ink limits = inkOf(page, isLimitRed);
        EXPECT_GT(limits.pixels, 100) << path;
        EXPECT_TRUE(limits.box.intersects(values.box.adjusted(0, -100, 0, 100))) << path;
    }
    EXPECT_GE(charts, 1) << "no page shows a chart's values";
}

} // namespace
} // namespace dravix::test
